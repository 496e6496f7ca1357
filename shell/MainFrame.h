// The program's one main window: menus and toolbar from the command table, the status
// panes, the one view of the document's view mode, file drops, and a close that runs
// the application's Exit.
#pragma once

#include "shell/DocumentWindow.h"
#include "shell/ViewMode.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>

class CCommandTable;
class CVeltraApp;
class CVeltraManager;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow, public IDocumentWindow {
    Q_OBJECT
public:
    // Builds the widget shown for a view mode.
    using ViewFactory = std::function<QWidget*(ViewMode mode, CVeltraManager& document)>;

    CMainFrame(CVeltraApp& app, CVeltraManager& document);
    ~CMainFrame() override;

    CCommandTable& Commands() const { return *m_commands; }
    // Replaces how views are made (views of later steps register here).
    static void SetViewFactory(ViewFactory factory);

    // Re-evaluates every command's rule, the status panes and the title.
    void UpdateCommands();
    QString PaneText(int paneId) const;
    bool IsPaneEnabled(int paneId) const;
    // The status text of the layout view's panes (level and block type).
    void SetPaneText(int paneId, const QString& text) override;
    // IDocumentWindow
    QWidget* DocumentView() const override { return centralWidget(); }
    QWidget* ToolWindowParent() override { return this; }
    void ActivateDocumentWindow() override { activateWindow(); }

    // The logged-in user's four recent files, newest first.
    QStringList RecentFiles() const { return m_recentFiles; }
    void AddRecentFile(const QString& path);
    // Who works changed: that user's recent files, and the commands' rules again.
    void OnSessionChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ReplaceView(ViewMode mode);
    void UpdatePanes();
    void RebuildRecentFileMenu();
    void OpenRecentFile(int index);
    QMenu* AddMenu(QMenu* parent, const QString& title, std::initializer_list<int> ids);

    CVeltraApp& m_app;
    CVeltraManager& m_document;
    CCommandTable* m_commands;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QStringList m_recentFiles;
    // The login whose recent files are listed; empty before the login.
    QString m_recentLogin;
    QHash<int, QLabel*> m_panes;
};
