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

    void SetUserName(QString v) { m_user = std::move(v); }
    void SetRuleFile(QString v) { m_ruleFile = std::move(v); }
    void SetTrainingSet(QString v) { m_trainingSet = std::move(v); }
    void SetState(QString v) { m_state = std::move(v); }
    void SetProcessType(QString v) { m_processType = std::move(v); }
    void SetProblem(QString v) { m_problem = std::move(v); }
    void SetReportFile(QString v) { m_reportFile = std::move(v); }
    void SetPriority(QString v) { m_priority = std::move(v); }

    QString GetUserName() const { return m_user; }
    QString GetRuleFile() const { return m_ruleFile; }
    QString GetTrainingSet() const { return m_trainingSet; }
    QString GetState() const { return m_state; }
    QString GetProcessType() const { return m_processType; }
    QString GetProblem() const { return m_problem; }
    QString GetReportFile() const { return m_reportFile; }
    QString GetPriority() const { return m_priority; }
    // Why an interrupted run's learner stopped, in its report's words; "" when it did not say.
    QString GetEndCause() const { return m_endCause; }

    // The learner's process id while it runs or waits to be reaped, 0 otherwise.
    qint64 GetProcessId() const { return m_pid; }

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

    QString m_user;
    QString m_ruleFile;
    QString m_trainingSet;
    QString m_state;
    QString m_processType;
    QString m_problem;
    QString m_endCause;
    QString m_reportFile;
    QString m_priority;
    // Shared with the interface thread; read and written under the application's mutex.
    qint64 m_pid = 0;
    Phase m_phase = Phase::Prepared;
    bool m_killed = false;
    // The run's own folder, the learner's working folder, with the start file that names
    // this run's training set: runs started at once never read each other's.
    std::shared_ptr<QTemporaryDir> m_runFolder;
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
