#include "shell/MainFrame.h"

#include "platform/Settings.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/Commands.h"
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
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWhatsThis>

namespace {

constexpr int kRecentFileCount = 4;

CMainFrame::ViewFactory& Factory()
{
    static CMainFrame::ViewFactory factory = [](int mode, CVeltraManager& document) -> QWidget* {
        return CreatePageView(mode, document);
    };
    return factory;
}

// A small drawn button face for commands without a standard icon.
QIcon LetterIcon(const QString& letters, const QColor& colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawRoundedRect(1, 1, 22, 22, 4, 4);
    QFont font = p.font();
    font.setPixelSize(letters.size() > 2 ? 8 : 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

QIcon ToolIcon(int id, QStyle* style)
{
    const QColor file(0x35, 0x6a, 0x9c), op(0x3c, 0x8d, 0x5a), learn(0x9c, 0x5b, 0x2e), user(0x7a, 0x4f, 0x9c);
    switch (id) {
    case Cmd::FileOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case Cmd::FileSave: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case Cmd::SaveLayout: return LetterIcon(QStringLiteral("SL"), file);
    case Cmd::CreateModifyDocument: return LetterIcon(QStringLiteral("Doc"), file);
    case Cmd::GenerateXml: return LetterIcon(QStringLiteral("XML"), op);
    case Cmd::EvaluateSkew: return LetterIcon(QStringLiteral("Sk"), op);
    case Cmd::ImportLayout: return LetterIcon(QStringLiteral("Imp"), file);
    case Cmd::ExportLayout: return LetterIcon(QStringLiteral("Exp"), file);
    case Cmd::Rotate: return LetterIcon(QStringLiteral("Rot"), op);
    case Cmd::ImageInfo: return LetterIcon(QStringLiteral("II"), op);
    case Cmd::AnalyzeLayout: return LetterIcon(QStringLiteral("AL"), op);
    case Cmd::LayoutInfo: return LetterIcon(QStringLiteral("LI"), op);
    case Cmd::BlockClassifierUpdate: return LetterIcon(QStringLiteral("UC"), learn);
    case Cmd::Ocr: return LetterIcon(QStringLiteral("OCR"), op);
    case Cmd::ZoomIn: return LetterIcon(QStringLiteral("+"), op);
    case Cmd::ZoomOut: return LetterIcon(QStringLiteral("-"), op);
    case Cmd::BlocksLearningBatch: return LetterIcon(QStringLiteral("1"), learn);
    case Cmd::BlocksLearningIncremental: return LetterIcon(QStringLiteral("2"), learn);
    case Cmd::BlocksLearningErrorCorrection: return LetterIcon(QStringLiteral("3"), learn);
    case Cmd::Classify: return LetterIcon(QStringLiteral("Cl"), op);
    case Cmd::Understand: return LetterIcon(QStringLiteral("Un"), op);
    case Cmd::UserAdd: return LetterIcon(QStringLiteral("U+"), user);
    case Cmd::UserDelete: return LetterIcon(QStringLiteral("U-"), user);
    case Cmd::UserModify: return LetterIcon(QStringLiteral("U*"), user);
    case Cmd::FirstPage: return style->standardIcon(QStyle::SP_MediaSkipBackward);
    case Cmd::PreviousPage: return style->standardIcon(QStyle::SP_ArrowLeft);
    case Cmd::NextPage: return style->standardIcon(QStyle::SP_ArrowRight);
    case Cmd::LastPage: return style->standardIcon(QStyle::SP_MediaSkipForward);
    case Cmd::AppAbout: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default: return {};
    }
}

}  // namespace

void CMainFrame::SetViewFactory(ViewFactory factory)
{
    Factory() = std::move(factory);
}

CMainFrame::CMainFrame(CVeltraApp& app, CVeltraManager& document)
    : m_app(app),
      m_document(document),
      m_commands(new CCommandTable(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    AddProgramCommands(*m_commands, app, document);
    m_commands->SetViewProvider([this] { return dynamic_cast<IViewCommands*>(centralWidget()); });
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = Settings::Text(SettingsKey::RecentFile.arg(i));
        if (!path.isEmpty()) m_recentFiles.append(path);
    }
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    ReplaceView(document.GetViewMode());

    connect(&document, &CVeltraManager::Changed, this, &CMainFrame::UpdateCommands);
    connect(&document, &CVeltraManager::ViewModeChanged, this, &CMainFrame::ReplaceView);
    connect(&document, &CVeltraManager::ViewsNeedUpdate, this, [this] {
        if (centralWidget()) centralWidget()->update();
    });
    connect(&document, &CVeltraManager::FileOpened, this, &CMainFrame::AddRecentFile);
    UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

QMenu* CMainFrame::AddMenu(QMenu* parent, const QString& title, std::initializer_list<int> ids)
{
    QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    for (int id : ids) {
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(m_commands->Action(id));
    }
    // Rules are evaluated again just before a menu shows.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    return menu;
}

void CMainFrame::CreateMenus()
{
    m_fileMenu = AddMenu(nullptr, QStringLiteral("&File"),
                         {Cmd::FileOpen, Cmd::FileClose, Cmd::FileSave, Cmd::FileSaveAs, 0, Cmd::SaveLayout,
                          Cmd::CreateModifyDocument, 0, Cmd::ImportLayout, Cmd::ExportLayout, Cmd::ImportRules,
                          Cmd::ExportRules, 0});
    AddMenu(m_fileMenu, QStringLiteral("Ac&quisition"), {Cmd::Acquire, Cmd::SelectSource, Cmd::AcquisitionSetup});
    m_recentSeparator = m_fileMenu->addSeparator();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_fileMenu->addAction(QString());
        action->setObjectName(QString::number(Cmd::RecentFileFirst + i));
        connect(action, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
        m_recentActions.append(action);
    }
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_commands->Action(Cmd::AppExit));
    RebuildRecentFileMenu();

    QMenu* view = AddMenu(nullptr, QStringLiteral("&View"), {Cmd::ViewImage, Cmd::ViewLayout, Cmd::ViewBackground, 0});
    AddMenu(view, QStringLiteral("&Zoom"), {Cmd::ZoomIn, Cmd::ZoomOut});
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
}

void CMainFrame::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("128"));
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
        if (action->icon().isNull()) action->setIcon(ToolIcon(id, style()));
        if (action->toolTip().isEmpty() || action->toolTip() == action->text()) action->setToolTip(action->statusTip());
        bar->addAction(action);
    }
    QAction* help = QWhatsThis::createAction(this);
    help->setObjectName(QString::number(Cmd::ContextHelp));
    bar->addAction(help);
}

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
        if (id == Pane::DocClass) label->setMinimumWidth(label->sizeHint().width() + 60);
        bar->addPermanentWidget(label);
        m_panes.insert(id, label);
    }
}

void CMainFrame::ReplaceView(int mode)
{
    // The outgoing view may still be running the command that changed the mode: it goes
    // once control is back in the event loop.
    QWidget* old = takeCentralWidget();
    QWidget* view = Factory()(mode, m_document);
    setCentralWidget(view);
    if (auto* page = qobject_cast<CTiffView*>(view)) {
        if (auto* previous = qobject_cast<CTiffView*>(old)) {
            const QPoint scroll = previous->GetScrollPosition();
            page->RestoreZoomAndScroll(previous->GetZoomedSize(), previous->GetZoomLevel(), scroll.x(), scroll.y());
        } else {
            page->OnInitialUpdate();
        }
        connect(page, &CTiffView::PopupRequested, this,
                [this, page](int subMenu, const QPoint& at) { ShowPagePopup(*this, *page, subMenu, at); });
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
    UpdateCommands();
}

void CMainFrame::UpdateCommands()
{
    m_commands->Update();
    UpdatePanes();
    setWindowTitle(m_document.GetTitle() + QStringLiteral(" - Veltra++"));
}

void CMainFrame::UpdatePanes()
{
    const bool page = m_document.IsImageLoaded() || m_document.IsLayoutPresent();
    QLabel* documentPane = m_panes.value(Pane::Document);
    documentPane->setEnabled(page);
    if (page)
        documentPane->setText(m_document.IsStoredDocument() == 1 ? QStringLiteral("Document:Multi Page")
                                                                 : QStringLiteral("Document:Single Page"));
    QLabel* pagePane = m_panes.value(Pane::Page);
    pagePane->setEnabled(page);
    if (page)
        pagePane->setText(
            QStringLiteral("Page:%1/%2").arg(m_document.GetCurrentPageIndex() + 1).arg(m_document.GetPageCount()));
    const int mode = m_document.GetViewMode();
    m_panes.value(Pane::Level)->setEnabled(mode == 3 || mode == 4);
    m_panes.value(Pane::BlockType)->setEnabled(mode == 3 || mode == 4);
    QLabel* classPane = m_panes.value(Pane::DocClass);
    classPane->setEnabled(m_document.IsLayoutPresent());
    if (m_document.IsLayoutPresent()) classPane->setText(QStringLiteral("DocClass:") + m_document.GetDocumentClass());
}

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

void CMainFrame::SetPaneText(int paneId, const QString& text)
{
    if (QLabel* label = m_panes.value(paneId)) label->setText(text);
}

void CMainFrame::AddRecentFile(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount) m_recentFiles.removeLast();
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString key = SettingsKey::RecentFile.arg(i + 1);
        if (i < m_recentFiles.size())
            Settings::SetValue(key, m_recentFiles[i]);
        else
            Settings::Remove(key);
    }
    RebuildRecentFileMenu();
}

void CMainFrame::RebuildRecentFileMenu()
{
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        const bool used = i < m_recentFiles.size();
        action->setVisible(used);
        if (used) action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recentFiles[i])));
    }
    m_recentSeparator->setVisible(!m_recentFiles.isEmpty());
}

void CMainFrame::OpenRecentFile(int index)
{
    if (index >= m_recentFiles.size() || IsLongOperationRunning()) return;
    if (!m_document.SaveModified()) return;
    m_document.OnOpenDocument(m_recentFiles[index]);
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
    if (event->mimeData()->hasUrls() && !IsLongOperationRunning()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    activateWindow();
    // The first dropped file is opened, as a file named on the command line would be.
    if (!m_document.SaveModified()) return;
    m_document.OnOpenDocument(urls.first().toLocalFile());
}
