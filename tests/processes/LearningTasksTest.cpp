/*
 * Checks the learning-task helpers. They cover the page moves of the learning and recognition
 * wizards, where page 3 (the class page) is entered only for Understanding, the words the process
 * table records for each task, and the default file paths each task gets below the user's rules
 * folder. Navigation cases are tables of moves, each checked in a loop whose message names the
 * page and direction. Path cases repeat for logins containing task-like words, so the checks show
 * that the folder choice comes from the task alone.
 */
#include "processes/LearningTasks.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// One navigation case: from page, forward or back, for task (nullptr where the move does not
// depend on it), and the page expected.
struct Move {
    int page;
    bool next;
    const LearningTask* task;
    int expected;
};

TEST(WizardNavigation, LearningPagesSkipTheClassPageUnlessUnderstanding)
{
    // For example, {2, true, Classification, 4} skips the class page going forward and {4, false,
    // Classification, 2} skips it coming back, while back from page 1 stays on 1.
    const Move moves[] = {
        {1, true, nullptr, 2},
        {1, false, nullptr, 1},
        {2, true, &LearningTask::Understanding(), 3},
        {2, true, &LearningTask::Classification(), 4},
        {2, true, &LearningTask::CorrectGlobalAnalysis(), 4},
        {2, false, &LearningTask::Classification(), 1},
        {3, true, &LearningTask::Understanding(), 4},
        {3, false, &LearningTask::Understanding(), 2},
        {4, false, &LearningTask::Understanding(), 3},
        {4, false, &LearningTask::Classification(), 2},
        {4, false, &LearningTask::CorrectGlobalAnalysis(), 2},
        {4, true, &LearningTask::Classification(), 5},
        {7, true, &LearningTask::Classification(), 8},
        {8, false, &LearningTask::Classification(), 7},
        {9, true, &LearningTask::Classification(), 10},
        {9, false, &LearningTask::Understanding(), 8},
    };
    for (const Move& m : moves)
        EXPECT_EQ(LearningTasks::NextLearningPage(m.page, m.next, m.task), m.expected)
            << "page " << m.page << (m.next ? " next" : " back");
}

TEST(WizardNavigation, RecognitionPagesSkipTheClassPageUnlessUnderstanding)
{
    // The same skip of page 3 holds here, and pages 5 to 7 follow one another in both directions.
    const Move moves[] = {
        {1, true, nullptr, 2},
        {1, false, nullptr, 1},
        {2, true, &LearningTask::Understanding(), 3},
        {2, true, &LearningTask::Classification(), 4},
        {2, true, &LearningTask::CorrectGlobalAnalysis(), 4},
        {3, true, &LearningTask::Understanding(), 4},
        {3, false, &LearningTask::Understanding(), 2},
        {4, false, &LearningTask::Understanding(), 3},
        {4, false, &LearningTask::CorrectGlobalAnalysis(), 2},
        {5, true, &LearningTask::Classification(), 6},
        {6, true, &LearningTask::Classification(), 7},
        {7, false, &LearningTask::Classification(), 6},
    };
    for (const Move& m : moves)
        EXPECT_EQ(LearningTasks::NextRecognitionPage(m.page, m.next, m.task), m.expected)
            << "page " << m.page << (m.next ? " next" : " back");
}

// The process table keeps these words: a learning run's type, and a recognition run's (the
// task's name followed by "Problem").
TEST(WizardNavigation, WordsOfTheThreeTasks)
{
    // The table fixes both spellings exactly. Correct Global Analysis drops its spaces in the
    // learning type but keeps them in the recognition type, which only appends "Problem".
    const struct {
        const LearningTask* task;
        const char *name, *learning, *recognition;
    } words[] = {
        {&LearningTask::Classification(), "Classification", "Classification Problem", "ClassificationProblem"},
        {&LearningTask::Understanding(), "Understanding", "Understanding Problem", "UnderstandingProblem"},
        {&LearningTask::CorrectGlobalAnalysis(), "Correct Global Analysis", "CorrectGlobalAnalysis Problem",
         "Correct Global AnalysisProblem"},
    };
    for (const auto& w : words) {
        EXPECT_EQ(w.task->Name(), w.name);
        EXPECT_EQ(w.task->ProcessType(), w.learning);
        EXPECT_EQ(w.task->RecognitionProcessType(), w.recognition);
    }
}

class WizardDefaults : public TestEnvironment::FreshInstall {};

// The task decides the files, whatever words the login or the class happen to contain.
TEST_F(WizardDefaults, FilesFollowTheTaskNotTheLettersOfThePath)
{
    // The logins contain "under" and "classif" so that a folder chosen by matching letters in the
    // path would show up here.
    for (const QString& login : {QStringLiteral("anna"), QStringLiteral("underwood"), QStringLiteral("classifier")}) {
        SCOPED_TRACE(login.toStdString());
        const QString rules = Paths::UserRulesDir(login);
        // Only Understanding uses the chain: one folder per class below Under, with files named
        // after the last class, "invoice".
        const QStringList chain{"letters", "invoice"};

        const auto classif = LearningTasks::LearningDefaults(&LearningTask::Classification(), login, chain);
        EXPECT_EQ(classif.folder, rules + "/Classif");
        EXPECT_EQ(classif.trainingSet, rules + "/Classif/ClassifNaxoTrain.dat");
        EXPECT_EQ(classif.baseName, rules + "/Classif/ClassifNaxoTrain");

        const auto under = LearningTasks::LearningDefaults(&LearningTask::Understanding(), login, chain);
        EXPECT_EQ(under.folder, rules + "/Under/letters/invoice");
        EXPECT_EQ(under.trainingSet, rules + "/Under/letters/invoice/invoiceNaxoTrain.dat");
        EXPECT_EQ(under.baseName, rules + "/Under/letters/invoice/invoiceNaxoTrain");

        // Correct Global Analysis ignores the chain and always uses Layout/CorrectGlobalTrain.
        const auto layout = LearningTasks::LearningDefaults(&LearningTask::CorrectGlobalAnalysis(), login, chain);
        EXPECT_EQ(layout.trainingSet, rules + "/Layout/CorrectGlobalTrain.dat");
        EXPECT_EQ(layout.baseName, rules + "/Layout/CorrectGlobalTrain");

        // A one-class chain {"classified"} gives Under/classified, with test, rule and report
        // files named after that class.
        const auto test = LearningTasks::RecognitionDefaults(&LearningTask::Understanding(), login, {"classified"});
        EXPECT_EQ(test.folder, rules + "/Under/classified");
        EXPECT_EQ(test.testFile, rules + "/Under/classified/classifiedNaxoTest.dat");
        EXPECT_EQ(test.ruleFile, rules + "/Under/classified/classifiedNaxoTrain.rul");
        EXPECT_EQ(test.reportFile, rules + "/Under/classified/classifiedNaxoTest.out");

        const auto classifTest = LearningTasks::RecognitionDefaults(&LearningTask::Classification(), login, {});
        EXPECT_EQ(classifTest.testFile, Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, login));
        EXPECT_EQ(classifTest.ruleFile, rules + "/Classif/ClassifNaxoTrain.rul");
        EXPECT_EQ(classifTest.reportFile, rules + "/Classif/ClassifNaxoTest.out");

        const auto layoutTest = LearningTasks::RecognitionDefaults(&LearningTask::CorrectGlobalAnalysis(), login, {});
        EXPECT_EQ(layoutTest.testFile,
                  Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Test, login));
        EXPECT_EQ(layoutTest.ruleFile, rules + "/Layout/CorrectGlobalTrain.rul");
        // The learning wizard's rule file of each task is the recognition wizard's default.
        for (const LearningTask* task : LearningTask::All())
            EXPECT_EQ(LearningTasks::RecognitionDefaults(task, login, chain).ruleFile,
                      LearningTasks::LearningDefaults(task, login, chain).baseName + ".rul");
        // The layout task's report file is the one the task-file path helper names, not one built
        // from the rules folder.
        EXPECT_EQ(layoutTest.reportFile,
                  Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::TestReport, login));
    }
}

TEST_F(WizardDefaults, AClassWhoseFolderCannotBeNamedHasNoFiles)
{
    // An empty chain, a chain naming "..", and a null task each give empty paths rather than a
    // folder outside the rules tree.
    EXPECT_TRUE(LearningTasks::LearningDefaults(&LearningTask::Understanding(), "anna", {}).trainingSet.isEmpty());
    EXPECT_TRUE(LearningTasks::LearningDefaults(&LearningTask::Understanding(), "anna", {".."}).folder.isEmpty());
    EXPECT_TRUE(LearningTasks::RecognitionDefaults(nullptr, "anna", {}).testFile.isEmpty());
}

TEST_F(WizardDefaults, ABrowsedTrainingFileKeepsTheTaskFolderInTheBaseName)
{
    // The folder argument is kept, and only the last suffix of the browsed name is cut:
    // "Mine.v2.dat" becomes "Mine.v2" under /r/Classif.
    EXPECT_EQ(LearningTasks::BaseNameOf("/r/Classif", "/elsewhere/Mine.v2.dat"), "/r/Classif/Mine.v2");
}

TEST(WizardDefaultsSpelling, OnePathOneSpelling)
{
    // "b/.." drops out and "//" collapses, giving "/a/c/d.dat". A "." segment drops too, so both
    // spellings compare equal.
    EXPECT_EQ(LearningTasks::OneSpelling("/a/b/../c//d.dat"), "/a/c/d.dat");
    EXPECT_EQ(LearningTasks::OneSpelling("/a/./c/d.dat"), LearningTasks::OneSpelling("/a/c/d.dat"));
}

}  // namespace
