/*
 * Runs the learning and recognition wizards as loops over a page number. Each turn builds the
 * dialog for the current page from choices kept in local variables, runs it modally, stores its
 * results on OK and asks LearningTasks which page comes next, given the direction and the chosen
 * task. Anything but OK on a page ends the loop. Learning then rewrites the training file's head
 * lines and starts a CNaxoProcess, while recognition hands its choices to its summary page. The
 * first page comes from a callback, and DefaultUserPage supplies one built on CSelectUserDlg.
 */
#include "processes/dialogs/LearningWizards.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "processes/NaxoProcess.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/RecognitionSummaryDlg.h"
#include "processes/dialogs/SelectUserDlg.h"
#include "processes/dialogs/WizardPages.h"

#include <functional>
#include <memory>
#include <optional>

namespace {
// A null task counts as not Understanding; otherwise the task is compared by value with
// LearningTask::Understanding().
bool IsUnderstanding(const LearningTask* task)
{
    return task && *task == LearningTask::Understanding();
}
}  // namespace

UserPage DefaultUserPage(const WizardContext& context)
{
    // Captures parent and loggedIn by value so the callback outlives `context`; on Cancel it
    // returns false and leaves `user` untouched.
    return [parent = context.parent, loggedIn = context.loggedIn](QString& user) {
        CSelectUserDlg page(loggedIn, user, parent);
        if (page.exec() != QDialog::Accepted) return false;
        user = page.GetUserName();
        return true;
    };
}

// Returns true only when StartAndListRun reports 1; cancelling any page or a failed rewrite of the
// training file returns false before a run is built.
bool RunLearningWizard(const WizardContext& context, const UserPage& userPage)
{
    QWidget* parent = context.parent;
    // The choices of the pages, kept while the user goes back and forth.
    QString user;
    const LearningTask* chosenTask = nullptr;
    // Compared with `user` on page 2, so a task picked for another user is not preselected after
    // going back and changing the user.
    QString typeUser;  // the user the process type was chosen for
    std::optional<ClassLabelName> documentClass;
    QStringList classChain;
    QString trainingSet;
    QString baseName;
    QString backgroundFile;
    QString reportFile;
    QString ruleFile;
    // The concepts, loaded again when the user, the process type or the class changes.
    std::optional<CConceptChooser> concepts;
    QString conceptsUser;
    std::optional<ClassLabelName> conceptsClass;
    const LearningTask* conceptsTask = nullptr;
    QString priority = QStringLiteral("low");
    CLearnParameters parameters;

    int page = 1;
    bool cancelled = false;
    // Recomputed on every call from the current task, user and class chain, so pages 4 to 7 pick
    // up earlier choices changed after going back.
    const auto files = [&] { return LearningTasks::LearningDefaults(chosenTask, user, classChain); };
    // Shows a page and, once it ends with OK, takes its choices; its direction then decides
    // where to go. Anything but OK ends the wizard.
    const auto show = [&](CWizardPage& shown, const std::function<void()>& take) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return;
        }
        take();
        // The direction is passed as a flag, true when it is 1, the same value the user page
        // passes on OK.
        page = LearningTasks::NextLearningPage(page, shown.GetDirection() == 1, chosenTask);
    };

    // Page 9 sets 10 when it finishes, which ends the loop without cancelling.
    while (!cancelled && page < 10) {
        switch (page) {
        case 1:
            if (!userPage(user)) {
                cancelled = true;
                break;
            }
            // The user page has no Back, so it always moves on.
            page = LearningTasks::NextLearningPage(1, true, chosenTask);
            break;
        case 2: {
            if (typeUser != user) chosenTask = nullptr;
            typeUser = user;
            CSelectProcessTypeDlg typePage(context, user, chosenTask, parent);
            show(typePage, [&] { chosenTask = typePage.GetTask(); });
            break;
        }
        case 3: {
            CSpecifyDocumentClassDlg classPage(context, user, 1, documentClass, classChain, parent);
            show(classPage, [&] {
                documentClass = classPage.GetDocumentClass();
                classChain = classPage.GetClassChain();
            });
            break;
        }
        case 4: {
            // Only this page gets the whole defaults; pages 5 to 7 use just their folder.
            CSelectTrainingSetDlg trainingPage(files(), parent);
            show(trainingPage, [&] {
                trainingSet = trainingPage.GetTrainingSet();
                baseName = trainingPage.GetBaseName();
            });
            break;
        }
        case 5: {
            CSelectBackgroundKnowledgeDlg backgroundPage(files().folder, backgroundFile, parent);
            show(backgroundPage, [&] { backgroundFile = backgroundPage.GetBackgroundFile(); });
            break;
        }
        case 6: {
            // The default report name is derived from the base name chosen on page 4, and likewise
            // the rule file on page 7.
            CSelectReportFileDlg reportPage(files().folder, CSelectReportFileDlg::ReportOf(baseName), parent);
            show(reportPage, [&] { reportFile = reportPage.GetFile(); });
            break;
        }
        case 7: {
            CSelectRuleFileDlg rulePage(files().folder, CSelectRuleFileDlg::RuleFileOf(baseName), parent);
            show(rulePage, [&] { ruleFile = rulePage.GetFile(); });
            break;
        }
        case 8: {
            // For Understanding the key follows the document class. For any other task it is
            // conceptsClass itself, so only a change of user or task reloads the concepts.
            const std::optional<ClassLabelName> className = IsUnderstanding(chosenTask) ? documentClass : conceptsClass;
            if (!concepts || conceptsUser != user || conceptsTask != chosenTask || conceptsClass != className) {
                concepts = CConceptsToLearnDlg::ConceptsOf(user, chosenTask, className);
                conceptsUser = user;
                conceptsTask = chosenTask;
                conceptsClass = className;
            }
            CConceptsToLearnDlg conceptsPage(*concepts, parent);
            // Takes the chooser back so the selection survives leaving and re-entering this page.
            show(conceptsPage, [&] { concepts = conceptsPage.Chooser(); });
            break;
        }
        case 9: {
            const LearningChoices choices{user,
                                          chosenTask,
                                          IsUnderstanding(chosenTask) ? documentClass : std::nullopt,
                                          trainingSet,
                                          backgroundFile,
                                          reportFile,
                                          ruleFile,
                                          concepts ? concepts->Concepts() : QStringList()};
            CLearningSummaryDlg summaryPage(choices, context.processes, priority, parameters, parent);
            // Priority and parameters are read before checking the result, so a Back keeps what
            // the user set for the summary's next opening.
            const bool accepted = summaryPage.exec() == QDialog::Accepted;
            priority = summaryPage.GetPriority();
            parameters = summaryPage.Parameters();
            if (!accepted) {
                cancelled = true;
                break;
            }
            // A back value of 1 returns to the concepts page; anything else finishes the wizard.
            page = summaryPage.GetBack() == 1 ? 8 : 10;
            break;
        }
        default: cancelled = true; break;
        }
    }
    if (cancelled) return false;

    // Empty when no concepts were ever loaded, for example when page 8 was skipped.
    const QString conceptListLine = concepts ? concepts->ConceptListLine() : QString();
    const Status rewritten = TrainingFileRewrite::RewriteFile(
        trainingSet, backgroundFile, CLearningSummaryDlg::HeadLines(parameters, conceptListLine,
                                                            chosenTask && *chosenTask == LearningTask::Classification()));
    // Stops with false when the rewrite of the training set failed.
    if (!ShowIfFailed(rewritten)) return false;

    auto run = std::make_unique<CNaxoProcess>();
    run->SetUserName(user);
    run->SetProcessType(chosenTask ? chosenTask->ProcessType() : QString());
    run->SetProblem(QStringLiteral("LEARNING"));
    run->SetState(QStringLiteral("STILL_ACTIVE"));
    run->SetTrainingSet(trainingSet);
    run->SetReportFile(reportFile);
    run->SetRuleFile(ruleFile);
    run->SetPriority(priority);
    Problems problems;
    // Problems are collected and shown whether or not the run started.
    const int started = StartAndListRun(run, problems);
    ShowProblems(problems);
    return started == 1;
}

// Unlike learning, nothing follows the loop: the only way out besides Cancel is through the
// summary page, where OK without Back ends the loop the same way cancelling does.
void RunRecognitionWizard(const WizardContext& context, const UserPage& userPage)
{
    QWidget* parent = context.parent;
    // The choices of the pages, kept while the user goes back and forth.
    QString user;
    const LearningTask* chosenTask = nullptr;
    QString taskUser;  // the user the task type was chosen for
    LearningTasks::RecognitionFiles files;
    std::optional<ClassLabelName> documentClass;
    QStringList classChain;
    QString backgroundFile;
    QString ruleFile;
    QString reportFile;

    int page = 1;
    bool cancelled = false;
    const auto show = [&](CWizardPage& shown, const std::function<void()>& take) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return;
        }
        take();
        page = LearningTasks::NextRecognitionPage(page, shown.GetDirection() == 1, chosenTask);
    };

    while (!cancelled && page < 8) {
        switch (page) {
        case 1:
            if (!userPage(user)) {
                cancelled = true;
                break;
            }
            page = LearningTasks::NextRecognitionPage(1, true, chosenTask);
            break;
        case 2: {
            // A new user invalidates both the task and the files found for it.
            if (taskUser != user) {
                chosenTask = nullptr;
                files = {};
            }
            taskUser = user;
            CSelectTaskTypeDlg taskPage(context, user, chosenTask, files, parent);
            show(taskPage, [&] {
                chosenTask = taskPage.GetTask();
                files = taskPage.GetFiles();
            });
            break;
        }
        case 3: {
            CSpecifyDocumentClassDlg classPage(context, user, 0, documentClass, classChain, parent);
            show(classPage, [&] {
                documentClass = classPage.GetDocumentClass();
                classChain = classPage.GetClassChain();
                // Only when moving forward are the files recomputed from the chosen class chain
                // for an Understanding task; going back keeps the files from the task page.
                if (classPage.GetDirection() == 1)
                    files = LearningTasks::RecognitionDefaults(&LearningTask::Understanding(), user, classChain);
            });
            break;
        }
        case 4: {
            CSelectBackgroundKnowledgeDlg backgroundPage(files.folder, backgroundFile, parent);
            show(backgroundPage, [&] { backgroundFile = backgroundPage.GetBackgroundFile(); });
            break;
        }
        case 5: {
            // The default rule file comes from the files chosen with the task or class, not from
            // any base name.
            CSelectRuleFileDlg rulePage(files.folder, files.ruleFile, parent);
            show(rulePage, [&] { ruleFile = rulePage.GetFile(); });
            break;
        }
        case 6: {
            CSelectReportFileDlg reportPage(files.folder, files.reportFile, parent);
            show(reportPage, [&] { reportFile = reportPage.GetFile(); });
            break;
        }
        case 7: {
            RecognitionRequest request;
            request.user = user;
            request.task = chosenTask;
            // The class is sent only for Understanding, so a class chosen earlier under that task
            // is dropped when the task changes.
            if (IsUnderstanding(chosenTask)) request.className = documentClass;
            request.testFile = files.testFile;
            request.backgroundFile = backgroundFile;
            request.reportFile = reportFile;
            request.ruleFile = ruleFile;
            CRecognitionSummaryDlg summaryPage(context, request, parent);
            if (summaryPage.exec() != QDialog::Accepted || summaryPage.GetBack() != 1) {
                cancelled = true;
                break;
            }
            // Back from the summary always goes straight to the report page, without asking
            // NextRecognitionPage.
            page = 6;
            break;
        }
        default: cancelled = true; break;
        }
    }
}
