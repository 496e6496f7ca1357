/*
 * Builds the main window around one document and keeps it in step with the document's state. The
 * command table, filled by the document, the program and the help commands, supplies every action
 * that the menus and the toolbar show, and UpdateCommands re-evaluates their rules and then
 * refreshes the status panes and the title. The central widget is a page view made by a
 * replaceable factory for the document's view mode; it is swapped whenever the mode changes,
 * carrying zoom and scroll over between page views. An application-wide event filter refreshes the
 * lock-key panes and turns What's This clicks into help topics. A per-login list of recent files
 * is kept in the settings and shown in the File menu.
 */
#include "shell/MainFrame.h"

#include "layout/model/Layout.h"
#include "platform/Settings.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/Commands.h"
#include "shell/HelpBook.h"
#include "shell/HelpWindow.h"
#include "shell/LockKeyState.h"
#include "shell/PageViews.h"
#include "shell/ProgressWindow.h"
#include "shell/StartupDialogs.h"
#include "shell/TiffView.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <algorithm>

namespace {

// Count of recent-file entries in the File menu, and of settings keys (numbered 1 to 4) kept for
// each login.
constexpr int kRecentFileCount = 4;

// Function-local static shared by every frame, so SetViewFactory can replace it before any frame
// exists; views made after a replacement come from the new factory.
CMainFrame::ViewFactory& Factory()
{
    static CMainFrame::ViewFactory factory = [](ViewMode mode, CVeltraManager& document) -> QWidget* {
        return CreatePageView(mode, document);
    };
    return factory;
}

// One toolbar command's icon sources, tried in the order that ToolIcon gives them.
struct ToolIconSource {
    int id;
    const char* themeName;  // freedesktop icon name of the desktop theme, or nullptr
    int standard;           // QStyle::StandardPixmap, or -1
    const char* ownIcon;    // SVG in the program's resources, or nullptr
};

// The desktop theme's icon where one says what the command does, else the style's, else
// the program's own drawing.
const ToolIconSource kToolIcons[] = {
    {Cmd::FileOpen, "document-open", QStyle::SP_DialogOpenButton, nullptr},
    {Cmd::FileSave, "document-save", QStyle::SP_DialogSaveButton, nullptr},
    {Cmd::SaveLayout, nullptr, -1, "save-layout"},
    {Cmd::CreateModifyDocument, nullptr, -1, "create-modify-document"},
    {Cmd::GenerateXml, nullptr, -1, "generate-xml"},
    {Cmd::EvaluateSkew, nullptr, -1, "evaluate-skew"},
    {Cmd::ImportLayout, nullptr, -1, "import-layout"},
    {Cmd::ExportLayout, nullptr, -1, "export-layout"},
    {Cmd::Rotate, "object-rotate-right", -1, "rotate"},
    {Cmd::ImageInfo, nullptr, -1, "image-info"},
    {Cmd::AnalyzeLayout, nullptr, -1, "analyze-layout"},
    {Cmd::LayoutInfo, nullptr, -1, "layout-info"},
    {Cmd::BlockClassifierUpdate, nullptr, -1, "update-classifier"},
    {Cmd::Ocr, nullptr, -1, "ocr"},
    {Cmd::ZoomIn, "zoom-in", -1, "zoom-in"},
    {Cmd::ZoomOut, "zoom-out", -1, "zoom-out"},
    {Cmd::BlocksLearningBatch, nullptr, -1, "blocks-learning-batch"},
    {Cmd::BlocksLearningIncremental, nullptr, -1, "blocks-learning-incremental"},
    {Cmd::BlocksLearningErrorCorrection, nullptr, -1, "blocks-learning-error-correction"},
    {Cmd::Classify, nullptr, -1, "classify"},
    {Cmd::Understand, nullptr, -1, "understand"},
    {Cmd::UserAdd, nullptr, -1, "user-add"},
    {Cmd::UserDelete, nullptr, -1, "user-delete"},
    {Cmd::UserModify, nullptr, -1, "user-modify"},
    {Cmd::FirstPage, "go-first", QStyle::SP_MediaSkipBackward, nullptr},
    {Cmd::PreviousPage, "go-previous", QStyle::SP_ArrowLeft, nullptr},
    {Cmd::NextPage, "go-next", QStyle::SP_ArrowRight, nullptr},
    {Cmd::LastPage, "go-last", QStyle::SP_MediaSkipForward, nullptr},
    {Cmd::AppAbout, "help-about", QStyle::SP_MessageBoxInformation, nullptr},
    {Cmd::ContextHelp, "help-contextual", QStyle::SP_TitleBarContextHelpButton, nullptr},
};

// Returns a null icon for an id missing from the table. For Rotate the theme's
// "object-rotate-right" is asked for, with the resource ":/icons/rotate.svg" as fallback since it
// has no style pixmap; for FileOpen the style's open-dialog pixmap is the fallback and no SVG is
// loaded.
QIcon ToolIcon(int id, QStyle* style)
{
    for (const ToolIconSource& source : kToolIcons) {
        if (source.id != id) continue;
        QIcon ownIcon;
        // The path resolves only once the "icons" resource is registered, which the constructor
        // does before the toolbar is built.
        if (source.ownIcon) ownIcon = QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(source.ownIcon)));
        const QIcon fallback =
            source.standard >= 0 ? style->standardIcon(static_cast<QStyle::StandardPixmap>(source.standard)) : ownIcon;
        return source.themeName ? QIcon::fromTheme(QLatin1String(source.themeName), fallback) : fallback;
    }
    return {};
}

// The toolbar's tooltip: the command's name, as the menu says it where that is clear on
// its own.
QString ToolTipName(int id, const QString& menuText)
{
    // These commands get a fixed name rather than their menu text.
    switch (id) {
    case Cmd::FileOpen: return QStringLiteral("Open Document");
    case Cmd::FileSave: return QStringLiteral("Save Image");
    case Cmd::BlocksLearningBatch: return QStringLiteral("Blocks Learning: Batch");
    case Cmd::BlocksLearningIncremental: return QStringLiteral("Blocks Learning: Incremental");
    case Cmd::BlocksLearningErrorCorrection: return QStringLiteral("Blocks Learning: Error Correction");
    case Cmd::UserAdd: return QStringLiteral("Add User");
    case Cmd::UserDelete: return QStringLiteral("Delete User");
    case Cmd::UserModify: return QStringLiteral("Modify User");
    case Cmd::AppAbout: return QStringLiteral("About Veltra++");
    default: break;
    }
    // Strips mnemonic marks but keeps a literal "&&" as one "&". For example, "Save && &Close..."
    // becomes "Save \x01 &Close...", then "Save \x01 Close...", then "Save & Close...", and after
    // the chop "Save & Close".
    QString name = menuText;
    name.replace(QLatin1String("&&"), QLatin1String("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (name.endsWith(QLatin1String("..."))) name.chop(3);
    // Only the first character is raised; the rest keeps the menu's case.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

}  // namespace

// Replaces the process-wide factory; it takes effect at the next ReplaceView of any frame, not on
// views already shown.
void CMainFrame::SetViewFactory(ViewFactory factory)
{
    Factory() = std::move(factory);
}

// Order matters here: commands must exist before the menus and toolbar fetch their actions, and
// the status panes must exist before ReplaceView, whose UpdateCommands reaches UpdatePanes, which
// uses the panes without checking for null.
CMainFrame::CMainFrame(CVeltraApp& app, CVeltraManager& document)
    : m_app(app),
      m_document(document),
      m_commands(new CCommandTable(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    // Registers the compiled "icons" resource so that the ":/icons/" paths used by the window icon
    // and the toolbar resolve.
    Q_INIT_RESOURCE(icons);
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    document.RegisterCommands(*m_commands);
    AddProgramCommands(*m_commands, app, document);
    AddHelpCommands();
    // Asked on each use, so view commands reach whichever view is central at that moment; the
    // result is null when that view does not implement IViewCommands.
    m_commands->SetViewProvider([this] { return dynamic_cast<IViewCommands*>(centralWidget()); });
    // After every command run, the keyboard focus is pulled back to this window when the command's
    // own windows left it nowhere.
    connect(m_commands, &CCommandTable::CommandRan, this, &CMainFrame::TakeBackKeyboard);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    ReplaceView(document.GetViewMode());
    // Cleared again in the destructor, so the document never holds a pointer to a destroyed frame.
    document.SetWindow(this);

    connect(&document, &CVeltraManager::Changed, this, [this] {
        UpdateCommands();
        // What the view draws follows the document's state: it paints again (its scaled
        // page stays, a repaint is cheap).
        if (auto* page = qobject_cast<CTiffView*>(centralWidget())) page->viewport()->update();
    });
    connect(&document, &CVeltraManager::ViewModeChanged, this, &CMainFrame::ReplaceView);
    // The view draws in its viewport: that is what must paint again, from the page as it is now.
    connect(&document, &CVeltraManager::ViewsNeedUpdate, this, [this] {
        if (auto* page = qobject_cast<CTiffView*>(centralWidget()))
            page->OnUpdate();
        else if (centralWidget())
            centralWidget()->update();
    });
    // Each opened file goes to the top of the recent list and, once someone is logged in, into the
    // settings.
    connect(&document, &CVeltraManager::FileOpened, this, &CMainFrame::AddRecentFile);
    connect(&app, &CVeltraApp::SessionChanged, this, &CMainFrame::OnSessionChanged);
    // Created after the status bar, so the first read can fill the lock panes at once.
    m_lockKeys = CreatePlatformLockKeyState();
    UpdateLockPanes();
    // Installed on the application rather than this window, so it sees key events of every widget
    // and the application's activation changes.
    qApp->installEventFilter(this);
    UpdateCommands();
}

// The filter is removed first, so no event reaches a half-destroyed frame.
CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    m_document.SetWindow(nullptr);
}

void CMainFrame::AddHelpCommands()
{
    using S = CCommandTable::Spec;
    // Help commands live in the same table as the others, so menus and toolbar find them by id.
    m_commands->Add(S(Cmd::HelpTopics, QStringLiteral("&Help Topics"), {}, QStringLiteral("List help topics"),
                      [this] { HelpWindow().ShowContents(); }));
    m_commands->Add(S(Cmd::Help, QStringLiteral("&Help"), QKeySequence(Qt::Key_F1),
                      QStringLiteral("Help on the view you are working in"),
                      [this] { ShowHelp(CHelpBook::TopicForViewMode(m_document.GetViewMode())); }));
    m_commands->Add(S(Cmd::ContextHelp, QStringLiteral("&What's This?"), QKeySequence(Qt::SHIFT | Qt::Key_F1),
                      QStringLiteral("Help on the next window, button or menu you click"),
                      [] { QWhatsThis::enterWhatsThisMode(); }));
    m_commands->Add(S(Cmd::DefaultHelp, QStringLiteral("Help &Contents"), {},
                      QStringLiteral("The opening page of the help"),
                      [this] { ShowHelp(CHelpBook::ContentsTopic()); }));
    // Reached by their keys wherever the focus is in this window.
    for (int id : {Cmd::Help, Cmd::ContextHelp}) addAction(m_commands->Action(id));
}

// Created on first use and parented to the frame, so it lives as long as the window and keeps its
// state between topics.
CHelpWindow& CMainFrame::HelpWindow()
{
    if (!m_help) m_help = new CHelpWindow(this);
    return *m_help;
}

void CMainFrame::ShowHelp(const QString& topic)
{
    HelpWindow().ShowTopic(topic);
}

// Returns "menus.html#" followed by the lowercased title of the top menu holding the action at any
// depth; "&File" gives "menus.html#file", and an entry of User Administration gives
// "menus.html#management". Returns an empty string for an action found in no menu.
QString CMainFrame::MenuTopic(QAction* action) const
{
    // The section of the help's menu page is the top menu's title.
    const std::function<bool(QMenu*)> holds = [&](QMenu* menu) {
        // Recursive through submenus, which is why the lambda is held in a std::function that can
        // name itself.
        for (QAction* entry : menu->actions())
            if (entry == action || (entry->menu() && holds(entry->menu()))) return true;
        return false;
    };
    for (QAction* top : menuBar()->actions()) {
        // Matching the top action itself covers a click on the menu's own title.
        if (top->menu() && (top == action || holds(top->menu()))) {
            QString title = top->text();
            title.remove(QLatin1Char('&'));
            return QStringLiteral("menus.html#") + title.toLower();
        }
    }
    return {};
}

// Walks up from the clicked widget to this frame and returns the topic of the first known part
// met; anything unmatched, including the frame itself, falls back to the contents page.
QString CMainFrame::HelpTopicAt(QWidget* widget, const QPoint& pos) const
{
    QWidget* view = centralWidget();
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (w == view) return CHelpBook::TopicForViewMode(m_document.GetViewMode());
        if (w == statusBar()) return QStringLiteral("views.html#status");
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // No action under the point gives the general menu page.
            const QString topic = bar->actionAt(pos) ? MenuTopic(bar->actionAt(pos)) : QString();
            return topic.isEmpty() ? QStringLiteral("menus.html") : topic;
        }
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction()) {
            QAction* action = button->defaultAction();
            const int id = action->data().toInt();
            if (id == Cmd::ContextHelp) return QStringLiteral("index.html#using");
            // The four page-navigation buttons share one topic instead of a menu's.
            if (id == Cmd::FirstPage || id == Cmd::PreviousPage || id == Cmd::NextPage || id == Cmd::LastPage)
                return QStringLiteral("documents.html#pages");
            // Toolbar buttons whose action also sits in a menu share that menu's section.
            const QString topic = MenuTopic(action);
            if (!topic.isEmpty()) return topic;
            // The layout view's own toolbar.
            return CHelpBook::TopicForViewMode(m_document.GetViewMode());
        }
    }
    return CHelpBook::ContentsTopic();
}

// Replaces the lock-key query and repaints the three panes at once, without waiting for a key
// event.
void CMainFrame::SetLockKeyState(std::unique_ptr<ILockKeyState> state)
{
    m_lockKeys = std::move(state);
    UpdateLockPanes();
}

// Reads all three locks on each call; panes not yet created are skipped, and a missing query reads
// as unknown.
void CMainFrame::UpdateLockPanes()
{
    const std::pair<int, LockKey> panes[] = {{Pane::CapsLock, LockKey::CapsLock},
                                             {Pane::NumLock, LockKey::NumLock},
                                             {Pane::ScrollLock, LockKey::ScrollLock}};
    // An "on" pane shows the text kept in its "indicator" property at creation.
    for (const auto& [id, key] : panes) {
        QLabel* label = m_panes.value(id);
        if (!label) continue;
        const std::optional<bool> on = m_lockKeys ? m_lockKeys->IsOn(key) : std::nullopt;
        // Unknown reads as off: an empty pane, never a guess.
        label->setText(on.value_or(false) ? label->property("indicator").toString() : QString());
    }
}

// Every event of the application passes here; only the lock refresh and What's This are handled,
// and the rest go on unchanged.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationStateChange:
        // A lock may also change while another program has the keyboard: read again on
        // coming back.
        UpdateLockPanes();
        break;
    // Only widgets of this window and only in What's This mode are taken over; accepting
    // QueryWhatsThis makes Qt treat every widget as having help, so the cursor offers it anywhere.
    case QEvent::QueryWhatsThis:
    case QEvent::WhatsThis: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || !QWhatsThis::inWhatsThisMode()) break;
        // The help window replaces Qt's bubble; the mode is left before the help opens so the next
        // click acts normally.
        if (event->type() == QEvent::WhatsThis) {
            const QString topic = HelpTopicAt(widget, static_cast<QHelpEvent*>(event)->pos());
            QWhatsThis::leaveWhatsThisMode();
            ShowHelp(topic);
        }
        event->accept();
        // Returning true stops the widget from handling the event itself.
        return true;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// A menu whose entries, clicked after "?", open the help on them like any other part of the
// window instead of running.
class CContextHelpMenu : public QMenu {
public:
    // The callback receives the clicked entry and picks its help topic.
    CContextHelpMenu(const QString& title, QWidget* parent, std::function<void(QAction*)> help)
        : QMenu(title, parent),
          m_help(std::move(help))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The entry under the release point; outside What's This mode the normal menu handling
        // runs.
        QAction* entry = actionAt(event->position().toPoint());
        // Submenu entries and separators fall through, so submenus still open while the mode is
        // on.
        if (QWhatsThis::inWhatsThisMode() && entry && !entry->menu() && !entry->isSeparator()) {
            QWhatsThis::leaveWhatsThisMode();
            // Every open menu closes, as after a choice.
            for (QWidget* w = this; qobject_cast<QMenu*>(w); w = w->parentWidget()) w->hide();
            m_help(entry);
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }

private:
    std::function<void(QAction*)> m_help;
};

}  // namespace

// A null parent makes a top menu parented to the frame; otherwise a submenu of the parent. An id
// of 0 adds a separator, and the ids' entries come before anything the caller adds afterwards.
QMenu* CMainFrame::AddMenu(QMenu* parent, const QString& title, std::initializer_list<int> ids)
{
    auto* menu = new CContextHelpMenu(title, parent ? static_cast<QWidget*>(parent) : this, [this](QAction* entry) {
        const QString topic = MenuTopic(entry);
        ShowHelp(topic.isEmpty() ? QStringLiteral("menus.html") : topic);
    });
    // A greyed entry's reason is its tool tip.
    menu->setToolTipsVisible(true);
    if (parent)
        parent->addMenu(menu);
    else
        menuBar()->addMenu(menu);
    for (int id : ids) {
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(m_commands->Action(id));
    }
    // Rules are evaluated again just before a menu shows.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    // Connected after UpdateCommands, and Qt calls slots in connection order, so the hint reads
    // greyed reasons from rules that are already up to date.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { HintAdministratorCommands(*menu); });
    return menu;
}

// A non-administrator looking at a menu with any administrator-only entry sees only the general
// hint; otherwise the status bar shows the first non-empty greyed reason, and nothing when there
// is none.
void CMainFrame::HintAdministratorCommands(const QMenu& menu)
{
    const QList<QAction*> entries = menu.actions();
    const bool reserved = !m_app.IsAdministrator() && std::any_of(entries.begin(), entries.end(), [this](const QAction* entry) {
        return m_commands->IsAdministratorOnly(entry->data().toInt());
    });
    // Greyed entries give no reason of their own.
    if (reserved) {
        ShowStatusMessage(AdministratorCommandsHint());
        return;
    }
    for (const QAction* entry : entries) {
        // Separators and submenu entries carry no command id and are skipped.
        if (!entry->data().isValid()) continue;
        if (const QString reason = m_commands->GreyedReason(entry->data().toInt()); !reason.isEmpty()) {
            ShowStatusMessage(reason);
            return;
        }
    }
}

// Shared wording for the hint about administrator-only commands.
QString CMainFrame::AdministratorCommandsHint()
{
    return QStringLiteral("The greyed learning, rule and user commands are for administrators (Help, Learning and "
                          "recognition).");
}

// Builds every menu; the entries added directly after AddMenu land below that menu's submenus,
// since AddMenu adds its own ids first.
void CMainFrame::CreateMenus()
{
    m_fileMenu = AddMenu(nullptr, QStringLiteral("&File"),
                         {Cmd::FileOpen, Cmd::FileClose, Cmd::FileSave, Cmd::FileSaveAs, 0, Cmd::SaveLayout,
                          Cmd::CreateModifyDocument, 0, Cmd::ImportLayout, Cmd::ExportLayout, Cmd::ImportRules,
                          Cmd::ExportRules, 0});
    // Placed after the trailing separator of the File list.
    AddMenu(m_fileMenu, QStringLiteral("Ac&quisition"), {Cmd::Acquire, Cmd::SelectSource, Cmd::AcquisitionSetup});
    // Hidden while the recent list is empty.
    m_recentSeparator = m_fileMenu->addSeparator();
    // The four recent entries are created once and reused; RebuildRecentFileMenu sets their text
    // and visibility. Each captures its index, not a path, so it opens whatever file holds that
    // slot when clicked.
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_fileMenu->addAction(QString());
        action->setObjectName(QString::number(Cmd::RecentFileFirst + i));
        connect(action, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
        m_recentActions.append(action);
    }
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_commands->Action(Cmd::AppExit));
    // Hides the still-empty entries before the menu is first shown.
    RebuildRecentFileMenu();

    QMenu* view = AddMenu(nullptr, QStringLiteral("&View"), {Cmd::ViewImage, Cmd::ViewLayout, Cmd::ViewBackground, 0});
    AddMenu(view, QStringLiteral("&Zoom"), {Cmd::ZoomIn, Cmd::ZoomOut});
    // Added directly so these entries follow the Zoom submenu instead of preceding it.
    for (int id : {0, int(Cmd::ViewSections), int(Cmd::ViewColumns), int(Cmd::HideColumnsSections), 0,
                   int(Cmd::ShowLabel), 0, int(Cmd::ImageInfo), int(Cmd::LayoutInfo), int(Cmd::ViewRuleDescription),
                   int(Cmd::ViewDocumentDescription)}) {
        if (id == 0)
            view->addSeparator();
        else
            view->addAction(m_commands->Action(id));
    }
    AddMenu(nullptr, QStringLiteral("&Operate"),
            {Cmd::EvaluateSkew, Cmd::Rotate, Cmd::AnalyzeLayout, Cmd::BlockClassifierUpdate, 0, Cmd::Classify,
             Cmd::Understand, Cmd::CorrectGlobalAnalysis, 0, Cmd::Ocr, Cmd::GenerateXml});
    AddMenu(nullptr, QStringLiteral("&Parameters"), {Cmd::SetUpOcr, Cmd::SetUpTraining, Cmd::SetUpXml});
    // Created empty so the Blocks Learning submenu comes first in it.
    QMenu* learning = AddMenu(nullptr, QStringLiteral("&Learning"), {});
    AddMenu(learning, QStringLiteral("&Blocks Learning"),
            {Cmd::BlocksLearningBatch, Cmd::BlocksLearningIncremental, Cmd::BlocksLearningErrorCorrection,
             Cmd::BlocksLearningTest});
    learning->addSeparator();
    for (int id : {Cmd::StartLearningProcess, Cmd::DisplayProcesses, Cmd::StartRecognitionProcess})
        learning->addAction(m_commands->Action(id));
    QMenu* management = AddMenu(nullptr, QStringLiteral("&Management"), {});
    AddMenu(management, QStringLiteral("&User Administration"), {Cmd::UserAdd, Cmd::UserDelete, Cmd::UserModify});
    AddMenu(nullptr, QStringLiteral("&Help"), {Cmd::HelpTopics, 0, Cmd::AppAbout});

    // A top menu's Alt+letter that is also a command's key makes the key ambiguous, and then
    // neither works: the command keeps its key (OCR's Alt+O, Show Label's Alt+H, ...), and
    // that menu opens with F10 or the mouse.
    const QList<QAction*> commands = m_commands->findChildren<QAction*>();
    // Example: "&Operate" forms Alt+O; when any command action owned by the table has that
    // shortcut, the title becomes "Operate". Titles without '&', or ending with it, are left
    // alone.
    for (QAction* top : menuBar()->actions()) {
        const QString title = top->text();
        const qsizetype mark = title.indexOf(QLatin1Char('&'));
        if (mark < 0 || mark + 1 >= title.size()) continue;
        const QKeySequence mnemonic(QStringLiteral("Alt+") + title.at(mark + 1).toUpper());
        for (QAction* command : commands) {
            if (!command->shortcuts().contains(mnemonic)) continue;
            top->setText(QString(title).remove(mark, 1));
            break;
        }
    }
}

// Toolbar order follows the ids, with 0 as a separator; Context Help is always placed last.
void CMainFrame::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    // A fixed object name, so the toolbar can be found by name.
    bar->setObjectName(QLatin1String(kIdToolBar));
    bar->setIconSize(QSize(18, 17));
    const int ids[] = {Cmd::FileOpen,
                       Cmd::FileSave,
                       0,
                       Cmd::SaveLayout,
                       Cmd::CreateModifyDocument,
                       Cmd::GenerateXml,
                       Cmd::EvaluateSkew,
                       Cmd::ImportLayout,
                       0,
                       Cmd::ExportLayout,
                       0,
                       Cmd::Rotate,
                       Cmd::ImageInfo,
                       Cmd::AnalyzeLayout,
                       Cmd::LayoutInfo,
                       Cmd::BlockClassifierUpdate,
                       Cmd::Ocr,
                       Cmd::ZoomIn,
                       Cmd::ZoomOut,
                       Cmd::BlocksLearningBatch,
                       Cmd::BlocksLearningIncremental,
                       Cmd::BlocksLearningErrorCorrection,
                       Cmd::Classify,
                       Cmd::Understand,
                       Cmd::UserAdd,
                       Cmd::UserDelete,
                       Cmd::UserModify,
                       0,
                       Cmd::FirstPage,
                       0,
                       Cmd::PreviousPage,
                       Cmd::NextPage,
                       Cmd::LastPage,
                       Cmd::AppAbout};
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = m_commands->Action(id);
        // A command that already has an icon keeps it; only missing icons are filled from the
        // table.
        if (action->icon().isNull()) action->setIcon(ToolIcon(id, style()));
        // Overwrites any tool tip set earlier with the standalone name.
        action->setToolTip(ToolTipName(id, action->text()));
        bar->addAction(action);
    }
    QAction* help = m_commands->Action(Cmd::ContextHelp);
    // Unlike the other buttons, its icon is always replaced.
    help->setIcon(ToolIcon(Cmd::ContextHelp, style()));
    help->setToolTip(QStringLiteral("Context Help"));
    bar->addAction(help);
}

// The five value panes come first, then the three lock panes; all are keyed by id in m_panes for
// later lookup.
void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    const std::pair<int, const char*> panes[] = {{Pane::Document, "Document:Single Page"},
                                                 {Pane::Page, "Page: 1/1  "},
                                                 {Pane::Level, "Level:Basic Blocks"},
                                                 {Pane::BlockType, "Block Type:Horiz.Line "},
                                                 {Pane::DocClass, "Doc.class:Unknown"}};
    for (const auto& [id, text] : panes) {
        auto* label = new QLabel(QString::fromLatin1(text), bar);
        label->setObjectName(QString::number(id));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The first texts give the panes their widths; a greyed pane shows its name alone,
        // in the form it has when it shows a value, since a made-up value reads as real.
        label->setMinimumWidth(label->sizeHint().width() + (id == Pane::DocClass ? 60 : 0));
        const QString initial = QString::fromLatin1(text);
        // Keeps the text up to and including the first ':' as the pane's name: "Page: 1/1  " gives
        // "Page:", and "Doc.class:Unknown" gives "Doc.class:", which then becomes "DocClass:", the
        // prefix UpdatePanes writes.
        label->setProperty("initial", initial.left(initial.indexOf(QLatin1Char(':')) + 1).replace(
                                          QStringLiteral("Doc.class:"), QStringLiteral("DocClass:")));
        label->setText(label->property("initial").toString());
        bar->addPermanentWidget(label);
        m_panes.insert(id, label);
    }
    // Each lock-key pane keeps the width of its text and shows it only while the lock is on.
    for (const auto& [id, text] :
         {std::pair<int, const char*>{Pane::CapsLock, "CAP"}, std::pair<int, const char*>{Pane::NumLock, "NUM"},
          std::pair<int, const char*>{Pane::ScrollLock, "SCRL"}}) {
        auto* label = new QLabel(QString::fromLatin1(text), bar);
        label->setObjectName(QString::number(id));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // The label keeps its text in a property, so it can be cleared now and restored whenever
        // the lock is on.
        label->setProperty("indicator", label->text());
        // Fixed to the text's width, so turning a lock on or off does not shift the other panes.
        label->setFixedWidth(label->sizeHint().width());
        label->clear();
        bar->addPermanentWidget(label);
        m_panes.insert(id, label);
    }
}

void CMainFrame::ReplaceView(ViewMode mode)
{
    // The outgoing view may still be running the command that changed the mode: it goes
    // once control is back in the event loop.
    QWidget* old = takeCentralWidget();
    // The new view is made before the old one is torn down, so the old view's zoom and scroll can
    // still be read.
    QWidget* view = Factory()(mode, m_document);
    setCentralWidget(view);
    // Moving between two page views keeps the zoomed size, zoom level and scroll; the first page
    // view, or one replacing another kind of view, starts with its initial update.
    if (auto* page = qobject_cast<CTiffView*>(view)) {
        if (auto* previous = qobject_cast<CTiffView*>(old)) {
            const QPoint scroll = previous->GetScrollPosition();
            page->RestoreZoomAndScroll(previous->GetZoomedSize(), previous->GetZoomLevel(), scroll.x(), scroll.y());
        } else {
            page->OnInitialUpdate();
        }
        // Captured per view; the connection ends when that view is deleted.
        connect(page, &CTiffView::PopupRequested, this,
                [this, page](int subMenu, const QPoint& at) { ShowPagePopup(*this, *page, subMenu, at); });
    }
    if (old) {
        // The old page view is told it has left the window before it is hidden and deleted.
        if (auto* previous = qobject_cast<CTiffView*>(old)) previous->LeaveWindow();
        old->hide();
        old->deleteLater();
    }
    UpdateCommands();
}

// Rules first, then panes and title, all from the document's current state; the title is the
// document's title followed by " - Veltra++".
void CMainFrame::UpdateCommands()
{
    m_commands->Update();
    UpdatePanes();
    setWindowTitle(m_document.GetTitle() + QStringLiteral(" - Veltra++"));
}

// Refreshes every value pane except the level and type texts, which the layout view writes through
// SetPaneText while it shows them.
void CMainFrame::UpdatePanes()
{
    // A greyed pane shows its first text: the last document's values would read as the
    // current one's.
    const auto show = [this](int id, bool enabled, const QString& text) {
        // Panes are read without a null check: CreateStatusBar must already have run.
        QLabel* pane = m_panes.value(id);
        pane->setEnabled(enabled);
        if (enabled)
            pane->setText(text);
        else
            pane->setText(pane->property("initial").toString());
    };
    // A page counts as shown when there is an image or a layout.
    const bool page = m_document.Page().IsImageLoaded() || m_document.Page().IsLayoutPresent();
    // Multi Page only when the navigation's IsOpen() returns exactly 1.
    show(Pane::Document, page,
         m_document.Navigation().IsOpen() == 1 ? QStringLiteral("Document:Multi Page")
                                               : QStringLiteral("Document:Single Page"));
    // A lone image is no page of a stored document, but it is the one page on screen:
    // "0/0" would read as nothing shown.
    const int count = m_document.Navigation().GetPageCount();
    // For example, 5 pages at index 2 show "Page:3/5", and no stored pages show "Page:1/1".
    const int number = count > 0 ? m_document.Navigation().GetCurrentPageIndex() + 1 : 1;
    show(Pane::Page, page, QStringLiteral("Page:%1/%2").arg(number).arg(std::max(count, 1)));
    const ViewMode mode = m_document.GetViewMode();
    // The level and type panes are live only while a layout exists and the mode draws it.
    const bool layoutShown =
        m_document.Page().IsLayoutPresent() && (mode == ViewMode::Layout || mode == ViewMode::LayoutOverImage);
    // The layout view writes the level and type it shows; kept while it shows them.
    for (int id : {Pane::Level, Pane::BlockType}) {
        QLabel* pane = m_panes.value(id);
        if (!layoutShown) pane->setText(pane->property("initial").toString());
        pane->setEnabled(layoutShown);
    }
    // A page of a classified document without a layout still belongs to the class.
    const CLayout* layout = m_document.Page().Layout();
    // Taken from the layout when there is one, otherwise from the class that navigation carries.
    const QString documentClass =
        layout ? layout->GetDocumentClass() : ClassLabelName::StoredIfAny(m_document.Navigation().GetCarriedClass());
    QLabel* classPane = m_panes.value(Pane::DocClass);
    // The class text is written even while the pane is greyed; only its enabled state follows the
    // layout.
    classPane->setEnabled(m_document.Page().IsLayoutPresent());
    classPane->setText(QStringLiteral("DocClass:") + documentClass);
}

// Empty for an id with no pane.
QString CMainFrame::PaneText(int paneId) const
{
    QLabel* label = m_panes.value(paneId);
    return label ? label->text() : QString();
}

bool CMainFrame::IsPaneEnabled(int paneId) const
{
    QLabel* label = m_panes.value(paneId);
    return label && label->isEnabled();
}

// Room is the window width minus 24, minus each visible pane's width and spacing, and at least
// 200. For example, a 1000-pixel window with five visible 120-pixel panes and a spacing of 6
// leaves 346 pixels.
void CMainFrame::ShowStatusMessage(const QString& text)
{
    // The panes keep their room: a message longer than the rest is shortened in the middle,
    // so its end (a file's extension, a count) stays in sight, and the whole of it is the
    // status bar's tool tip.
    QStatusBar* bar = statusBar();
    int room = width() - 24;
    for (const QLabel* pane : std::as_const(m_panes))
        if (pane->isVisible()) room -= pane->width() + (bar->layout() ? bar->layout()->spacing() : 0);
    // Both texts are kept so StatusMessage can return the full text while its shortened form is
    // shown.
    m_statusText = text;
    m_statusShown = bar->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(room, 200));
    // The tool tip is set only when the text was actually shortened, and cleared otherwise.
    bar->setToolTip(m_statusShown == text ? QString() : text);
    bar->showMessage(m_statusShown);
}

// Returns the full text while the bar still shows this frame's shortened message; any other
// message the bar holds, or an empty one, is returned as it stands.
QString CMainFrame::StatusMessage() const
{
    const QString shown = statusBar()->currentMessage();
    return shown == m_statusShown ? m_statusText : shown;
}

// Ignores unknown ids.
void CMainFrame::SetPaneText(int paneId, const QString& text)
{
    if (QLabel* label = m_panes.value(paneId)) label->setText(text);
}

// The list is reloaded only when the login really changes; a logout leaves it empty. The commands
// are always re-evaluated.
void CMainFrame::OnSessionChanged()
{
    const QString login = m_app.GetLogin();
    if (login != m_recentLogin) {
        // Files opened before the login (the command line's) join the user's own list.
        const QStringList openedBefore = m_recentLogin.isEmpty() ? m_recentFiles : QStringList();
        m_recentLogin = login;
        m_recentFiles.clear();
        for (int i = 1; i <= kRecentFileCount && !login.isEmpty(); ++i) {
            const QString path = Settings::Text(SettingsKey::RecentFile(login, i));
            if (!path.isEmpty()) m_recentFiles.append(path);
        }
        // Walked from the oldest file, because AddRecentFile prepends; the newest ends on top and
        // is saved under the new login.
        for (auto it = openedBefore.crbegin(); it != openedBefore.crend(); ++it) AddRecentFile(*it);
        RebuildRecentFileMenu();
    }
    // The toolbar shows the administrator's commands as soon as he is logged in, not only
    // once a menu has asked for the rules.
    UpdateCommands();
}

// Moves the path to the front without duplicates and keeps at most four. For example, [a,b,c,d]
// with c opened gives [c,a,b,d], and then e gives [e,c,a,b].
void CMainFrame::AddRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
    // Before the login the list is kept for the user who logs in.
    if (!m_recentLogin.isEmpty()) {
        // All four keys are rewritten so the stored order matches the list; slots beyond it are
        // removed.
        for (int i = 0; i < kRecentFileCount; ++i) {
            const QString key = SettingsKey::RecentFile(m_recentLogin, i + 1);
            if (i < m_recentFiles.size())
                Settings::SetValue(key, m_recentFiles[i]);
            else
                Settings::Remove(key);
        }
    }
    RebuildRecentFileMenu();
}

void CMainFrame::RebuildRecentFileMenu()
{
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        const bool used = i < m_recentFiles.size();
        action->setVisible(used);
        // Numbered from 1 as mnemonics, with the platform's path separators.
        if (used) action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recentFiles[i])));
    }
    m_recentSeparator->setVisible(!m_recentFiles.isEmpty());
}

void CMainFrame::OpenRecentFile(int index)
{
    // Does nothing for an empty slot or while a long operation runs.
    if (index >= m_recentFiles.size() || IsLongOperationRunning()) return;
    // Nothing is opened when SaveModified returns false.
    if (!m_document.SaveModified()) return;
    m_document.OnOpenDocument(m_recentFiles[index]);
}

// Returns when a modal dialog or popup is up, or when another window is active. It activates this
// window only when none is, then gives the central view focus when focus is nowhere or in another
// window.
void CMainFrame::TakeBackKeyboard()
{
    // The dialogs and progress windows of a command hand the focus to no one as they close;
    // a window the command opened beside this one keeps it.
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    if (const QWidget* active = QApplication::activeWindow(); !active)
        activateWindow();
    else if (active != this)
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (QWidget* view = centralWidget(); view && (!focus || focus->window() != this))
        view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The window's close is the application's Exit and nothing else.
    if (!IsLongOperationRunning() && m_app.OnAppExit())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are taken, and none during a long operation.
    if (event->mimeData()->hasUrls() && !IsLongOperationRunning()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is considered, and the drop is ignored unless it is a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    activateWindow();
    // The first dropped file is opened, as a file named on the command line would be.
    if (!m_document.SaveModified()) return;
    m_document.OnOpenDocument(urls.first().toLocalFile());
}
