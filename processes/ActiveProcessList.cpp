#include "processes/ActiveProcessList.h"

#include "processes/LearningTasks.h"
#include "processes/NaxoProcess.h"

#include <algorithm>

CActiveProcessList::~CActiveProcessList()
{
    // The exit kills every run before the list goes, so what is still listed here never
    // got a worker. Killed runs whose worker has not reported are left alone: it may
    // still use them.
    for (CNaxoProcess* p : processes_) delete p;
}

void CActiveProcessList::Add(CNaxoProcess* process)
{
    std::lock_guard lock(mutex_);
    processes_.push_back(process);
}

void CActiveProcessList::Remove(CNaxoProcess* process)
{
    std::lock_guard lock(mutex_);
    for (auto* list : {&processes_, &killed_}) {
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
    std::lock_guard lock(mutex_);
    done_ = 0;
    for (CNaxoProcess* p : processes_) {
        p->Kill();
        killed_.push_back(p);
    }
    processes_.clear();
    done_ = 1;
}

bool CActiveProcessList::IsTrainingSetInUse(const QString& path) const
{
    const QString wanted = LearningTasks::OneSpelling(path);
    std::lock_guard lock(mutex_);
    return std::any_of(processes_.begin(), processes_.end(), [&](const CNaxoProcess* p) {
        return LearningTasks::OneSpelling(p->GetTrainingSet()) == wanted;
    });
}

bool CActiveProcessList::IsRuleFileInUse(const QString& path) const
{
    const QString wanted = LearningTasks::OneSpelling(path);
    std::lock_guard lock(mutex_);
    return std::any_of(processes_.begin(), processes_.end(),
                       [&](const CNaxoProcess* p) { return LearningTasks::OneSpelling(p->GetRuleFile()) == wanted; });
}

int CActiveProcessList::GetCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(processes_.size());
}

bool CActiveProcessList::IsDone() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

std::vector<CNaxoProcess*> CActiveProcessList::Snapshot() const
{
    std::lock_guard lock(mutex_);
    return processes_;
}
