// What the programs built on the rules engine see of its failures: a Status with the text the
// report ends with, never an exception.
#include "relational/language/DescriptionLanguage.h"
#include "tools/recog/Recogniser.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT, so a failed open still returns the path. The QFile closes when it goes out of
// scope, so the bytes are on disk when the caller reads them.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

TEST(EngineEdge, FilesThatCannotBeReadFailWithTheirPathAndLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second clause lacks its closing bracket.
    const QString broken =
        Write(dir, "broken.rul", "rule(1,[class(X)=.a],[width(X)=.1]).\r\nrule(2,[class(X)=.b],[width(X)=.2).\r\n");
    Description::File file;
    Status read;
    // ReadFile returns a Status in place of the exception that ParseFile throws, and its text
    // keeps the path and line prefix.
    EXPECT_NO_THROW(read = Description::ReadFile(broken, file));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.text().startsWith(broken + ", line 2: ")) << read.text().toStdString();
    EXPECT_EQ(read.problem().icon, PromptIcon::Stop);

    const QString missing = dir.filePath("missing.dat");
    // For a missing file, ReadFile and ReadText give the same text: "cannot open " and the path.
    EXPECT_EQ(Description::ReadFile(missing, file).text(), "cannot open " + missing);
    QString text;
    EXPECT_EQ(Description::ReadText(missing, text).text(), "cannot open " + missing);
    Description::RecogniserInput input;
    EXPECT_EQ(Description::ReadRecogniserInput(Write(dir, "RecogInput.dat", "rules.rul\r\n"), input).text(),
              "line 1: expected a quoted path followed by \".\"");
    // Saving into a folder that does not exist fails with a Status; the folder is not made.
    EXPECT_FALSE(Description::SaveText(dir.filePath("no/such/folder/out.dat"), "x").ok());

    const QString good = Write(dir, "good.rul", "rule(1,[class(X)=.a],[width(X)=.1]).\r\n");
    ASSERT_TRUE(Description::ReadFile(good, file).ok());
    EXPECT_EQ(file.rules.size(), 1u);
}

TEST(EngineEdge, ARuleTheEngineCannotUseFailsTheRunWithoutAnswers)
{
    // A rule whose head value is an interval is refused when the rules are checked, before any
    // object is tried.
    const Description::File rules = Description::Parse(u"rule(3,[width(X)=.[1..2]],[width(X)=.1]).\n");
    const Description::File test = Description::Parse(u"object('p',[class(1)=.null],[width(1)=.1]).\n");
    Recog::Result result;
    result.answers = QStringList{"left from before"};
    Status ran;
    EXPECT_NO_THROW(ran = Recog::Recognise(rules, test, Recog::Limits(), result));
    EXPECT_EQ(ran.text(), "rule 3 (line 1): an interval cannot be the value of a head");
    // On failure the result's answers are left as they were, not cleared.
    EXPECT_EQ(result.answers, QStringList{"left from before"});

    // An object the source cannot read fails the run the same way.
    ASSERT_TRUE(Recog::Recognise(
                    Description::Parse(u"rule(1,[class(X)=.a],[width(X)=.1]).\n"), test, 1,
                    [](const Recog::ObjectVisitor&) { throw Description::SyntaxError("t.dat, line 4: x", 4); },
                    Recog::Limits(), result)
                    .text()
                    .startsWith("t.dat, line 4"));
}

}  // namespace
