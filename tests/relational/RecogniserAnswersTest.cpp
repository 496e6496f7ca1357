// The answer readers against the pattern readers they replace (kept here as the peer), and
// every answer the recogniser writes on the repository's cases read and written back.
#include "relational/RecogniserAnswers.h"
#include "relational/language/DescriptionLanguage.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// ---- The pattern readers, one answer line at a time ----------------------------------

QStringList PatternClass(const QString& line)
{
    // The pattern splits a trimmed line into a run of non-digits, then digits, then a run of
    // characters that are neither letters, digits nor spaces, then a name that starts lower-case
    // and has no whitespace. For "class(1)=.invoice" these are "class(", "1", ")=." and "invoice".
    // Since the first part can be any non-digits, "title(4)=.true" also matches here and gives the
    // name "true".
    static const QRegularExpression record(QStringLiteral("^[^0-9]+[0-9]+[^\\p{L}\\p{N}\\s]+(\\p{Ll}\\S*)$"));
    const QRegularExpressionMatch match = record.match(line.trimmed());
    if (!match.hasMatch()) return {};
    const QString name = match.captured(1);
    // "null" and "false" name no class, so they give the same empty list as a line that does not
    // match.
    if (name == QLatin1String("null") || name == QLatin1String("false")) return {};
    return {name};
}

QString PatternLabel(const QString& line)
{
    // A label is a name without brackets, spaces, commas, '=' or '.', then one to nine digits in
    // brackets, then exactly "=.true". "title(99999999999)=.true" has eleven digits and fails.
    static const QRegularExpression label(QStringLiteral("^([^()\\s,=.]+)\\(([0-9]{1,9})\\)=\\.true$"));
    const QRegularExpressionMatch match = label.match(line.trimmed());
    // Name and object number are joined with '@', so "title(4)=.true" gives "title@4", the same
    // shape ReadLabel builds.
    return match.hasMatch() ? match.captured(1) + QLatin1Char('@') + match.captured(2) : QString();
}

QString PatternCorrection(const QString& line)
{
    // An area is 's' or 'c' followed by four integers, each after an underscore and each with an
    // optional minus, as in "s_-1_2_3_4". "c__1_2_3_4" fails because a digit must follow each
    // underscore.
    static const QString area = QStringLiteral("[sc]_-?[0-9]+_-?[0-9]+_-?[0-9]+_-?[0-9]+");
    static const QRegularExpression group(QStringLiteral("^(group\\(%1,%1\\))=\\.true$").arg(area));
    static const QRegularExpression split(QStringLiteral("^(split\\(%1\\))=\\.(vertical|horizontal)$").arg(area));
    const QString answer = line.trimmed();
    QRegularExpressionMatch match = group.match(answer);
    // The answer is rebuilt in the stored form, with spaces around "=.". For example,
    // "group(c_1_2_3_4,c_5_6_7_8)=.true" gives "group(c_1_2_3_4,c_5_6_7_8) =. true".
    if (match.hasMatch()) return match.captured(1) + QStringLiteral(" =. true");
    match = split.match(answer);
    if (match.hasMatch()) return match.captured(1) + QStringLiteral(" =. ") + match.captured(2);
    return QString();
}

// ---- The readers of the library, the same way ----------------------------------------

QStringList ReadClass(const QString& line)
{
    // The library reads a whole answer text, so the single line gets a line end to be read as one.
    return RecogniserAnswers::Classes(line + QLatin1Char('\n'));
}

QString ReadLabel(const QString& line)
{
    // Object n is the block at position n - 2: a level large enough for any number here.
    const auto labels = RecogniserAnswers::Labels(line + QLatin1Char('\n'), 1'000'000'000);
    // Labels counts positions from the first block, two below the object number, so two is added
    // back. "title(4)=.true" gives position 2 and so "title@4", matching PatternLabel.
    return labels.empty() ? QString() : labels[0].label + QLatin1Char('@') + QString::number(labels[0].position + 2);
}

QString ReadCorrection(const QString& line)
{
    // value(0) gives an empty string when no correction was read, which is what PatternCorrection
    // gives for a line it refuses.
    return RecogniserAnswers::Corrections(line + QLatin1Char('\n')).value(0);
}

// Every line goes through all three pairs, whatever kind of answer it is, so each pair must agree
// on lines meant for the others too.
void ExpectSameAsPatterns(const QString& line)
{
    EXPECT_EQ(ReadClass(line), PatternClass(line)) << "class: " << line.toStdString();
    EXPECT_EQ(ReadLabel(line), PatternLabel(line)) << "label: " << line.toStdString();
    EXPECT_EQ(ReadCorrection(line), PatternCorrection(line)) << "correction: " << line.toStdString();
}

QStringList AnswerFiles()
{
    // Only regular files ending in .answers under rules/expected of the test data are taken.
    const QDir expected(TestEnvironment::TestDataDir() + QStringLiteral("/rules/expected"));
    QStringList files;
    for (const QString& name : expected.entryList({QStringLiteral("*.answers")}, QDir::Files))
        files << expected.filePath(name);
    return files;
}

QStringList LinesOf(const QString& path)
{
    QFile file(path);
    // An unopenable file still yields one line naming it, so the loop checks something instead of
    // silently adding nothing.
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing %1>").arg(path)};
    // Lines end in CR LF; a final line end leaves an empty last piece, which is dropped so it is
    // not checked as an answer.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(RecogniserAnswers, EveryAnswerWrittenReadsBackToItsText)
{
    const QStringList files = AnswerFiles();
    // Requiring at least ten files makes a wrong test data folder fail here rather than pass on an
    // empty loop.
    ASSERT_GE(files.size(), 10);
    int lines = 0;
    for (const QString& path : files) {
        for (const QString& line : LinesOf(path)) {
            ++lines;
            const std::optional<Description::Literal> literal = Description::LiteralOf(line);
            // Each line must read as a literal whose text is the line itself, so the files hold
            // only answers in the exact written form.
            ASSERT_TRUE(literal) << path.toStdString() << ": " << line.toStdString();
            EXPECT_EQ(literal->ToText(), line) << path.toStdString();
            ExpectSameAsPatterns(line);
        }
    }
    EXPECT_GT(lines, 0);
}

TEST(RecogniserAnswers, LinesReadAsThePatternsReadThem)
{
    // Well-formed answers are mixed with ones that differ by a space, a capital, a missing or
    // extra part, a wrong area letter or a number out of range.
    const char* const lines[] = {
        // classes
        "class(1)=.invoice", "  class(1)=.invoice\r", "class(2)=.invoice_2", "class(1)=.null", "class(1)=.false",
        "class(1)=.\u00e9crit",  // an accented first letter stays
        "class(1)=.\u00c9crit",  // a capital begins no class, accented or not
        "class(1)=.Invoice", "class()=.memo", "class(1)=.", "class(1)=. ", "nonsense", "", "class(1) =. invoice",
        "class(1)=.in voice", "class(1.5)=.invoice", "class(1,2)=.invoice",
        "class(1)=.[1..2]", "class(1)=.X", "class(1)=._",
        // labels
        "title(4)=.true", "sender(2)=.true", "\u00e9crit(3)=.true", "title(3)=.false", "title(x)=.true",
        "title(2)=.tru", "title()=.true", "title(2)=.true extra", "title(2,3)=.true", "title(99999999999)=.true",
        "title(2) =.true",
        // corrections
        "group(c_1_2_3_4,c_5_6_7_8)=.true", "split(c_1_2_3_4)=.vertical", "split(s_-1_2_3_4)=.horizontal",
        "  split(c_0_-8_600_800)=.vertical\r", "group(s_1_2_3_4,c_5_6_7_8)=.true", "group", "vertical",
        "merge(c_1_2_3_4)=.true", "group(c_1_2_3_4,c_5_6_7_8)=.false", "split(c_1_2_3_4)=.nosplit",
        "split(c_1_2_3_4)=.true", "group(c_1_2_3_4)=.true", "split(c_1_2_3_4,c_5_6_7_8)=.vertical",
        "split(x_1_2_3_4)=.vertical", "split(c_1_2_3)=.vertical", "split(c_1_2_3_4_5)=.vertical",
        "split(c__1_2_3_4)=.vertical", "split(c_1_2_3_4)=.vertical extra", "split(c_1_2_3_4)=.horizont",
        "group(c_1_2_3_4,c_5_6_7_8)=.true)=.vertical", "split('c_1_2_3_4')=.vertical", "split(c_1_2_3_a)=.vertical",
    };
    for (const char* line : lines) ExpectSameAsPatterns(QString::fromUtf8(line));
}

// Lines the patterns took although no recogniser writes them, and that the literal readers
// refuse: the text after the class or a quote went into the name, any name before a number
// was taken for an object, and a label was matched back by folding its case.
TEST(RecogniserAnswers, WhereTheReadersDiffer)
{
    // Each case records what the two patterns returned.
    const struct {
        const char* line;
        QStringList patternClass;
        QString patternLabel;
    } cases[] = {
        {"class(1)=.invoice)", {"invoice)"}, ""},
        {"class(1)=.'\u00e9crit'", {QString::fromUtf8("\u00e9crit'")}, ""},
        {"class(1)=.'\u00e9crit'x", {QString::fromUtf8("\u00e9crit'x")}, ""},
        {"class(a1)=.invoice", {"invoice"}, ""},
        {"class('1')=.invoice", {"invoice"}, ""},
        {"class(-1)=.invoice", {"invoice"}, ""},
        {"Title(4)=.true", {"true"}, "Title@4"},
        {"'title'(4)=.true", {"true"}, "'title'@4"},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(PatternClass(line), c.patternClass) << c.line;
        EXPECT_EQ(PatternLabel(line), c.patternLabel) << c.line;
        // For every one of these lines the library readers must return nothing.
        EXPECT_EQ(ReadClass(line), QStringList()) << c.line;
        EXPECT_EQ(ReadLabel(line), QString()) << c.line;
    }
}
