// Runs of the recogniser from the program: the real one, and stand-ins that hang or fail.
#include "platform/Paths.h"
#include "relational/RecogniserAnswers.h"
#include "relational/RecogniserProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

QString Fixture(const char* name)
{
    return TestEnvironment::TestDataDir() + QStringLiteral("/relational/") + QLatin1String(name);
}

class RecogniserRun : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::RecogDir()));
    }

    static void InstallRealRecogniser()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    }

    // A stand-in program: a script with the given body.
    static void InstallFake(const QByteArray& body, bool executable = true)
    {
        Write(Paths::RecogExecutable(), "#!/bin/sh\n" + body + "\n");
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        QFile::setPermissions(Paths::RecogExecutable(), permissions);
    }

    static QString Answer()
    {
        QString answer;
        QString error;
        if (!RecogniserProcess::ReadAnswer(answer, error)) return error;
        return answer;
    }
};

}  // namespace

TEST_F(RecogniserRun, TheRealRecogniserAnswersInItsFolder)
{
    InstallRealRecogniser();
    const QString rules = Paths::RecogDir() + "/classifNaxo.rul";
    const QString test = Paths::RecogDir() + "/ClassifNaxoTest.dat";
    ASSERT_TRUE(QFile::copy(Fixture("classifNaxo.rul"), rules));
    ASSERT_TRUE(QFile::copy(Fixture("ClassifNaxoTest.dat"), test));
    Write(Paths::RecogInputFile(), "'" + rules.toUtf8() + "'.\r\n'" + test.toUtf8() + "'.\r\n");
    Write(Paths::RecogOutputFile(), "class(1)=.stale\r\n");
    const QString before = QDir::currentPath();

    int asked = 0;
    EXPECT_EQ(RecogniserProcess::Run([&] { return ++asked, true; }), "");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(RecogniserAnswers::Classes(Answer()), QStringList{"invoice"});
}

TEST_F(RecogniserRun, StartsTheProgramItselfInItsFolder)
{
    // No shell between: the arguments stay empty, and the working folder is the recogniser's.
    InstallFake("pwd > RecogOutput.dat; echo \"$#\" >> RecogOutput.dat");
    EXPECT_EQ(RecogniserProcess::Run([] { return false; }), "");
    EXPECT_EQ(Answer(), QDir(Paths::RecogDir()).canonicalPath() + "\n0\n");
}

TEST_F(RecogniserRun, AHangingRecogniserIsStoppedWhenTheCallerCancels)
{
    InstallFake("sleep 30");
    int asked = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RecogniserProcess::Run([&] { return ++asked < 2; }, 200), "");
    EXPECT_EQ(asked, 2);  // Retry once, then Cancel
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Answer(), Paths::RecogOutputFile() + " not found!");
}

TEST_F(RecogniserRun, AFailingRecogniserLeavesNoAnswer)
{
    Write(Paths::RecogOutputFile(), "class(1)=.stale\r\n");
    InstallFake("echo broken >&2; exit 3");
    EXPECT_EQ(RecogniserProcess::Run([] { return false; }), "");
    EXPECT_EQ(Answer(), Paths::RecogOutputFile() + " not found!");
}

TEST_F(RecogniserRun, MissingOrUnstartableProgramsAreReported)
{
    EXPECT_EQ(RecogniserProcess::Run([] { return false; }), Paths::RecogExecutable() + " not found!");
    InstallFake("exit 0", false);
    EXPECT_TRUE(
        RecogniserProcess::Run([] { return false; }).startsWith(Paths::RecogExecutable() + " could not be started: "));
    ASSERT_TRUE(QDir(Paths::RecogDir()).removeRecursively());
    EXPECT_EQ(RecogniserProcess::Run([] { return false; }), Paths::RecogDir() + " not found!");
}

TEST(RecogniserAnswers, Classes)
{
    const struct {
        const char* answer;
        QStringList classes;
    } cases[] = {
        {"", {}},
        {"class(1)=.invoice\r\n", {"invoice"}},
        {"class(1)=.invoice\nclass(2)=.invoice\n", {"invoice"}},  // named twice, counted once
        {"class(1)=.letter\r\nclass(1)=.invoice\r\n", {"letter", "invoice"}},
        {"class(1)=.null\nclass(1)=.false\n", {}},
        {"class(1)=.Invoice\nclass()=.memo\n\nnonsense\nclass(1)=.\n", {}},
        {"class(1)=.invoice_2\n", {"invoice_2"}},
        {"class(1)=.\u00e9crit\n", {QString::fromUtf8("\u00e9crit")}},  // an accented first letter stays
        {"class(1)=.\u00c9crit\n", {}},  // a capital begins no class, accented or not
    };
    for (const auto& c : cases) EXPECT_EQ(RecogniserAnswers::Classes(c.answer), c.classes) << c.answer;

    const QStringList stored = {"Invoice", "letter", "LETTER"};
    EXPECT_EQ(RecogniserAnswers::StoredName("invoice", stored), "Invoice");
    EXPECT_EQ(RecogniserAnswers::StoredName("letter", stored), "letter");
    EXPECT_EQ(RecogniserAnswers::StoredName("memo", stored), "");
}

TEST(RecogniserAnswers, LabelsOfFrame2Blocks)
{
    // Object 4 is the block at position 2; object 2 the first block.
    const auto labels = RecogniserAnswers::Labels("title(4)=.true\r\nsender(2)=.true\r\n"
                                                  "title(3)=.false\r\n"  // not an assignment
                                                  "date(5)=.true\r\n"    // no block at position 3
                                                  "date(1)=.true\r\n"    // the page, no frame2 block
                                                  "title(x)=.true\r\n"   // malformed
                                                  "sender(2)=.tru\r\n"   // cut
                                                  "author(3)=.true\r\n"  // still read: CR LF is one line end
                                                  "\r\n"                 // ends the answer
                                                  "date(2)=.true\r\n",
                                                  3);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].label, "title");
    EXPECT_EQ(labels[0].position, 2);
    EXPECT_EQ(labels[1].label, "sender");
    EXPECT_EQ(labels[1].position, 0);
    EXPECT_EQ(labels[2].label, "author");
    EXPECT_EQ(labels[2].position, 1);
    EXPECT_TRUE(RecogniserAnswers::Labels("\ntitle(2)=.true\n", 3).empty());
    EXPECT_TRUE(RecogniserAnswers::Labels("title(99999999999)=.true\n", 3).empty());
}

TEST(RecogniserAnswers, CorrectionsUpToTheFirstEmptyLine)
{
    EXPECT_EQ(RecogniserAnswers::Corrections("group(c_1_2_3_4,c_5_6_7_8)=.true\r\n"
                                             "split(s_0_0_9_9)=.nosplit\r\n"
                                             "split(c_1_2_3_4)=.vertical\r\n"
                                             "\r\n"
                                             "split(c_5_6_7_8)=.horizontal\r\n"),
              (QStringList{"group(c_1_2_3_4,c_5_6_7_8) =. true", "split(c_1_2_3_4) =. vertical"}));
}
