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
        guard_.SetRowStore([this](const ProcessRow& row) {
            std::lock_guard lock(rowsMutex_);
            rows_.push_back(row);
        });
        SetProcessHost(this);
    }
    ~FakeHost() override
    {
        {
            std::lock_guard lock(mutex_);
            list_.KillAll();
        }
        workers_.JoinAll();
        SetProcessHost(nullptr);
    }

    std::recursive_mutex& ProcessMutex() override { return mutex_; }
    CActiveProcessList& ActiveProcesses() override { return list_; }
    CProcessTableGuard& ProcessTableGuard() override { return guard_; }
    CLearnerWorkers& LearnerWorkers() override { return workers_; }
    // As the application records a run's end.
    void RecordProcessEnd(CNaxoProcess* process) override
    {
        std::lock_guard lock(mutex_);
        const QString state = process->GetState() == QLatin1String("TERMINATED") ? QStringLiteral("TERMINATED")
                                                                                 : QStringLiteral("INTERRUPTED");
        guard_.AddProcessRow(process->GetUserName(), process->GetProcessType(), state, process->GetProblem());
        list_.Remove(process);
    }
    void Beep() override { ++beeps_; }

    std::vector<ProcessRow> Rows()
    {
        std::lock_guard lock(rowsMutex_);
        return rows_;
    }
    int beeps() const { return beeps_; }

private:
    std::recursive_mutex mutex_;
    CActiveProcessList list_{mutex_};
    CProcessTableGuard guard_;
    CLearnerWorkers workers_;
    std::mutex rowsMutex_;
    std::vector<ProcessRow> rows_;
    std::atomic<int> beeps_{0};
};

class LearnerTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::LearnerDir()));
        ASSERT_TRUE(QDir().mkpath(Paths::UserClassifDir("root")));
        host_ = std::make_unique<FakeHost>();
    }
    void TearDown() override
    {
        host_.reset();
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
        return WaitUntil([this] { return host_->ActiveProcesses().GetCount() == 0; }) &&
               (host_->LearnerWorkers().JoinAll(), true);
    }

    std::unique_ptr<FakeHost> host_;
};
