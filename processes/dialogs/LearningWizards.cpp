#include "processes/dialogs/LearningWizards.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "processes/NaxoProcess.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/RecognitionSummaryDlg.h"
#include "processes/dialogs/SelectUserDlg.h"
#include "processes/dialogs/WizardPages.h"

#include <memory>

namespace {
bool IsUnderstanding(const LearningTask* task)
{
    return task && *task == LearningTask::Understanding();
}
QString NameOf(const LearningTask* task)
{
    return task ? task->Name() : QString();
}
}  // namespace

UserPage DefaultUserPage(const WizardContext& context)
{
    return [parent = context.parent, loggedIn = context.loggedIn](QString& user) {
        CSelectUserDlg page(loggedIn, user, parent);
        if (page.exec() != QDialog::Accepted) return false;
        user = page.GetUserName();
        return true;
    };
}

bool RunLearningWizard(const WizardContext& context, const UserPage& userPage)
{
    QWidget* parent = context.parent;
    CSelectProcessTypeDlg typePage(context, parent);
    CSpecifyDocumentClassDlg classPage(context, parent);
    CSelectTrainingSetDlg trainingPage(parent);
    CSelectBackgroundKnowledgeDlg backgroundPage(parent);
    CSelectReportFileDlg reportPage(parent);
    CSelectRuleFileDlg rulePage(parent);
    CConceptsToLearnDlg conceptsPage(parent);
    CLearningSummaryDlg summaryPage(parent);

    QString user;
    int page = 1;
    bool cancelled = false;
    const auto task = [&] { return LearningTask::FromProcessType(typePage.GetProcessType()); };
    const auto files = [&] { return LearningTasks::LearningDefaults(task(), user, classPage.GetClassChain()); };
    // Shows a page; its direction decides where to go, anything but OK ends the wizard.
    const auto show = [&](CWizardPage& shown) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return;
        }
        page = LearningTasks::NextLearningPage(page, shown.GetDirection() == 1, task());
    };

    while (!cancelled && page < 10) {
        switch (page) {
        case 1:
            if (!userPage(user)) {
                cancelled = true;
                break;
            }
            page = LearningTasks::NextLearningPage(1, true, task());
            break;
        case 2:
            if (typePage.GetUserName() != user) typePage.SetProcessType(QString());
            typePage.SetUserName(user);
            show(typePage);
            break;
        case 3:
            classPage.SetUserName(user);
            classPage.SetTraining(1);
            show(classPage);
            break;
        case 4:
            trainingPage.SetDefaults(files());
            show(trainingPage);
            break;
        case 5:
            backgroundPage.SetFolder(files().folder);
            show(backgroundPage);
            break;
        case 6:
            reportPage.SetFolder(files().folder);
            reportPage.SetReportBase(trainingPage.GetBaseName());
            show(reportPage);
            break;
        case 7:
            rulePage.SetFolder(files().folder);
            rulePage.SetRuleBase(trainingPage.GetBaseName());
            rulePage.SetDocumentsFolder(Paths::UserDocDir(user));
            show(rulePage);
            break;
        case 8:
            conceptsPage.SetUserName(user);
            conceptsPage.SetProcessType(typePage.GetProcessType());
            if (IsUnderstanding(task())) conceptsPage.SetClassName(classPage.GetDocumentClass());
            show(conceptsPage);
            break;
        case 9:
            summaryPage.SetChoices({user, NameOf(task()),
                                    IsUnderstanding(task()) ? classPage.GetDocumentClass() : QString(),
                                    trainingPage.GetTrainingSet(), backgroundPage.GetBackgroundFile(),
                                    reportPage.GetFile(), rulePage.GetFile(), conceptsPage.Chooser().Concepts()});
            summaryPage.SetProcesses(context.processes);
            if (summaryPage.exec() != QDialog::Accepted) {
                cancelled = true;
                break;
            }
            page = summaryPage.GetBack() == 1 ? 8 : 10;
            break;
        default: cancelled = true; break;
        }
    }
    if (cancelled) return false;

    const Status rewritten =
        TrainingFileRewrite::RewriteFile(trainingPage.GetTrainingSet(), backgroundPage.GetBackgroundFile(),
                                         summaryPage.HeadLines(conceptsPage.GetConceptListLine()));
    if (!ShowIfFailed(rewritten)) return false;

    auto run = std::make_unique<CNaxoProcess>();
    run->SetUserName(user);
    run->SetProcessType(typePage.GetProcessType());
    run->SetProblem(QStringLiteral("LEARNING"));
    run->SetState(QStringLiteral("STILL_ACTIVE"));
    run->SetTrainingSet(trainingPage.GetTrainingSet());
    run->SetReportFile(reportPage.GetFile());
    run->SetRuleFile(rulePage.GetFile());
    run->SetPriority(summaryPage.GetPriority());
    Problems problems;
    const int started = StartAndListRun(run, problems);
    ShowProblems(problems);
    return started == 1;
}

void RunRecognitionWizard(const WizardContext& context, const UserPage& userPage)
{
    QWidget* parent = context.parent;
    CSelectTaskTypeDlg taskPage(context, parent);
    CSpecifyDocumentClassDlg classPage(context, parent);
    CSelectBackgroundKnowledgeDlg backgroundPage(parent);
    CSelectRuleFileDlg rulePage(parent);
    CSelectReportFileDlg reportPage(parent);

    QString user;
    int page = 1;
    bool cancelled = false;
    const auto task = [&] { return LearningTask::FromProcessType(taskPage.GetTaskType()); };
    const auto show = [&](CWizardPage& shown) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return false;
        }
        page = LearningTasks::NextRecognitionPage(page, shown.GetDirection() == 1, task());
        return true;
    };

    while (!cancelled && page < 8) {
        switch (page) {
        case 1:
            if (!userPage(user)) {
                cancelled = true;
                break;
            }
            page = LearningTasks::NextRecognitionPage(1, true, task());
            break;
        case 2:
            if (taskPage.GetUserName() != user) {
                taskPage.SetTaskType(QString());
                taskPage.SetFiles({});
            }
            taskPage.SetUserName(user);
            show(taskPage);
            break;
        case 3:
            classPage.SetUserName(user);
            classPage.SetTraining(0);
            if (show(classPage) && classPage.GetDirection() == 1)
                taskPage.SetFiles(LearningTasks::RecognitionDefaults(&LearningTask::Understanding(), user,
                                                                     classPage.GetClassChain()));
            break;
        case 4:
            backgroundPage.SetFolder(taskPage.GetFiles().folder);
            show(backgroundPage);
            break;
        case 5:
            rulePage.SetFolder(taskPage.GetFiles().folder);
            rulePage.SetFile(taskPage.GetFiles().ruleFile);
            show(rulePage);
            break;
        case 6:
            reportPage.SetFolder(taskPage.GetFiles().folder);
            reportPage.SetFile(taskPage.GetFiles().reportFile);
            show(reportPage);
            break;
        case 7: {
            RecognitionRequest request;
            request.user = user;
            request.taskWord = NameOf(task());
            request.className = IsUnderstanding(task()) ? classPage.GetDocumentClass() : QString();
            request.testFile = taskPage.GetFiles().testFile;
            request.backgroundFile = backgroundPage.GetBackgroundFile();
            request.reportFile = reportPage.GetFile();
            request.ruleFile = rulePage.GetFile();
            CRecognitionSummaryDlg summaryPage(context, request, parent);
            if (summaryPage.exec() != QDialog::Accepted || summaryPage.GetBack() != 1) {
                cancelled = true;
                break;
            }
            page = 6;
            break;
        }
        default: cancelled = true; break;
        }
    }
}
