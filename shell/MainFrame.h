// The program's one main window: menus and toolbar from the command table, the status
// panes, the one view of the document's view mode, file drops, and a close that runs
// the application's Exit.
#pragma once

#include "shell/DocumentWindow.h"
#include "shell/ViewMode.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class CCommandTable;
class CHelpWindow;
class CVeltraApp;
class ILockKeyState;
class CVeltraManager;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow, public IDocumentWindow {
    Q_OBJECT
public:
    // The tool bar's object name, which tests find it by.
    static constexpr char kIdToolBar[] = "128";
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
    void ShowStatusMessage(const QString& text) override;
    // What an ordinary user reads when a menu with administrators' commands opens.
    static QString AdministratorCommandsHint();
    void HintAdministratorCommands(const QMenu& menu);
    // The status bar's message, "" when none.
    QString StatusMessage() const;

    // The logged-in user's four recent files, newest first.
    QStringList RecentFiles() const { return m_recentFiles; }
    void AddRecentFile(const QString& path);
    // Who works changed: that user's recent files, and the commands' rules again.
    void OnSessionChanged();

    // Replaces where the CAP, NUM and SCRL panes read the lock keys (tests simulate them).
    void SetLockKeyState(std::unique_ptr<ILockKeyState> state);
    // The help window, made when first asked for; shown at a topic of the help book.
    CHelpWindow& HelpWindow();
    void ShowHelp(const QString& topic);
    // The help topic about a widget of this window (a view, a toolbar button, a menu title,
    // the status bar), at a point in its coordinates.
    QString HelpTopicAt(QWidget* widget, const QPoint& pos) const;

protected:
    // Key events refresh the lock-key panes; in context-help mode a click on a widget of this
    // window opens the help about it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddHelpCommands();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ReplaceView(ViewMode mode);
    void TakeBackKeyboard();
    void UpdatePanes();
    void UpdateLockPanes();
    QString MenuTopic(QAction* action) const;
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
    // The last message as given, and as the status bar shows it (shortened to its room).
    QString m_statusText;
    QString m_statusShown;
    std::unique_ptr<ILockKeyState> m_lockKeys;
    CHelpWindow* m_help = nullptr;
};
