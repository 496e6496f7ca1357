// Entry point of the workbench.
#include "classifier/dialogs/TreeReportDlg.h"
#include "platform/Errors.h"
#include "platform/dialogs/CaptionWidth.h"
#include "platform/dialogs/QtPromptService.h"
#include "shell/VeltraApp.h"

#include <QApplication>
#include <exception>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KOLPA"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltra++"));
    // Closing the last window is not the end: the main window's close asks first.
    app.setQuitOnLastWindowClosed(false);
    CaptionWidthFilter captions;
    app.installEventFilter(&captions);
    QtPromptService prompts;
    SetPromptService(&prompts);
    InstallTreeReportDialog();
    int rc = 0;
    // An error no command caught still ends the program after its message, with a status
    // that says it failed.
    try {
        CVeltraApp veltra;
        rc = veltra.InitInstance(app.arguments().mid(1)) ? app.exec() : veltra.StartupExitStatus();
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        rc = 1;
    } catch (const std::exception& error) {
        ShowMessage(QString::fromLocal8Bit(error.what()), PromptIcon::Stop);
        rc = 1;
    }
    SetPromptService(nullptr);
    return rc;
}
