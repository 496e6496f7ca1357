// Runs of the recogniser from the program: the real one, and stand-ins that hang or fail.
#include "platform/Paths.h"
#include "relational/RecogniserAnswers.h"
#include "relational/RecogniserProcess.h"
#include "relational/language/RecogniserFiles.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

namespace {

// Any earlier content of the file is replaced. An ASSERT failing inside this void helper ends only
// the helper, not the calling test.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// "" for a run that went well, else the message the user is shown.
QString TextOf(const Status& status)
{
    return status.ok() ? QString() : status.text();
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
        // The folder is made before the exchange is opened, because Open reports a missing
        // recogniser folder, as the test of unstartable programs shows.
        ASSERT_TRUE(QDir().mkpath(Paths::RecogDir()));
        ASSERT_TRUE(m_exchange.Open(QStringLiteral("anna")).ok());
    }

    static void InstallRealRecogniser()
    {
        // QFile::copy does not overwrite, so this succeeds only once per fresh install.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    }

    // A stand-in program: a script with the given body.
    static void InstallFake(const QByteArray& body, bool executable = true)
    {
        // The script runs in the run's own folder, which is why bodies can name RecogOutput.dat
        // and RecogInput.dat without a path.
        Write(Paths::RecogExecutable(), "#!/bin/sh\n" + body + "\n");
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        // Without the owner's execute bit the script cannot be started, which gives the "could not
        // be started" message.
        if (executable) permissions |= QFile::ExeOwner;
        QFile::setPermissions(Paths::RecogExecutable(), permissions);
    }

    QString Answer() const { return AnswerOf(m_exchange); }

    static QString AnswerOf(const RecogniserProcess::Exchange& exchange)
    {
        QString answer;
        // A failed read gives its message as the answer, so a missing answer is compared as text
        // such as "<output file> not found!".
        if (Status read = RecogniserProcess::ReadAnswer(exchange, answer); !read) return read.text();
        return answer;
    }

    QString Run(const RecogniserProcess::KeepWaiting& keepWaiting, int waitMs = RecogniserProcess::kWaitMs)
    {
        // waitMs is how long each wait lasts before keepWaiting is asked again. TextOf turns a
        // good status into "".
        return TextOf(RecogniserProcess::Run(m_exchange, keepWaiting, waitMs));
    }

    RecogniserProcess::Exchange m_exchange;
};

}  // namespace

TEST_F(RecogniserRun, TheRealRecogniserAnswersInItsFolder)
{
    InstallRealRecogniser();
    const QString rules = Paths::RecogDir() + "/classifNaxo.rul";
    const QString test = Paths::RecogDir() + "/ClassifNaxoTest.dat";
    ASSERT_TRUE(QFile::copy(Fixture("classifNaxo.rul"), rules));
    ASSERT_TRUE(QFile::copy(Fixture("ClassifNaxoTest.dat"), test));
    // Each full path is quoted and ended by ".\r\n". The stale output written next ensures that
    // "invoice" can only come from this run.
    Write(m_exchange.InputFile(), "'" + rules.toUtf8() + "'.\r\n'" + test.toUtf8() + "'.\r\n");
    Write(m_exchange.OutputFile(), "class(1)=.stale\r\n");
    const QString before = QDir::currentPath();

    int asked = 0;
    // The comma expression counts the question and then keeps waiting. The count must stay zero
    // because the real recogniser ends within the first wait.
    EXPECT_EQ(Run([&] { return ++asked, true; }), "");
    EXPECT_EQ(asked, 0);
    // The run must leave the program's own working folder unchanged.
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(RecogniserAnswers::Classes(Answer()), QStringList{"invoice"});
}

TEST_F(RecogniserRun, StartsTheProgramItselfInItsRunsFolder)
{
    // No shell between: the only arguments are the memory bound, and the working folder is
    // the run's own.
    InstallFake("pwd > RecogOutput.dat; echo \"$#:$*\" >> RecogOutput.dat");
    EXPECT_EQ(Run([] { return false; }), "");
    // pwd prints the resolved folder, hence the canonical path. "$#:$*" shows two arguments,
    // "--max-memory" and "4096", and no shell-added ones.
    EXPECT_EQ(Answer(), QDir(m_exchange.Folder()).canonicalPath() + "\n2:--max-memory 4096\n");
}

TEST_F(RecogniserRun, AHangingRecogniserIsStoppedWhenTheCallerCancels)
{
    InstallFake("sleep 30");
    int asked = 0;
    QElapsedTimer clock;
    clock.start();
    // With 200 ms waits, keepWaiting answers true first and false second, so the run stops after
    // about 400 ms. The ten-second bound shows the 30-second sleep was cut short. A cancel still
    // gives a good status.
    EXPECT_EQ(Run([&] { return ++asked < 2; }, 200), "");
    EXPECT_EQ(asked, 2);  // Retry once, then Cancel
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Answer(), m_exchange.OutputFile() + " not found!");
}

TEST_F(RecogniserRun, AFailingRecogniserLeavesNoAnswerAndSaysWhy)
{
    // The stale output must be gone after the failing run, so the answer read afterwards is "not
    // found".
    Write(m_exchange.OutputFile(), "class(1)=.stale\r\n");
    InstallFake("echo broken >&2; exit 3");
    // The run's status is good even though the program failed. The failure shows only when the
    // answer is read, with the output's absence first and the cause after it.
    EXPECT_EQ(Run([] { return false; }), "");
    // The system's text first, then the program's status and its last words.
    EXPECT_EQ(Answer(), m_exchange.OutputFile() + " not found!\n" + Paths::RecogExecutable() +
                            " ended with exit status 3.\nbroken");

    // Only the end of a long complaint is kept.
    InstallFake("i=0; while [ $i -lt 3000 ]; do echo \"line $i of a long complaint\" >&2; i=$((i+1)); done; exit 1");
    EXPECT_EQ(Run([] { return false; }), "");
    // FailureCause holds the exit status line followed by the tail of standard error.
    const QString cause = m_exchange.FailureCause();
    EXPECT_TRUE(cause.startsWith(Paths::RecogExecutable() + " ended with exit status 1.\n")) << cause.toStdString();
    EXPECT_TRUE(cause.endsWith("line 2999 of a long complaint")) << cause.toStdString();
    // 3000 lines are far longer than this bound, which allows about 4096 characters of complaint
    // plus the executable path and the status line.
    EXPECT_LT(cause.size(), 4096 + Paths::RecogExecutable().size() + 40);

    // A run that ends well, or that the user stops, has nothing to add.
    InstallFake("echo 'class(1)=.memo' > RecogOutput.dat");
    EXPECT_EQ(Run([] { return false; }), "");
    // A good run clears the cause the previous failing run left.
    EXPECT_EQ(m_exchange.FailureCause(), "");
    InstallFake("sleep 30");
    // A run stopped at the first 100 ms wait gives the bare "not found", with no cause appended.
    EXPECT_EQ(Run([] { return false; }, 100), "");
    EXPECT_EQ(Answer(), m_exchange.OutputFile() + " not found!");
}

TEST_F(RecogniserRun, TwoUsersRecognisingAtOnceEachReadTheirOwnAnswer)
{
    // Each run waits until the other one runs too, then answers with the input it was given.
    const QString barrier = Paths::RecogDir() + "/barrier";
    ASSERT_TRUE(QDir().mkpath(barrier));
    // Each script leaves a file named by its process id in the barrier folder and loops until two
    // are there. Both runs are therefore alive together, and each then copies its input to its
    // output.
    InstallFake("touch '" + barrier.toUtf8() +
                "/'$$\n"
                "while [ $(ls '" +
                barrier.toUtf8() +
                "' | wc -l) -lt 2 ]; do sleep 0.01; done\n"
                "rm -f RecogOutput.dat; cat RecogInput.dat > RecogOutput.dat");
    RecogniserProcess::Exchange anna;
    RecogniserProcess::Exchange bert;
    ASSERT_TRUE(anna.Open("anna").ok());
    ASSERT_TRUE(bert.Open("bert").ok());
    EXPECT_NE(anna.Folder(), bert.Folder());
    EXPECT_NE(anna.Folder(), m_exchange.Folder());  // one user's second run has its own too
    for (const RecogniserProcess::Exchange* exchange : {&anna, &bert}) {
        // Each Open makes a new folder directly under the recogniser folder, named after the user
        // followed by '-', even for a user who already has one.
        EXPECT_EQ(QFileInfo(exchange->Folder()).absolutePath(), Paths::RecogDir());
        EXPECT_TRUE(QFileInfo(exchange->Folder()).fileName().startsWith(exchange == &anna ? "anna-" : "bert-"));
    }
    Write(anna.InputFile(), "'anna.rul'.\r\n'anna.dat'.\r\n");
    Write(bert.InputFile(), "'bert.rul'.\r\n'bert.dat'.\r\n");

    QString annaRun = "not run";
    // Anna runs on a thread while bert runs here. If they ran one after the other, the first would
    // never see a second barrier file.
    std::thread other([&] { annaRun = TextOf(RecogniserProcess::Run(anna, [] { return true; })); });
    EXPECT_TRUE(RecogniserProcess::Run(bert, [] { return true; }).ok());
    other.join();
    EXPECT_EQ(annaRun, "");
    // Each answer equals its own input, so neither run touched the other's folder.
    EXPECT_EQ(AnswerOf(anna), "'anna.rul'.\r\n'anna.dat'.\r\n");
    EXPECT_EQ(AnswerOf(bert), "'bert.rul'.\r\n'bert.dat'.\r\n");

    // A run's folder goes with it.
    QString made;
    {
        RecogniserProcess::Exchange gone;
        ASSERT_TRUE(gone.Open("anna").ok());
        made = gone.Folder();
        Write(gone.InputFile(), "x");
        ASSERT_TRUE(QFileInfo(made).isDir());
    }
    // Leaving the block destroys the exchange, and its folder, with the input file in it, is gone.
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST_F(RecogniserRun, MissingOrUnstartableProgramsAreReported)
{
    // Nothing is installed yet, so the executable's path is reported.
    EXPECT_EQ(Run([] { return false; }), Paths::RecogExecutable() + " not found!");
    InstallFake("exit 0", false);
    EXPECT_TRUE(Run([] { return false; }).startsWith(Paths::RecogExecutable() + " could not be started: "));
    ASSERT_TRUE(QDir(Paths::RecogDir()).removeRecursively());
    // With the whole recogniser folder removed, the folder is reported rather than the program.
    EXPECT_EQ(Run([] { return false; }), Paths::RecogDir() + " not found!");
    // Each is a stop, as every failure of a recognition is shown.
    EXPECT_EQ(RecogniserProcess::Run(m_exchange, [] { return false; }).problem().icon, PromptIcon::Stop);
    RecogniserProcess::Exchange elsewhere;
    // Opening a new exchange fails the same way when the folder is missing.
    EXPECT_EQ(elsewhere.Open("anna").problem(), (Problem{Paths::RecogDir() + " not found!", PromptIcon::Stop}));
}

// The workbench waits for the report where the recogniser writes it.
TEST(RecogniserFiles, TheReportTakesThePlaceOfTheTestFilesExtension)
{
    // The last extension of the file name is replaced whatever its case or length. A name without
    // one gets ".out" added. A dot in a folder name is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"/u/Rules/Classif/ClassifNaxoTest.dat", "/u/Rules/Classif/ClassifNaxoTest.out"},
        {"/u/Rules/Under/invoice/invoiceNaxoTest.dat", "/u/Rules/Under/invoice/invoiceNaxoTest.out"},
        {"/u/TEST.DAT", "/u/TEST.out"},
        {"/u/test.data", "/u/test.out"},
        {"/u/test.v2.dat", "/u/test.v2.out"},
        {"/u/test", "/u/test.out"},
        {"/u/set.d/test", "/u/set.d/test.out"},
        {"test.dat", "test.out"},
    };
    for (const auto& [test, report] : cases)
        EXPECT_EQ(RecogniserFiles::ReportOf(QString::fromUtf8(test)), QString::fromUtf8(report)) << test;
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
        {"class(1)=.\u00c9crit\n", {}},                                 // a capital begins no class, accented or not
    };
    for (const auto& c : cases) EXPECT_EQ(RecogniserAnswers::Classes(c.answer), c.classes) << c.answer;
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
    // With 3 blocks, objects 2 to 4 map to positions 0 to 2. Reading ends at the empty line, so
    // the final "date(2)=.true" is never read.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].label, "title");
    EXPECT_EQ(labels[0].position, 2);
    EXPECT_EQ(labels[1].label, "sender");
    EXPECT_EQ(labels[1].position, 0);
    EXPECT_EQ(labels[2].label, "author");
    EXPECT_EQ(labels[2].position, 1);
    // An empty first line ends the answer before any label. The eleven-digit object number is
    // refused.
    EXPECT_TRUE(RecogniserAnswers::Labels("\ntitle(2)=.true\n", 3).empty());
    EXPECT_TRUE(RecogniserAnswers::Labels("title(99999999999)=.true\n", 3).empty());
}

TEST(RecogniserAnswers, CorrectionsUpToTheFirstEmptyLine)
{
    // "nosplit" is no correction and is skipped, and the correction after the empty line is not
    // read.
    EXPECT_EQ(RecogniserAnswers::Corrections("group(c_1_2_3_4,c_5_6_7_8)=.true\r\n"
                                             "split(s_0_0_9_9)=.nosplit\r\n"
                                             "split(c_1_2_3_4)=.vertical\r\n"
                                             "\r\n"
                                             "split(c_5_6_7_8)=.horizontal\r\n"),
              (QStringList{"group(c_1_2_3_4,c_5_6_7_8) =. true", "split(c_1_2_3_4) =. vertical"}));
}
