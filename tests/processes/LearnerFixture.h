// Learner runs against fake learners: small scripts put where the learner belongs, and a
// host that records rows and beeps the way the application does.
#pragma once

#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "processes/ActiveProcessList.h"
#include "processes/LearnerWorkers.h"
#include "processes/NaxoProcess.h"
#include "processes/ProcessHost.h"
#include "processes/ProcessTableGuard.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// Polls until the condition holds; false after the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class FakeHost : public IProcessHost {
public:
    FakeHost()
    {
        m_guard.SetRowStore([this](const ProcessRow& row) {
            std::lock_guard lock(m_rowsMutex);
            m_rows.push_back(row);
        });
        SetProcessHost(this);
    }
    ~FakeHost() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_list.KillAll();
        }
        m_workers.JoinAll();
        SetProcessHost(nullptr);
    }

    std::recursive_mutex& ProcessMutex() override { return m_mutex; }
    CActiveProcessList& ActiveProcesses() override { return m_list; }
    CProcessTableGuard& ProcessTableGuard() override { return m_guard; }
    CLearnerWorkers& LearnerWorkers() override { return m_workers; }
    // As the application records a run's end.
    void RecordProcessEnd(CNaxoProcess* process) override
    {
        std::lock_guard lock(m_mutex);
        const QString state = process->GetState() == QLatin1String("TERMINATED") ? QStringLiteral("TERMINATED")
                                                                                 : QStringLiteral("INTERRUPTED");
        m_guard.AddProcessRow(process->GetUserName(), process->GetProcessType(), state, process->GetProblem());
        {
            std::lock_guard rows(m_rowsMutex);
            m_endCauses.append(process->GetEndCause());
        }
        m_list.Remove(process);
    }
    void Beep() override { ++m_beeps; }

    std::vector<ProcessRow> Rows()
    {
        std::lock_guard lock(m_rowsMutex);
        return m_rows;
    }
    int beeps() const { return m_beeps; }
    // Each recorded run's end cause, in the order of the rows.
    QStringList EndCauses()
    {
        std::lock_guard lock(m_rowsMutex);
        return m_endCauses;
    }

private:
    std::recursive_mutex m_mutex;
    CActiveProcessList m_list{m_mutex};
    CProcessTableGuard m_guard;
    CLearnerWorkers m_workers;
    std::mutex m_rowsMutex;
    std::vector<ProcessRow> m_rows;
    QStringList m_endCauses;
    std::atomic<int> m_beeps{0};
};

class LearnerTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::LearnerDir()));
        ASSERT_TRUE(QDir().mkpath(Paths::UserClassifDir("root")));
        m_host = std::make_unique<FakeHost>();
    }
    void TearDown() override
    {
        m_host.reset();
        FreshInstall::TearDown();
    }

    // Installs a fake learner: a shell script with the given body, and the start file.
    void InstallLearner(const QString& body)
    {
        WriteWholeFile(Paths::LearnerExecutable(), QStringLiteral("#!/bin/sh\n") + body + QLatin1Char('\n'));
        QFile::setPermissions(Paths::LearnerExecutable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFile::exists(Paths::LearnerStartFile())) WriteWholeFile(Paths::LearnerStartFile(), QString());
    }

    // A prepared classification run of root, not started.
    std::unique_ptr<CNaxoProcess> NewRun(const QString& priority = QStringLiteral("low"))
    {
        auto run = std::make_unique<CNaxoProcess>();
        run->SetUserName("root");
        run->SetProcessType("Classification Problem");
        run->SetProblem("LEARNING");
        run->SetState("STILL_ACTIVE");
        run->SetTrainingSet(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root"));
        run->SetReportFile(Paths::UserClassifDir("root") + "/classifNaxo.out");
        run->SetRuleFile(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "root"));
        run->SetPriority(priority);
        return run;
    }

    // Starts and lists a run; answers the problems Start handed back.
    Problems StartRun(std::unique_ptr<CNaxoProcess> run, int expected = 1)
    {
        Problems problems;
        EXPECT_EQ(StartAndListRun(run, problems), expected);
        return problems;
    }

    // Waits until every started run has recorded its end.
    bool AllEnded()
    {
        return WaitUntil([this] { return m_host->ActiveProcesses().GetCount() == 0; }) &&
               (m_host->LearnerWorkers().JoinAll(), true);
    }

    std::unique_ptr<FakeHost> m_host;
};
