/*
 * Tests the exit command and process reporting of the shell. With no active runs, exit quits at
 * once. With active runs, it asks one OK/Cancel question that gives their count: Cancel leaves
 * them as they are, and OK kills them, waits up to the exit wait limit for their rows, then
 * requests quit. The fixture logs in as root and routes every row the process table guard records
 * into `m_rows` under `m_rowsMutex`. Fake runs poll for their KILLED state on their own threads
 * and report their end there, so TearDown joins them.
 */
#include "tests/shell/ShellFixture.h"

#include "layout/model/Layout.h"
#include "platform/TextFile.h"
#include "processes/NaxoProcess.h"
#include "processes/dialogs/ProcessDialogs.h"
#include "processes/dialogs/TerminatedProcessesDlg.h"
#include "shell/CommandIds.h"
#include "tests/store/ModalScript.h"

#include <QCloseEvent>
#include <atomic>
#include <csignal>
#include <thread>

namespace {

// A learner run whose worker thread reports its end once the run was killed.
struct FakeRun {
    // Handed to `ActiveProcesses().Add`, so FakeRun never deletes it; for a listed run,
    // RecordProcessEnd does.
    CNaxoProcess* process = new CNaxoProcess;
    // Left empty (not joinable) when StartRuns is called with `reports` false; TearDown joins only
    // joinable workers.
    std::thread worker;
};

class Exit : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(Start("root", "s3cret"));
        // Rows arrive from worker threads through RecordProcessEnd, so every access to `m_rows`
        // takes `m_rowsMutex`.
        m_app->ProcessTableGuard().SetRowStore([this](const ProcessRow& row) {
            std::lock_guard lock(m_rowsMutex);
            m_rows.push_back(row);
        });
    }
    void TearDown() override
    {
        // Each worker holds a raw app pointer and polls it until its run is KILLED, so all workers
        // are joined before the base fixture tears the app down.
        for (auto& run : m_runs)
            if (run.worker.joinable()) run.worker.join();
        ShellFixture::TearDown();
    }

    // Starts `n` runs; with `reports` their workers record their end when killed.
    void StartRuns(int n, bool reports = true)
    {
        for (int i = 0; i < n; ++i) {
            FakeRun run;
            CNaxoProcess* p = run.process;
            p->SetUserName("root");
            p->SetProcessType("Classification Problem");
            p->SetProblem("LEARNING");
            p->SetState("ACTIVE");
            m_app->ActiveProcesses().Add(p);
            if (reports) {
                CVeltraApp* app = m_app.get();
                run.worker = std::thread([app, p] {
                    // The state is read under ProcessMutex, the lock kill paths such as KillAll
                    // are called under, with a 2 ms sleep between checks.
                    for (;;) {
                        {
                            std::lock_guard lock(app->ProcessMutex());
                            if (p->GetState() == "KILLED") break;
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    // Called after the lock's scope ends; for a listed run this also deletes `p`.
                    app->RecordProcessEnd(p);
                });
            }
            // Moved because a FakeRun owns a std::thread, which cannot be copied.
            m_runs.push_back(std::move(run));
        }
    }

    std::mutex m_rowsMutex;
    std::vector<ProcessRow> m_rows;
    std::vector<FakeRun> m_runs;
};

TEST_F(Exit, WithoutRunningProcessesQuitsAtOnce)
{
    EXPECT_TRUE(Commands().Run(Cmd::AppExit));
    EXPECT_TRUE(m_app->IsQuitRequested());
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

TEST_F(Exit, CancelLeavesTheRunsRunning)
{
    StartRuns(2);
    m_prompt.Queue(PromptAnswer::Cancel);
    EXPECT_FALSE(m_app->OnAppExit());
    EXPECT_EQ(m_prompt.texts(), QStringList({"There exist 2 processes still active. Exit?"}));
    EXPECT_EQ(m_prompt.shown()[0].buttons, PromptButtons::OkCancel);
    EXPECT_FALSE(m_app->IsQuitRequested());
    EXPECT_EQ(m_app->ActiveProcesses().GetCount(), 2);
    EXPECT_TRUE(Enabled(Cmd::FileOpen));
    // Let the runs end normally for the teardown.
    std::lock_guard lock(m_app->ProcessMutex());
    // Marks both runs KILLED, so their workers leave the loop, record their rows and can be joined
    // by TearDown.
    m_app->ActiveProcesses().KillAll();
}

TEST_F(Exit, OkKillsEveryRunAndWaitsForTheirRows)
{
    StartRuns(2);
    m_prompt.Queue(PromptAnswer::Ok);
    EXPECT_TRUE(m_app->OnAppExit());
    EXPECT_TRUE(m_app->IsQuitRequested());
    EXPECT_EQ(m_app->ActiveProcesses().GetCount(), 0);
    // 1 means the row of every killed run arrived before OnAppExit stopped waiting.
    EXPECT_EQ(m_app->ProcessTableGuard().AllRowsRecorded(), 1);
    std::lock_guard lock(m_rowsMutex);
    ASSERT_EQ(m_rows.size(), 2u);
    for (const ProcessRow& row : m_rows) {
        // A KILLED state is recorded as INTERRUPTED; the last case of RecordProcessEnd's test
        // shows the same mapping.
        EXPECT_EQ(row.state, "INTERRUPTED");  // killed, no rule file
        EXPECT_EQ(row.problem, "LEARNING");
    }
}

TEST_F(Exit, TheWaitForRowsIsBounded)
{
    StartRuns(1, false);  // its worker never reports
    // Together with the 2-second ceiling below, this shows OnAppExit gives up at the limit instead
    // of waiting for a row that never comes.
    m_app->SetExitWaitLimit(100);
    m_prompt.Queue(PromptAnswer::Ok);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_app->OnAppExit());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // 0 reports that at least one row was still missing when the wait ended.
    EXPECT_EQ(m_app->ProcessTableGuard().AllRowsRecorded(), 0);
    // The run was dropped but not freed; its worker would still report.
    m_app->RecordProcessEnd(m_runs[0].process);
}

TEST_F(Exit, AModifiedLayoutIsAskedAboutAndCancelAbortsTheExit)
{
    // A layout must exist for its modified flag to lead to the save question.
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().SetLayoutModified(1);
    m_prompt.Queue(PromptAnswer::Cancel);
    EXPECT_FALSE(m_app->OnAppExit());
    EXPECT_FALSE(m_app->IsQuitRequested());
    EXPECT_EQ(m_prompt.texts().size(), 1);
    EXPECT_TRUE(m_prompt.texts()[0].startsWith("Save modified layout of "));
}

TEST_F(Exit, ClosingTheMainWindowIsTheExitCommand)
{
    StartRuns(1);
    m_prompt.Queue(PromptAnswer::Cancel);
    // Close goes through the same exit path: Cancel refuses the close event, so `close()` returns
    // false and the window stays visible.
    EXPECT_FALSE(Frame().close());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(m_prompt.texts(), QStringList({"There exist 1 processes still active. Exit?"}));
    m_prompt.Queue(PromptAnswer::Ok);
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(m_app->IsQuitRequested());
}

TEST_F(Exit, OkKillsARunningLearnerAndJoinsItsWorker)
{
    // A learner that never ends.
    ASSERT_TRUE(QDir().mkpath(Paths::LearnerDir()));
    // A learner that sleeps for 1000 seconds, so only the kill on exit can end it.
    WriteWholeFile(Paths::LearnerExecutable(), "#!/bin/sh\nsleep 1000\n");
    QFile::setPermissions(Paths::LearnerExecutable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteWholeFile(Paths::LearnerStartFile(), QString());
    auto run = std::make_unique<CNaxoProcess>();
    run->SetUserName("root");
    run->SetProcessType("Understanding Problem");
    run->SetProblem("LEARNING");
    run->SetState("STILL_ACTIVE");
    run->SetTrainingSet(Paths::UserDir("root") + "/fatturaNaxoTrain.dat");
    run->SetRuleFile(Paths::UserDir("root") + "/fatturaNaxo.rul");
    run->SetPriority("normal");
    Problems problems;
    ASSERT_EQ(StartAndListRun(run, problems), 1);
    qint64 learner = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The learner's process id is set only once it has been launched, so this polls for up to 10
    // s, reading under ProcessMutex.
    while (learner == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(m_app->ProcessMutex());
        learner = m_app->ActiveProcesses().Snapshot().at(0)->GetProcessId();
    }
    ASSERT_GT(learner, 0);

    m_prompt.Queue(PromptAnswer::Ok);
    EXPECT_TRUE(m_app->OnAppExit());
    EXPECT_EQ(m_prompt.texts(), QStringList({"There exist 1 processes still active. Exit?"}));
    // No learner worker is left running once OnAppExit returns, so the worker was joined during
    // exit.
    EXPECT_EQ(m_app->LearnerWorkers().Running(), 0);
    // Signal 0 only checks for existence; a killed but unreaped child would still be found and
    // return 0.
    EXPECT_EQ(::kill(static_cast<pid_t>(learner), 0), -1);  // killed and reaped
    std::lock_guard lock(m_rowsMutex);
    ASSERT_EQ(m_rows.size(), 1u);
    EXPECT_EQ(m_rows[0].state, "INTERRUPTED");
    EXPECT_EQ(m_rows[0].type, "Understanding Problem");
}

TEST_F(Exit, DisplayProcessesShowsTheChosenList)
{
    ScriptedPromptService& prompt = m_prompt;
    ModalScript script;
    script
        .Then([](QDialog& d) { ModalScript::Ok(d); })  // no choice: nothing more
        .Then([](QDialog& d) { ModalScript::Cancel(d); })
        .Then([](QDialog& d) {
            ModalScript::Check(d, CDisplayProcessesDlg::kIdTerminated);
            ModalScript::Ok(d);
        })
        .Then([](QDialog& d) { ModalScript::Ok(d); })
        .Then([](QDialog& d) {
            ModalScript::Check(d, CDisplayProcessesDlg::kIdActive);
            ModalScript::Ok(d);
        })
        .Then([](QDialog& d) { ModalScript::Ok(d); });
    // Four runs open six dialogs. The first two runs close the chooser with no choice (Ok, then
    // Cancel). The third picks the terminated list and closes it. The fourth picks the active list
    // and closes it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Commands().Run(Cmd::DisplayProcesses));
    EXPECT_EQ(script.seen(), QStringList({CDisplayProcessesDlg::kIdDialog, CDisplayProcessesDlg::kIdDialog,
                                          CDisplayProcessesDlg::kIdDialog, CTerminatedProcessesDlg::kIdDialog,
                                          CDisplayProcessesDlg::kIdDialog, CActiveProcessesDlg::kIdDialog}));
    // Any dialog beyond the six scripted steps would be counted here.
    EXPECT_EQ(script.unexpected(), 0);
    // The table of a fresh installation has no rows yet (or cannot be read).
    EXPECT_EQ(prompt.texts().size(), 1);
}

TEST_F(Exit, RecordProcessEndMapsTheStateAndDropsTheRun)
{
    auto* done = new CNaxoProcess;
    done->SetUserName("root");
    done->SetProcessType("Understanding Problem");
    done->SetProblem("LEARNING");
    done->SetState("TERMINATED");
    m_app->ActiveProcesses().Add(done);
    // Removes the listed run from ActiveProcesses as well.
    m_app->RecordProcessEnd(done);  // deletes it
    EXPECT_EQ(m_app->ActiveProcesses().GetCount(), 0);

    CNaxoProcess recognition;  // never listed: stays its creator's
    recognition.SetState("TERMINATED");
    recognition.SetProcessType("ClassificationProblem");
    recognition.SetProblem("RECOGNITION");
    m_app->RecordProcessEnd(&recognition);

    CNaxoProcess odd;
    odd.SetState("KILLED");
    // A run with only its state set still yields a row, and KILLED is mapped to INTERRUPTED.
    m_app->RecordProcessEnd(&odd);

    std::lock_guard lock(m_rowsMutex);
    // Rows appear in call order, one per RecordProcessEnd call.
    ASSERT_EQ(m_rows.size(), 3u);
    EXPECT_EQ(m_rows[0].state, "TERMINATED");
    EXPECT_EQ(m_rows[0].type, "Understanding Problem");
    EXPECT_EQ(m_rows[1].problem, "RECOGNITION");
    EXPECT_EQ(m_rows[2].state, "INTERRUPTED");
}

}  // namespace
