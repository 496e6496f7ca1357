#include "processes/dialogs/LearningWizards.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "processes/NaxoProcess.h"
#include "processes/TrainingFileRewrite.h"
#include "processes/dialogs/RecognitionSummaryDlg.h"
#include "processes/dialogs/SelectUserDlg.h"
#include "processes/dialogs/WizardPages.h"

#include <memory>

using LearningTasks::Task;

UserPage DefaultUserPage(const WizardContext& context)
{
    // One page for the whole wizard run, so it reselects the user chosen before.
    auto page = std::make_shared<CSelectUserDlg>(context.parent);
    page->SetCurrentLogin(context.loggedIn);
    return [page](QString& user) {
        page->SetUserName(user);
        if (page->exec() != QDialog::Accepted) return false;
        user = page->GetUserName();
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
    const auto task = [&] { return LearningTasks::TaskOfProcessType(typePage.GetProcessType()); };
    const auto files = [&] { return LearningTasks::LearningDefaults(task(), user, classPage.m_classChain); };
    // Shows a page; its direction decides where to go, anything but OK ends the wizard.
    const auto show = [&](CWizardPage& shown) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return;
        }
        page = LearningTasks::NextLearningPage(page, shown.m_direction == 1, task());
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
            classPage.m_training = 1;
            show(classPage);
            break;
        case 4:
            trainingPage.m_className = classPage.m_documentClass;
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
            if (task() == Task::Understanding) conceptsPage.SetClassName(classPage.m_documentClass);
            show(conceptsPage);
            break;
        case 9:
            summaryPage.m_user = user;
            summaryPage.m_taskWord = LearningTasks::TaskWordOf(task());
            summaryPage.m_className = task() == Task::Understanding ? classPage.m_documentClass : QString();
            summaryPage.m_processes = context.processes;
            summaryPage.m_trainingSet = trainingPage.m_trainingSet;
            summaryPage.m_backgroundFile = backgroundPage.m_backgroundFile;
            summaryPage.m_reportFile = reportPage.m_file;
            summaryPage.m_ruleFile = rulePage.m_file;
            summaryPage.m_concepts = conceptsPage.Chooser().Concepts();
            if (summaryPage.exec() != QDialog::Accepted) {
                cancelled = true;
                break;
            }
            page = summaryPage.m_back == 1 ? 8 : 10;
            break;
        default: cancelled = true; break;
        }
    }
    if (cancelled) return false;

    const Status rewritten =
        TrainingFileRewrite::RewriteFile(trainingPage.m_trainingSet, backgroundPage.m_backgroundFile,
                                         summaryPage.HeadLines(conceptsPage.GetConceptListLine()));
    if (!ShowIfFailed(rewritten)) return false;

    auto run = std::make_unique<CNaxoProcess>();
    run->SetUserName(user);
    run->SetProcessType(typePage.GetProcessType());
    run->SetProblem(QStringLiteral("LEARNING"));
    run->SetState(QStringLiteral("STILL_ACTIVE"));
    run->SetTrainingSet(trainingPage.m_trainingSet);
    run->SetReportFile(reportPage.m_file);
    run->SetRuleFile(rulePage.m_file);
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
    CRecognitionSummaryDlg summaryPage(context, parent);

    QString user;
    int page = 1;
    bool cancelled = false;
    const auto task = [&] { return LearningTasks::TaskOfProcessType(taskPage.GetTaskType()); };
    const auto show = [&](CWizardPage& shown) {
        if (shown.exec() != QDialog::Accepted) {
            cancelled = true;
            return false;
        }
        page = LearningTasks::NextRecognitionPage(page, shown.m_direction == 1, task());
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
                taskPage.m_files = {};
            }
            taskPage.SetUserName(user);
            show(taskPage);
            break;
        case 3:
            classPage.SetUserName(user);
            classPage.m_training = 0;
            if (show(classPage) && classPage.m_direction == 1)
                taskPage.m_files =
                    LearningTasks::RecognitionDefaults(Task::Understanding, user, classPage.m_classChain);
            break;
        case 4:
            backgroundPage.SetFolder(taskPage.m_files.folder);
            show(backgroundPage);
            break;
        case 5:
            rulePage.SetFolder(taskPage.m_files.folder);
            rulePage.m_file = taskPage.m_files.ruleFile;
            show(rulePage);
            break;
        case 6:
            reportPage.SetFolder(taskPage.m_files.folder);
            reportPage.m_file = taskPage.m_files.reportFile;
            show(reportPage);
            break;
        case 7: {
            RecognitionRequest& request = summaryPage.m_request;
            request.user = user;
            request.taskWord = LearningTasks::TaskWordOf(task());
            request.className = task() == Task::Understanding ? classPage.m_documentClass : QString();
            request.testFile = taskPage.m_files.testFile;
            request.backgroundFile = backgroundPage.m_backgroundFile;
            request.reportFile = reportPage.m_file;
            request.ruleFile = rulePage.m_file;
            summaryPage.m_back = 0;
            if (summaryPage.exec() != QDialog::Accepted || summaryPage.m_back != 1) {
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
