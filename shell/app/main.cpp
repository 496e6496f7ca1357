// Entry point of the workbench.
#include "classifier/dialogs/TreeReportDlg.h"
#include "platform/dialogs/QtPromptService.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KOLPA"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltra++"));
    // Closing the last window is not the end: the main window's close asks first.
    app.setQuitOnLastWindowClosed(false);
    QtPromptService prompts;
    SetPromptService(&prompts);
    InstallTreeReportDialog();
    // Layout loads and saves report to the same window the document's own commands show.
    SetProgressWindowMaker([] {
        auto window = std::make_unique<CProgressWindow>();
        window->show();
        return std::unique_ptr<IProgress>(std::move(window));
    });
    int rc = 0;
    {
        CVeltraApp veltra;
        if (veltra.InitInstance(app.arguments().mid(1))) rc = app.exec();
    }
    SetProgressWindowMaker(nullptr);
    SetPromptService(nullptr);
    return rc;
}
