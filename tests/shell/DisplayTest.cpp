// What a user sees on the screen: the pixels the main window shows after document changes,
// the toolbar as the login leaves it, the scroll range of pages of every size, Save Layout
// of a page image opened on its own, and each user's own recent files.
#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/TiffView.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "store/DocumentRecords.h"
#include "tests/common/TestDatabase.h"
#include "tests/shell/ScriptedStartup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Colours as shown, without their alpha.
const QRgb kGround = 0x808080;
const QRgb kBlack = 0x000000;
const QRgb kWhite = 0xFFFFFF;

class Display : public TestEnvironment::TestDatabase {
protected:
    void TearDown() override
    {
        m_app.reset();
        TestDatabase::TearDown();
    }

    bool Start(const QString& login, const QStringList& arguments = {})
    {
        m_app.reset();
        for (const char* user : {"root", "user1"}) EXPECT_TRUE(QDir().mkpath(Paths::UserDocDir(user)));
        m_app = std::make_unique<CVeltraApp>();
        m_app->SetStartupHooks(ScriptedStartup(login));
        m_app->SetExitWaitLimit(2000);
        if (!m_app->InitInstance(arguments)) return false;
        DocumentDialogs dialogs;
        dialogs.openOwn = [this](const QString& login) -> std::optional<ChosenDocument> {
            return ChosenDocument{m_document, login, m_pages, false};
        };
        dialogs.createModify = [this](const QString& login) -> std::optional<ChosenDocument> {
            return ChosenDocument{m_document, login, m_pages, true};
        };
        Doc().SetDocumentDialogs(dialogs);
        return true;
    }

    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandTable& Commands() { return Frame().Commands(); }
    CTiffView* View() { return qobject_cast<CTiffView*>(Frame().centralWidget()); }

    // A one-bit page of one colour (0 black, 1 white).
    QString MakePage(const QString& name, int width, int height, int colour)
    {
        QImage image(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(colour);
        const QString path = driveRoot() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A stored document of user1 whose pages are the given files, with no layouts.
    void StoreDocument(const QString& name, const QStringList& pages)
    {
        CDocumentoSet(db()).AddDocument("user1", name, static_cast<int>(pages.size()));
        for (int i = 0; i < pages.size(); ++i) {
            CPaginaSet(db()).AddPage("user1", name, pages[i], i + 1);
            CImmaginePaginaSet(db()).AddImage(pages[i], 0, 0, 0, QString(), pages[i]);
        }
        m_document = name;
        m_pages = pages;
    }

    // What the window system was last given to show of the main window, once every pending
    // repaint (and every view that was replaced) has been dealt with.
    QImage Shown()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        return Frame().screen()->grabWindow(Frame().winId()).toImage();
    }

    // The colour shown at the middle of the page's first 40 by 40 view pixels (or of the
    // view's corner when there is no page).
    QRgb ShownOnPage()
    {
        const QImage shown = Shown();
        CTiffView* view = View();
        EXPECT_NE(view, nullptr);
        if (!view) return 0;
        const QSize page = view->GetScaledPageSize();
        const QPoint inView(std::min(20, std::max(1, page.width() / 2)), std::min(20, std::max(1, page.height() / 2)));
        const QPoint at = view->viewport()->mapTo(&Frame(), inView - view->GetScrollPosition());
        return shown.pixel(at) & 0xFFFFFF;
    }

    ScopedScriptedPrompt m_prompt;
    std::unique_ptr<CVeltraApp> m_app;
    QString m_document;
    QStringList m_pages;
};

TEST_F(Display, TheViewShowsThePageOfTheDocumentAfterEveryChange)
{
    // Two pages of one size: the second page's bits may well land where the first one's were.
    StoreDocument("duo", {MakePage("black.png", 400, 300, 0), MakePage("white.png", 400, 300, 1)});
    ASSERT_TRUE(Start("user1"));
    EXPECT_EQ(ShownOnPage(), kGround);

    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_EQ(ShownOnPage(), kBlack);
    EXPECT_TRUE(Commands().Run(Cmd::NextPage));
    EXPECT_EQ(Frame().PaneText(Pane::Page), "Page:2/2");
    EXPECT_EQ(ShownOnPage(), kWhite);
    EXPECT_TRUE(Commands().Run(Cmd::PreviousPage));
    EXPECT_EQ(ShownOnPage(), kBlack);
    EXPECT_TRUE(Commands().Run(Cmd::LastPage));
    EXPECT_EQ(ShownOnPage(), kWhite);
    EXPECT_TRUE(Commands().Run(Cmd::FirstPage));
    EXPECT_EQ(ShownOnPage(), kBlack);

    // A layout over the page: Layout shows it on white, Background over the page again.
    auto layout = std::make_unique<CLayout>();
    layout->SetImageWidth(400);
    layout->SetImageLength(300);
    Doc().Page().SetLayout(std::move(layout));
    Doc().SetViewMode(ViewMode::LayoutOverImage);
    EXPECT_EQ(ShownOnPage(), kBlack);
    EXPECT_TRUE(Commands().Run(Cmd::ViewLayout));
    EXPECT_EQ(ShownOnPage(), kWhite);
    EXPECT_TRUE(Commands().Run(Cmd::ViewBackground));
    EXPECT_EQ(ShownOnPage(), kBlack);

    // Close leaves the grey ground only.
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Veltra++");
    EXPECT_EQ(ShownOnPage(), kGround);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();

    // Create & Modify Document that opens the document when done shows its first page.
    EXPECT_TRUE(Commands().Run(Cmd::CreateModifyDocument));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(ShownOnPage(), kBlack);
}

TEST_F(Display, AnotherPageOfTheSameSizeIsShownAfterAnOpenOnTheSameView)
{
    const QString black = MakePage("black.png", 400, 300, 0);
    const QString white = MakePage("white.png", 400, 300, 1);
    ASSERT_TRUE(Start("user1", {black}));
    EXPECT_EQ(ShownOnPage(), kBlack);
    ASSERT_TRUE(Doc().OnOpenDocument(white));
    EXPECT_EQ(ShownOnPage(), kWhite);
    // A page shown after a Close gets its scroll extents back.
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(ShownOnPage(), kGround);
    EXPECT_EQ(View()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(View()->verticalScrollBar()->maximum(), 0);
    ASSERT_TRUE(Doc().OnOpenDocument(black));
    EXPECT_EQ(ShownOnPage(), kBlack);
    EXPECT_FALSE(View()->GetScrollSizes().isEmpty());
}

TEST_F(Display, SaveLayoutOfAPageImageOnItsOwnSaysWhereLayoutsGoAndIsNotAskedAboutAgain)
{
    ASSERT_TRUE(Start("user1", {MakePage("single.png", 400, 300, 1)}));
    auto layout = std::make_unique<CLayout>();
    layout->SetUserName("user1");
    layout->SetPageNumber(1);
    layout->SetImageWidth(400);
    layout->SetImageLength(300);
    Doc().Page().SetLayout(std::move(layout));
    Doc().SetLayoutModified(1);
    Commands().Update();
    ASSERT_TRUE(Commands().Action(Cmd::SaveLayout)->isEnabled());

    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    ASSERT_EQ(m_prompt.shown().size(), 1u);
    EXPECT_EQ(m_prompt.shown()[0].icon, PromptIcon::Information);
    const QString text = m_prompt.texts()[0];
    EXPECT_TRUE(text.contains("A layout is saved with a page of a document")) << text.toStdString();
    EXPECT_TRUE(text.contains("Create & Modify Document")) << text.toStdString();
    EXPECT_EQ(Db::Scalar(db(), "SELECT COUNT(*) FROM \"Blocco\"", {}).toInt(), 0);

    // Close and Exit ask nothing about a layout that has nowhere to go.
    m_prompt.Clear();
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().SetLayoutModified(1);
    EXPECT_TRUE(m_app->OnAppExit());
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
}

TEST_F(Display, TheAdministratorsToolbarButtonsAreEnabledRightAfterTheLogin)
{
    auto buttonEnabled = [this](int id) {
        auto* bar = Frame().findChild<QToolBar*>(CMainFrame::kIdToolBar);
        EXPECT_NE(bar, nullptr);
        QWidget* button = bar ? bar->widgetForAction(Commands().Action(id)) : nullptr;
        EXPECT_NE(button, nullptr);
        return button && button->isEnabled();
    };
    ASSERT_TRUE(Start("root"));
    for (int id : {Cmd::UserAdd, Cmd::UserDelete, Cmd::UserModify}) EXPECT_TRUE(buttonEnabled(id)) << id;
    ASSERT_TRUE(Start("user1"));
    for (int id : {Cmd::UserAdd, Cmd::UserDelete, Cmd::UserModify}) EXPECT_FALSE(buttonEnabled(id)) << id;
}

TEST_F(Display, ToolbarButtonsHaveIconsAndTheCommandsNameAsTooltip)
{
    ASSERT_TRUE(Start("root"));
    auto* bar = Frame().findChild<QToolBar*>(CMainFrame::kIdToolBar);
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->objectName() == QString::number(Cmd::ContextHelp)) continue;
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        EXPECT_FALSE(action->icon().pixmap(QSize(18, 17)).isNull()) << action->text().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->text().toStdString();
    }
    EXPECT_GT(buttons, 25);
    EXPECT_EQ(Commands().Action(Cmd::SaveLayout)->toolTip(), "Save Layout");
    EXPECT_EQ(Commands().Action(Cmd::CreateModifyDocument)->toolTip(), "Create & Modify Document");
    EXPECT_EQ(Commands().Action(Cmd::UserModify)->toolTip(), "Modify User");
}

// The scroll bars take in the whole page at every zoom level, and a wheel notch moves it.
void ExpectWholePageScrollable(CTiffView& view, const std::string& what)
{
    const QSize page = view.GetScaledPageSize();
    const QScrollBar* h = view.horizontalScrollBar();
    const QScrollBar* v = view.verticalScrollBar();
    EXPECT_GE(h->maximum() + view.viewport()->width(), page.width()) << what << " level " << view.GetZoomLevel();
    EXPECT_GE(v->maximum() + view.viewport()->height(), page.height()) << what << " level " << view.GetZoomLevel();
    EXPECT_GE(v->singleStep(), 20) << what;
}

TEST_F(Display, PagesLargerThanTheNominalPageScrollAtEveryZoom)
{
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"a0.png", 4600, 6800}, {"spread.png", 3328, 2300}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Start("user1", {MakePage(c.name, c.width, c.height, 1)}));
        CTiffView* view = View();
        ASSERT_NE(view, nullptr);
        Shown();
        // The nominal mapping holds: the page reaches beyond the zoomed size by its own size.
        const QSize zoomed = view->GetZoomedSize();
        EXPECT_NEAR(view->GetScaledPageSize().width(), zoomed.width() * Doc().Page().PageWidth() / 2300.0, 1) << c.name;
        EXPECT_NEAR(view->GetScaledPageSize().height(), zoomed.height() * Doc().Page().PageHeight() / 3400.0, 1)
            << c.name;
        ExpectWholePageScrollable(*view, c.name);
        while (view->OnZoomOut()) ExpectWholePageScrollable(*view, c.name);
        while (view->OnZoomIn()) ExpectWholePageScrollable(*view, c.name);
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << c.name;
    }
}

TEST_F(Display, APageThatFitsTheNominalPageKeepsItsScrollExtents)
{
    ASSERT_TRUE(Start("user1", {MakePage("small.png", 400, 300, 1)}));
    CTiffView* view = View();
    ASSERT_NE(view, nullptr);
    view->OnInitialUpdate();
    const QSize zoomed = view->GetZoomedSize();
    EXPECT_EQ(view->GetScrollSizes(), QSize(zoomed.width() + 100, zoomed.height()));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, zoomed.width() + 100 - view->viewport()->width()));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, zoomed.height() - view->viewport()->height()));
}

TEST_F(Display, EachUserHasTheirOwnRecentFiles)
{
    const QString rootsPage = MakePage("roots.png", 100, 100, 1);
    const QString usersPage = MakePage("users.png", 100, 100, 1);
    ASSERT_TRUE(Start("root", {rootsPage}));
    EXPECT_EQ(Frame().RecentFiles(), QStringList{QFileInfo(rootsPage).absoluteFilePath()});

    ASSERT_TRUE(Start("user1"));
    EXPECT_TRUE(Frame().RecentFiles().isEmpty());
    ASSERT_TRUE(Doc().OnOpenDocument(usersPage));
    EXPECT_EQ(Frame().RecentFiles(), QStringList{QFileInfo(usersPage).absoluteFilePath()});

    ASSERT_TRUE(Start("root"));
    EXPECT_EQ(Frame().RecentFiles(), QStringList{QFileInfo(rootsPage).absoluteFilePath()});
    // The menu shows the same list.
    QAction* first = Frame().findChild<QAction*>(QString::number(Cmd::RecentFileFirst));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().endsWith(QDir::toNativeSeparators(QFileInfo(rootsPage).absoluteFilePath())));
    EXPECT_FALSE(Frame().findChild<QAction*>(QString::number(Cmd::RecentFileFirst + 1))->isVisible());
}

}  // namespace
