/*
 * Tests CActiveProcessList, which keeps running processes under a recursive mutex owned by the
 * caller. It answers exact-path questions about training sets and rule files in use, and deletes a
 * process when it is removed. TrackedRun counts its destructions in a shared int, so each test can
 * tell which calls freed an object.
 */
#include "processes/ActiveProcessList.h"
#include "processes/NaxoProcess.h"

#include <gtest/gtest.h>

namespace {

// Built as an active process with the given training set and rule file. The destructor increments
// the counter the test passes in.
struct TrackedRun : CNaxoProcess {
    explicit TrackedRun(int* deleted, QString training = {}, QString rules = {}) : deleted_(deleted)
    {
        SetTrainingSet(std::move(training));
        SetRuleFile(std::move(rules));
        SetState("ACTIVE");
    }
    ~TrackedRun() override { ++*deleted_; }
    int* deleted_;
};

TEST(ActiveProcessList, AddRemoveAndInUseTests)
{
    std::recursive_mutex mutex;
    CActiveProcessList list(mutex);
    int deleted = 0;
    auto* a = new TrackedRun(&deleted, "/u/Rules/Classif/ClassifNaxoTrain.dat", "/u/a.rul");
    auto* b = new TrackedRun(&deleted, "/u/Rules/Layout/CorrectGlobalTrain.dat", "/u/b.rul");
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.IsTrainingSetInUse("/u/Rules/Classif/ClassifNaxoTrain.dat"), 1);
    // The path match is case-sensitive: a difference in letter case counts as not in use.
    EXPECT_EQ(list.IsTrainingSetInUse("/u/rules/classif/ClassifNaxoTrain.dat"), 0);  // exact
    EXPECT_EQ(list.IsRuleFileInUse("/u/b.rul"), 1);
    EXPECT_EQ(list.IsRuleFileInUse("/u/c.rul"), 0);

    // An object that was never added is neither deleted nor counted by Remove; its owner frees it.
    TrackedRun recognitionRecord(&deleted);  // never listed: left to its owner
    list.Remove(&recognitionRecord);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(list.GetCount(), 2);

    list.Remove(a);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.IsRuleFileInUse("/u/a.rul"), 0);
    list.Remove(b);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ActiveProcessList, KillAllMarksRunsKilledAndTheirLateEndStillFreesThem)
{
    std::recursive_mutex mutex;
    CActiveProcessList list(mutex);
    int deleted = 0;
    auto* a = new TrackedRun(&deleted);
    auto* b = new TrackedRun(&deleted);
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.IsDone(), 0);
    {
        std::lock_guard hold(mutex);  // the exit holds the mutex around KillAll
        // KillAll marks every run KILLED, empties the list and makes IsDone report 1, but deletes
        // nothing.
        list.KillAll();
    }
    EXPECT_EQ(list.IsDone(), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(a->GetState(), "KILLED");
    EXPECT_EQ(b->GetState(), "KILLED");
    EXPECT_EQ(deleted, 0);
    // Each worker still reports its end.
    list.Remove(a);
    list.Remove(b);
    EXPECT_EQ(deleted, 2);
}

}  // namespace
