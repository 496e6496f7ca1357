/*
 * Holds the live learner runs under the shared recursive mutex. Add takes ownership of a run.
 * KillAll signals each run and moves it to a killed list, so its worker can still use it. Remove,
 * called when a run ends, deletes the run from whichever list holds it. The in-use checks, the
 * count and the snapshot read only the live list, never the killed one.
 */
#include "processes/ActiveProcessList.h"

#include "processes/LearningTasks.h"
#include "processes/NaxoProcess.h"

#include <algorithm>

CActiveProcessList::~CActiveProcessList()
{
    // The exit kills every run before the list goes, so what is still listed here never
    // got a worker. Killed runs whose worker has not reported are left alone: it may
    // still use them.
    for (CNaxoProcess* p : m_processes) delete p;
}

void CActiveProcessList::Add(CNaxoProcess* process)
{
    std::lock_guard lock(m_mutex);
    m_processes.push_back(process);
}

void CActiveProcessList::Remove(CNaxoProcess* process)
{
    std::lock_guard lock(m_mutex);
    // The live list is searched first; a run found in neither list is not deleted.
    for (auto* list : {&m_processes, &m_killed}) {
        auto it = std::find(list->begin(), list->end(), process);
        if (it != list->end()) {
            list->erase(it);
            delete process;
            return;
        }
    }
}

void CActiveProcessList::KillAll()
{
    std::lock_guard lock(m_mutex);
    m_done = 0;
    for (CNaxoProcess* p : m_processes) {
        p->Kill();
        m_killed.push_back(p);
    }
    m_processes.clear();
    m_done = 1;
}

bool CActiveProcessList::IsTrainingSetInUse(const QString& path) const
{
    // Both the wanted path and each run's file are put in the same spelling, so a relative and an
    // absolute name for one file match.
    const QString wanted = LearningTasks::OneSpelling(path);
    std::lock_guard lock(m_mutex);
    return std::any_of(m_processes.begin(), m_processes.end(), [&](const CNaxoProcess* p) {
        return LearningTasks::OneSpelling(p->GetTrainingSet()) == wanted;
    });
}

bool CActiveProcessList::IsRuleFileInUse(const QString& path) const
{
    const QString wanted = LearningTasks::OneSpelling(path);
    std::lock_guard lock(m_mutex);
    return std::any_of(m_processes.begin(), m_processes.end(),
                       [&](const CNaxoProcess* p) { return LearningTasks::OneSpelling(p->GetRuleFile()) == wanted; });
}

int CActiveProcessList::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_processes.size());
}

bool CActiveProcessList::IsDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

std::vector<CNaxoProcess*> CActiveProcessList::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_processes;
}
