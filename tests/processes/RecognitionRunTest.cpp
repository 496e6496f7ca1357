// Runs of the recogniser from the recognition wizard's summary, with the real recogniser and
// with stand-ins, the rules in a fresh database and rows recorded by a fake host.
#include "processes/RecognitionRun.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "store/UtenteSet.h"
#include "tests/common/TestDatabase.h"
#include "tests/processes/LearnerFixture.h"
#include "tests/processes/PrepareFixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Path of a named file in the relational folder of the test data.
QString Fixture(const char* name)
{
    return TestEnvironment::TestDataDir() + QStringLiteral("/relational/") + QLatin1String(name);
}

class RecognitionRunTest : public TestEnvironment::TestDatabase {
protected:
    void SetUp() override
    {
        // Creates the recognition folder and anna's classification and layout folders, then adds
        // anna as a user, before each test runs.
        TestDatabase::SetUp();
        for (const QString& dir : {Paths::RecogDir(), Paths::UserClassifDir("anna"), Paths::UserLayoutDir("anna")})
            ASSERT_TRUE(QDir().mkpath(dir));
        CUtenteSet users(db());
        users.AddUser("anna", "secret", "U", ":\\Veltra\\Users");
        m_host = std::make_unique<FakeHost>();
    }
    void TearDown() override
    {
        // The host is dropped before the database fixture tears down, the reverse of the order
        // SetUp builds them in.
        m_host.reset();
        TestDatabase::TearDown();
    }

    // Installs a shell script with the given body as the recogniser and makes it owner-executable,
    // so a test decides what the recogniser does.
    static void InstallFake(const QString& body)
    {
        WriteWholeFile(Paths::RecogExecutable(), "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(Paths::RecogExecutable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A classification request for anna, with the test and rule files at the task's default paths
    // and the report in her classification folder.
    RecognitionRequest Classification() const
    {
        RecognitionRequest request;
        request.user = "anna";
        request.task = &LearningTask::Classification();
        request.testFile = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "anna");
        request.reportFile = Paths::UserClassifDir("anna") + "/ClassifNaxoTest.out";
        request.ruleFile = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "anna");
        return request;
    }

    FakeStore m_store;
    std::unique_ptr<FakeHost> m_host;
};

TEST_F(RecognitionRunTest, ARunIsRecordedAtItsStartAndReadsTheChosenRuleFileWithoutTouchingIt)
{
    // This test uses the real recogniser binary.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    // Rules in the database that give no class, so a report naming a class proves the chosen rule
    // file was read.
    CUtenteSet(db()).SetClassifRules("anna", "rules that never answer\n");
    ASSERT_TRUE(QFile::copy(Fixture("ClassifNaxoTest.dat"),
                            Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "anna")));
    RecognitionRequest request = Classification();
    request.ruleFile = Paths::UserClassifDir("anna") + "/ClassifNaxoTrain.rul";
    const QString learnt = ReadWholeFile(Fixture("classifNaxo.rul"));
    WriteWholeFile(request.ruleFile, learnt);
    // The report is filled with stale text first, so the checks below see a report written by this
    // run.
    WriteWholeFile(request.reportFile, "stale report\n");

    CRecognitionRun run(m_store, nullptr);
    // The callback returning false is never consulted here, because the recogniser ends before the
    // run asks it.
    const Status status = run.Run(request, [] { return false; });
    ASSERT_TRUE(status.ok()) << status.text().toStdString();

    const std::vector<ProcessRow> rows = m_host->Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, "anna");
    EXPECT_EQ(rows[0].type, "ClassificationProblem");
    EXPECT_EQ(rows[0].state, "TERMINATED");
    EXPECT_EQ(rows[0].problem, "RECOGNITION");
    EXPECT_EQ(ReadWholeFile(request.ruleFile), learnt);
    // The run's rules and exchange files lay in a folder of the run's own, gone with it.
    const QString report = ReadWholeFile(request.reportFile);
    EXPECT_TRUE(report.contains("test file: " + request.testFile)) << report.toStdString();
    // It names the rule file the user chose, not the run's own copy.
    EXPECT_TRUE(report.contains("rule file: " + request.ruleFile)) << report.toStdString();
    EXPECT_FALSE(report.contains("RecogRun.rul")) << report.toStdString();
    EXPECT_TRUE(report.contains("class(1)=.invoice")) << report.toStdString();
    // No folder starting with anna- is left in the recognition folder after the run.
    EXPECT_EQ(QDir(Paths::RecogDir()).entryList({"anna-*"}, QDir::Dirs), QStringList());

    // Without that file the rules imported into the database are used.
    QFile::remove(request.ruleFile);
    CUtenteSet(db()).SetClassifRules("anna", learnt);
    ASSERT_TRUE(run.Run(request, [] { return false; }).ok());
    EXPECT_TRUE(ReadWholeFile(request.reportFile).contains("class(1)=.invoice"));
    EXPECT_TRUE(ReadWholeFile(request.reportFile).contains("rule file: the Classification rules of the database"));
    EXPECT_FALSE(QFile::exists(request.ruleFile));
}

TEST_F(RecognitionRunTest, WithoutRulesInTheDatabaseNothingRuns)
{
    InstallFake("touch ran");
    struct Case {
        const LearningTask* task;
        const char* message;
    };
    // Each task with no rules for anna must stop before launching with its own message and a Stop
    // icon.
    for (const Case& c : {Case{&LearningTask::Classification(), "Classif Rules not found into Data Base"},
                          Case{&LearningTask::Understanding(), "Under Rules not found into Data Base!"}}) {
        RecognitionRequest request = Classification();
        request.task = c.task;
        request.className = ClassLabelName::FromStore("bill");
        const Status status = CRecognitionRun(m_store, nullptr).Run(request, [] { return false; });
        EXPECT_EQ(status.text(), c.message);
        EXPECT_EQ(status.problem().icon, PromptIcon::Stop);
    }
    // The script would have created ran if it had been started, and no row shows the run was never
    // recorded.
    EXPECT_FALSE(QFile::exists(Paths::RecogDir() + "/ran"));
    EXPECT_TRUE(m_host->Rows().empty());
}

TEST_F(RecognitionRunTest, ARecogniserThatDoesNotEndIsGivenUpAfterTheUsersCancel)
{
    // exec makes the sleeping process the one the run waits on, so it does not end by itself
    // within the test.
    InstallFake("exec sleep 30");
    CUtenteSet(db()).SetClassifRules("anna", "rules\n");
    WriteWholeFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "anna"),
                   "concept_list([class(_)=.a]).\n");
    int asked = 0;
    const Status status = CRecognitionRun(m_store, nullptr)
                              .Run(
                                  Classification(), [&] { return ++asked < 2; }, nullptr, 100);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(status.text(), Classification().reportFile + " not generated!");
    // The row exists even though the run was given up, because it is recorded when the run starts.
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(QDir(Paths::RecogDir()).entryList({"anna-*"}, QDir::Dirs), QStringList());
}

TEST_F(RecognitionRunTest, CorrectGlobalAnalysisWritesItsTestSetAnewFromTheDocumentList)
{
    const QString test = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, "anna");
    const QString report = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::TestReport, "anna");
    // The script copies the test file to the report, so the report shows exactly the test set this
    // run wrote.
    InstallFake(QString("cp \"%1\" \"%2\"").arg(test, report));
    CUtenteSet(db()).SetCorrectGlobalRules("anna", "rules\n");
    RecognitionRequest request;
    request.user = "anna";
    request.task = &LearningTask::CorrectGlobalAnalysis();
    request.testFile = test;
    request.reportFile = report;
    request.ruleFile = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, "anna");

    int made = 0;
    QStringList calls;
    // The factory counts how many work documents the run asks for.
    const auto factory = [&](const QString&) {
        ++made;
        return std::unique_ptr<IPrepareWorkDocument>(std::make_unique<FakeWorkDocument>(test, &calls));
    };
    CRecognitionRun run(m_store, factory);
    // Without the document list written by the prepare pass, the run refuses before starting
    // anything.
    EXPECT_EQ(run.Run(request, [] { return false; }).text(), Paths::RecogDocumentList() + " not found!");

    m_store.documents["inv"] = {{true, ""}, {false, ""}};
    m_store.documents["memo"] = {{true, "note"}};
    // inv has two entries in the store and is written as two objects, inv_1-2 and inv_2-2,
    // followed by memo.
    ASSERT_TRUE(CPreparePass::WriteDocumentList({"inv", "memo"}).ok());
    // Earlier content in the test file must not survive: the report holds only the three new
    // lines.
    WriteWholeFile(test, "an object of an earlier run\n");
    const Status status = run.Run(request, [] { return false; });
    ASSERT_TRUE(status.ok()) << status.text().toStdString();
    // One work document serves every document in the list.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, QStringList({"correction test inv_1-2", "correction test inv_2-2", "correction test memo"}));
    EXPECT_EQ(ReadWholeFile(report), "correction test inv_1-2\ncorrection test inv_2-2\ncorrection test memo\n");
    // The row type is the task name followed directly by Problem.
    EXPECT_EQ(m_host->Rows().at(0).type, "Correct Global AnalysisProblem");
}

}  // namespace
