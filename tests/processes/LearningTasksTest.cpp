#include "processes/LearningTasks.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using LearningTasks::Task;

struct Move {
    int page;
    bool next;
    Task task;
    int expected;
};

TEST(WizardNavigation, LearningPagesSkipTheClassPageUnlessUnderstanding)
{
    const Move moves[] = {
        {1, true, Task::None, 2},
        {1, false, Task::None, 1},
        {2, true, Task::Understanding, 3},
        {2, true, Task::Classification, 4},
        {2, true, Task::CorrectGlobalAnalysis, 4},
        {2, false, Task::Classification, 1},
        {3, true, Task::Understanding, 4},
        {3, false, Task::Understanding, 2},
        {4, false, Task::Understanding, 3},
        {4, false, Task::Classification, 2},
        {4, false, Task::CorrectGlobalAnalysis, 2},
        {4, true, Task::Classification, 5},
        {7, true, Task::Classification, 8},
        {8, false, Task::Classification, 7},
        {9, true, Task::Classification, 10},
        {9, false, Task::Understanding, 8},
    };
    for (const Move& m : moves)
        EXPECT_EQ(LearningTasks::NextLearningPage(m.page, m.next, m.task), m.expected)
            << "page " << m.page << (m.next ? " next" : " back");
}

TEST(WizardNavigation, RecognitionPagesSkipTheClassPageUnlessUnderstanding)
{
    const Move moves[] = {
        {1, true, Task::None, 2},
        {1, false, Task::None, 1},
        {2, true, Task::Understanding, 3},
        {2, true, Task::Classification, 4},
        {2, true, Task::CorrectGlobalAnalysis, 4},
        {3, true, Task::Understanding, 4},
        {3, false, Task::Understanding, 2},
        {4, false, Task::Understanding, 3},
        {4, false, Task::CorrectGlobalAnalysis, 2},
        {5, true, Task::Classification, 6},
        {6, true, Task::Classification, 7},
        {7, false, Task::Classification, 6},
    };
    for (const Move& m : moves)
        EXPECT_EQ(LearningTasks::NextRecognitionPage(m.page, m.next, m.task), m.expected)
            << "page " << m.page << (m.next ? " next" : " back");
}

TEST(WizardNavigation, WordsOfTheThreeTasks)
{
    for (Task task : {Task::Classification, Task::Understanding, Task::CorrectGlobalAnalysis})
        EXPECT_EQ(LearningTasks::TaskOfProcessType(LearningTasks::ProcessTypeOf(task)), task);
    EXPECT_EQ(LearningTasks::ProcessTypeOf(Task::CorrectGlobalAnalysis), "CorrectGlobalAnalysis Problem");
    EXPECT_EQ(LearningTasks::TaskWordOf(Task::CorrectGlobalAnalysis), "Correct Global Analysis");
    EXPECT_EQ(LearningTasks::PrepareWordOf(Task::CorrectGlobalAnalysis, true), "CorrectGlobalAnalysis");
    EXPECT_EQ(LearningTasks::PrepareWordOf(Task::CorrectGlobalAnalysis, false), "Correct Global Analysis");
    EXPECT_EQ(LearningTasks::TaskOfProcessType("Classification"), Task::None);
}

class WizardDefaults : public TestEnvironment::FreshInstall {};

// The task decides the files, whatever words the login or the class happen to contain.
TEST_F(WizardDefaults, FilesFollowTheTaskNotTheLettersOfThePath)
{
    for (const QString& login : {QStringLiteral("anna"), QStringLiteral("underwood"), QStringLiteral("classifier")}) {
        SCOPED_TRACE(login.toStdString());
        const QString rules = Paths::UserRulesDir(login);
        const QStringList chain{"letters", "invoice"};

        const auto classif = LearningTasks::LearningDefaults(Task::Classification, login, chain);
        EXPECT_EQ(classif.folder, rules + "/Classif");
        EXPECT_EQ(classif.trainingSet, rules + "/Classif/ClassifNaxoTrain.dat");
        EXPECT_EQ(classif.baseName, rules + "/Classif/ClassifNaxoTrain");

        const auto under = LearningTasks::LearningDefaults(Task::Understanding, login, chain);
        EXPECT_EQ(under.folder, rules + "/Under/letters/invoice");
        EXPECT_EQ(under.trainingSet, rules + "/Under/letters/invoice/invoiceNaxoTrain.dat");
        EXPECT_EQ(under.baseName, rules + "/Under/letters/invoice/invoiceNaxoTrain");

        const auto layout = LearningTasks::LearningDefaults(Task::CorrectGlobalAnalysis, login, chain);
        EXPECT_EQ(layout.trainingSet, rules + "/Layout/CorrectGlobalTrain.dat");
        EXPECT_EQ(layout.baseName, rules + "/Layout/CorrectGlobalTrain");

        const auto test = LearningTasks::RecognitionDefaults(Task::Understanding, login, {"classified"});
        EXPECT_EQ(test.folder, rules + "/Under/classified");
        EXPECT_EQ(test.testFile, rules + "/Under/classified/classifiedNaxoTest.dat");
        EXPECT_EQ(test.ruleFile, rules + "/Under/classified/classifiedNaxoTrain.rul");
        EXPECT_EQ(test.reportFile, rules + "/Under/classified/classifiedNaxoTest.out");

        const auto classifTest = LearningTasks::RecognitionDefaults(Task::Classification, login, {});
        EXPECT_EQ(classifTest.testFile, Paths::ClassificationTestFile(login));
        EXPECT_EQ(classifTest.ruleFile, rules + "/Classif/ClassifNaxoTrain.rul");
        EXPECT_EQ(classifTest.reportFile, rules + "/Classif/ClassifNaxoTest.out");

        const auto layoutTest = LearningTasks::RecognitionDefaults(Task::CorrectGlobalAnalysis, login, {});
        EXPECT_EQ(layoutTest.testFile, Paths::CorrectGlobalTestFile(login));
        EXPECT_EQ(layoutTest.ruleFile, rules + "/Layout/CorrectGlobalTrain.rul");
        // The learning wizard's rule file of each task is the recognition wizard's default.
        for (const Task task : {Task::Classification, Task::Understanding, Task::CorrectGlobalAnalysis})
            EXPECT_EQ(LearningTasks::RecognitionDefaults(task, login, chain).ruleFile,
                      LearningTasks::LearningDefaults(task, login, chain).baseName + ".rul");
        EXPECT_EQ(layoutTest.reportFile, Paths::CorrectGlobalTestReport(login));
    }
}

TEST_F(WizardDefaults, AClassWhoseFolderCannotBeNamedHasNoFiles)
{
    EXPECT_TRUE(LearningTasks::LearningDefaults(Task::Understanding, "anna", {}).trainingSet.isEmpty());
    EXPECT_TRUE(LearningTasks::LearningDefaults(Task::Understanding, "anna", {".."}).folder.isEmpty());
    EXPECT_TRUE(LearningTasks::RecognitionDefaults(Task::None, "anna", {}).testFile.isEmpty());
}

TEST_F(WizardDefaults, ABrowsedTrainingFileKeepsTheTaskFolderInTheBaseName)
{
    EXPECT_EQ(LearningTasks::BaseNameOf("/r/Classif", "/elsewhere/Mine.v2.dat"), "/r/Classif/Mine.v2");
}

TEST(WizardDefaultsSpelling, OnePathOneSpelling)
{
    EXPECT_EQ(LearningTasks::OneSpelling("/a/b/../c//d.dat"), "/a/c/d.dat");
    EXPECT_EQ(LearningTasks::OneSpelling("/a/./c/d.dat"), LearningTasks::OneSpelling("/a/c/d.dat"));
}

}  // namespace
