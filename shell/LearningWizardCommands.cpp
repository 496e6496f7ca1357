// Start Learning Process and Start Recognition Process: the wizards get the program's
// running learner runs, the document's Open Document dialog for the prepare-process dialog's
// Include, and the worker with its progress window for the recognition runs and the writing
// of training and test files.
#include "processes/dialogs/LearningWizards.h"
#include "shell/MainFrame.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"

namespace {

WizardContext ContextOf(CVeltraApp& app)
{
    WizardContext context;
    context.parent = app.GetMainFrame();
    context.loggedIn = app.GetLogin();
    context.processes = &app.ActiveProcesses();
    CVeltraManager* document = app.GetDocument();
    context.chooseDocument = [document](const QString& login,
                                        const std::optional<ClassLabelName>& documentClass) -> std::optional<QString> {
        if (!document) return std::nullopt;
        const DocumentDialogs& dialogs = document->GetDocumentDialogs();
        const std::optional<ChosenDocument> chosen = documentClass && dialogs.openOfClass
                                                         ? dialogs.openOfClass(login, *documentClass)
                                                     : dialogs.openOwn ? dialogs.openOwn(login)
                                                                       : std::nullopt;
        if (!chosen) return std::nullopt;
        return chosen->name;
    };
    const LongWorkRunner longWork = ShellLongWork();
    context.runLong = longWork.run;
    context.onInterfaceThread = longWork.ask;
    return context;
}

}  // namespace

void CVeltraApp::OnStartLearningProcess()
{
    if (!m_administrator) return;
    const WizardContext context = ContextOf(*this);
    if (RunLearningWizard(context, DefaultUserPage(context)) && m_mainFrame)
        m_mainFrame->ShowStatusMessage(QStringLiteral("Start Learning Process: the learner runs in the background; "
                                                      "Display Processes shows it and its end."));
}

void CVeltraApp::OnStartRecognitionProcess()
{
    if (!m_administrator) return;
    const WizardContext context = ContextOf(*this);
    RunRecognitionWizard(context, DefaultUserPage(context));
}
