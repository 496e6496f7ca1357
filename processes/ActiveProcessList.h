// The learner runs that were started and have not ended yet. Every operation takes the
// application's process mutex (recursive), so a caller may hold it across several calls.
#pragma once

#include <QString>
#include <mutex>
#include <vector>

class CNaxoProcess;

class CActiveProcessList {
public:
    explicit CActiveProcessList(std::recursive_mutex& mutex) : m_mutex(mutex) {}
    virtual ~CActiveProcessList();
    CActiveProcessList(const CActiveProcessList&) = delete;
    CActiveProcessList& operator=(const CActiveProcessList&) = delete;

    // Takes ownership of the run.
    void Add(CNaxoProcess* process);
    // Deletes the run when it is listed, or when KillAll dropped it and its worker now
    // reports its end; any other run (a recognition record) is left to its owner.
    void Remove(CNaxoProcess* process);
    // Kills every listed run, oldest first, and empties the list. The dropped runs stay
    // alive for their worker threads, which still report their end.
    void KillAll();

    // Whether a listed run uses the file; paths compare in one spelling (absolute, clean).
    bool IsTrainingSetInUse(const QString& path) const;
    bool IsRuleFileInUse(const QString& path) const;
    int GetCount() const;
    bool IsDone() const;

    // Runs the Active Processes dialog on this list, without an owner window. Defined with
    // the dialogs.
    void ShowActiveProcesses();

    // A copy of the listed runs' pointers, for a display that reads their fields.
    std::vector<CNaxoProcess*> Snapshot() const;
    std::recursive_mutex& Mutex() const { return m_mutex; }

private:
    std::recursive_mutex& m_mutex;
    std::vector<CNaxoProcess*> m_processes;
    std::vector<CNaxoProcess*> m_killed;
    int m_done = 0;
};
