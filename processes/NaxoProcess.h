// One run of the external learner: what it learns from, where its results go, the start of
// the learner as a background process and the worker thread that waits for it and hands the
// ended run to the application, which records it and drops it from the running runs.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QThread>
#include <memory>

class QTemporaryDir;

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

    // The learner's process id while it runs or waits to be reaped, 0 otherwise.
    qint64 GetProcessId() const { return pid_; }

    // 1 when the learner's executable and its start file are there; else 0 with the
    // message naming the missing one (at most one message).
    int CheckLearnerFiles(Problems& problems) const;

    // Writes the start file naming the training set and starts the worker thread at the
    // run's priority. 1 when the worker was started; else 0 with the messages to show, and
    // nothing started. The caller holds the application's process mutex from before this
    // call until the run is listed, so the run cannot end before it is listed.
    int Start(Problems& problems);

    // The worker: starts the learner, waits for it, and reports the run's end through the
    // application, which deletes a listed run. Answers 0.
    static int Run(CNaxoProcess* process);

    // Kills the learner's process group while the learner runs and marks the run "KILLED";
    // a run whose learner is not created yet only gets the mark, and its worker then never
    // creates it. A run whose learner has already ended is left as it ended. Non-zero on
    // success. Called with the application's process mutex held.
    int Kill();

    // A file the learner writes beside the training set: its name without its extension,
    // then the extension given (".rul" the rules, ".out" the report).
    static QString LearnerFileOf(const QString& trainingSet, const QString& extension);
    // The status file of a training set: its path with the last three characters replaced
    // by "psm".
    static QString StatusFileOf(const QString& trainingSet);
    // The one line of the start file, line end included.
    static QByteArray StartFileLine(const QString& trainingSet);
    // The worker thread's priority for a priority word ("low", "normal", "high", exact);
    // false for any other word.
    static bool ThreadPriorityOf(const QString& word, QThread::Priority& priority);

private:
    enum class Phase {
        Prepared,  // the worker has not created the learner yet
        Running,   // the learner runs, or has ended and is not reaped yet
        Ended      // the learner has ended (or was never created)
    };

    QString user_;
    QString ruleFile_;
    QString trainingSet_;
    QString state_;
    QString processType_;
    QString problem_;
    QString reportFile_;
    QString priority_;
    // Shared with the interface thread; read and written under the application's mutex.
    qint64 pid_ = 0;
    Phase phase_ = Phase::Prepared;
    bool killed_ = false;
    // The run's own folder, the learner's working folder, with the start file that names
    // this run's training set: runs started at once never read each other's.
    std::shared_ptr<QTemporaryDir> runFolder_;
};

// Starts the run and lists it, holding the application's process mutex from before the
// start until the run is listed, so a run that ends at once is listed before its end is
// recorded. On 1 the list owns the run and `run` is empty; on 0 it stays the caller's, with
// the messages to show in `problems` (shown by the caller after the mutex is released).
int StartAndListRun(std::unique_ptr<CNaxoProcess>& run, Problems& problems);

// The runs of a workbench that was killed: their learners died with it (Spawn), and their
// folders are left with the note of the run. Each gets its row, "INTERRUPTED", and its folder
// goes. Runs of a workbench that still runs are left alone. Answers how many were recorded.
int RecordAbandonedRuns();
