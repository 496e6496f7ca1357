// Entry point of the workbench.
#include "classifier/dialogs/TreeReportDlg.h"
#include "platform/dialogs/CaptionWidth.h"
#include "platform/dialogs/QtPromptService.h"
#include "shell/VeltraApp.h"

#include <QApplication>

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
    {
        CVeltraApp veltra;
        if (veltra.InitInstance(app.arguments().mid(1))) rc = app.exec();
    }
    SetPromptService(nullptr);
    return rc;
}
