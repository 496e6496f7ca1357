// The learner and the recogniser write the rules, answers and reports kept in
// tests/data/rules/expected byte for byte (see the README there).
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Root of the rule test data: cases.txt, the inputs folder and the expected folder all sit under
// it.
QString RulesData()
{
    return TestEnvironment::TestDataDir() + QStringLiteral("/rules");
}

// Runs a program to its end in a folder.
void RunIn(const QString& folder, const QString& program, const QStringList& arguments)
{
    // Only the start and the end are checked; the exit code is not looked at, so a run that fails
    // shows up as missing or different output files. waitForFinished(-1) waits with no time limit.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted()) << program.toStdString();
    ASSERT_TRUE(process.waitForFinished(-1)) << program.toStdString();
}

// The file the run wrote, its folder written @DIR@, against the expected one (absent when
// the run was not expected to write it).
void ExpectSame(const QString& written, const QString& folder, const QString& expectedName)
{
    // An expected file that does not exist means the run must not write that file at all, which is
    // how a case states an output the program should not produce.
    const QString expectedPath = RulesData() + QStringLiteral("/expected/") + expectedName;
    if (!QFile::exists(expectedPath)) {
        EXPECT_FALSE(QFile::exists(written)) << written.toStdString() << " was not expected";
        return;
    }
    QByteArray text = TestEnvironment::ReadBytes(written, "<missing>");
    // The temporary folder differs on every run, so its path is replaced by @DIR@ before
    // comparing; the expected files hold @DIR@ wherever the program wrote its folder.
    text.replace(folder.toUtf8(), "@DIR@");
    EXPECT_EQ(text.toStdString(), TestEnvironment::ReadBytes(expectedPath, "<missing>").toStdString())
        << expectedName.toStdString();
}

void CopyInput(const QString& name, const QString& folder)
{
    QString from = RulesData() + QStringLiteral("/inputs/") + name;
    // Falls back to the expected folder, so an output kept there, such as a learned rule file, can
    // serve as the input of a recognise case.
    if (!QFile::exists(from)) from = RulesData() + QStringLiteral("/expected/") + name;
    ASSERT_TRUE(QFile::copy(from, folder + QLatin1Char('/') + name)) << name.toStdString();
}

QString Stem(const QString& name)
{
    // Drops the last extension: "doc.dat" gives "doc"; with no dot lastIndexOf gives -1 and
    // left(-1) returns the whole name.
    return name.left(name.lastIndexOf(QLatin1Char('.')));
}

}  // namespace

TEST(RuleOutputs, LearnerAndRecogniserWriteWhatTheyWroteBefore)
{
    QFile cases(RulesData() + QStringLiteral("/cases.txt"));
    ASSERT_TRUE(cases.open(QIODevice::ReadOnly | QIODevice::Text));
    int run = 0;
    while (!cases.atEnd()) {
        const QString line = QString::fromUtf8(cases.readLine()).trimmed();
        // Every other line is either "learn FILE" or "recognise FILE1 FILE2"; blank lines and
        // lines starting with # are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        SCOPED_TRACE(line.toStdString());
        // A fresh temporary folder per case, so no case sees another case's files.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        ++run;
        if (words.value(0) == QLatin1String("learn") && words.size() == 2) {
            CopyInput(words[1], folder);
            RunIn(folder, QStringLiteral(VELTRA_NAXO_EXECUTABLE), {words[1]});
            // A learn run on doc.dat is checked for doc.rul, doc.out and doc.psm.
            for (const char* ext : {".rul", ".out", ".psm"})
                ExpectSame(folder + QLatin1Char('/') + Stem(words[1]) + QLatin1String(ext), folder,
                           Stem(words[1]) + QLatin1String(ext));
        } else if (words.value(0) == QLatin1String("recognise") && words.size() == 3) {
            CopyInput(words[1], folder);
            CopyInput(words[2], folder);
            QFile input(folder + QStringLiteral("/RecogInput.dat"));
            ASSERT_TRUE(input.open(QIODevice::WriteOnly));
            // The recogniser reads its two file names from RecogInput.dat, each quoted and ended
            // by a full stop and a CRLF.
            input.write(("'" + words[1] + "'.\r\n'" + words[2] + "'.\r\n").toUtf8());
            input.close();
            RunIn(folder, QStringLiteral(VELTRA_RECOG_EXECUTABLE), {folder});
            // Recognising a.rul against b.dat compares RecogOutput.dat with a--b.answers and b.out
            // with a--b.report.
            const QString name = Stem(words[1]) + QStringLiteral("--") + Stem(words[2]);
            ExpectSame(folder + QStringLiteral("/RecogOutput.dat"), folder, name + QStringLiteral(".answers"));
            ExpectSame(folder + QLatin1Char('/') + Stem(words[2]) + QStringLiteral(".out"), folder,
                       name + QStringLiteral(".report"));
        } else {
            ADD_FAILURE() << "a case cases.txt cannot read";
        }
    }
    // run is counted for every case line read, even one that is then rejected, so this fails only
    // when cases.txt holds nothing but blanks and comments.
    EXPECT_GT(run, 0);
}
