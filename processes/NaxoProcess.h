// One run of the external learner: what it learns from, where its results go, and its
// state as the active-process list and the exit see it. The start of the learner and its
// worker thread come with the learning wizard; this is the record every run shares.
#pragma once

#include <QString>

class CNaxoProcess {
public:
    CNaxoProcess() = default;
    virtual ~CNaxoProcess() = default;
    CNaxoProcess(const CNaxoProcess&) = delete;
    CNaxoProcess& operator=(const CNaxoProcess&) = delete;

    void SetUserName(QString v) { user_ = std::move(v); }
    void SetRuleFile(QString v) { ruleFile_ = std::move(v); }
    void SetTrainingSet(QString v) { trainingSet_ = std::move(v); }
    void SetState(QString v) { state_ = std::move(v); }
    void SetProcessType(QString v) { processType_ = std::move(v); }
    void SetProblem(QString v) { problem_ = std::move(v); }
    void SetReportFile(QString v) { reportFile_ = std::move(v); }
    void SetPriority(QString v) { priority_ = std::move(v); }

    QString GetUserName() const { return user_; }
    QString GetRuleFile() const { return ruleFile_; }
    QString GetTrainingSet() const { return trainingSet_; }
    QString GetState() const { return state_; }
    QString GetProcessType() const { return processType_; }
    QString GetProblem() const { return problem_; }
    QString GetReportFile() const { return reportFile_; }
    QString GetPriority() const { return priority_; }

    // The learner's process id once it was created, 0 before.
    void SetProcessId(qint64 pid) { pid_ = pid; }
    qint64 GetProcessId() const { return pid_; }

    // Terminates the learner if it was created and marks the run "KILLED". Non-zero on
    // success (a run whose learner was never created counts as killed). Called with the
    // application's process mutex held.
    int Kill();

private:
    QString user_;
    QString ruleFile_;
    QString trainingSet_;
    QString state_;
    QString processType_;
    QString problem_;
    QString reportFile_;
    QString priority_;
    qint64 pid_ = 0;
};
