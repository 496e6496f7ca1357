// Entry point of the workbench.
#include "platform/dialogs/QtPromptService.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KOLPA"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltra++"));
    QtPromptService prompts;
    SetPromptService(&prompts);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltra++"));
    window.showMaximized();
    const int rc = app.exec();
    SetPromptService(nullptr);
    return rc;
}
