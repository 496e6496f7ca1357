#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "layout/dialogs/RotateDlg.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/image/PageImage.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/CorrectionSession.h"
#include "shell/LayoutView.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "shell/ViewMapping.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/dialogs/DocumentSelectDlgs.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestDatabase.h"
#include "tests/shell/LongWork.h"
#include "tests/shell/ScriptedStartup.h"
#include "tests/shell/TestPages.h"
#include "tests/shell/TestTypers.h"
#include "tests/shell/ViewEvents.h"
#include "tests/store/ModalScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// A started program over a fresh database, with the users "root" (administrator) and
// "user1", and stored documents built in the test.
class DocumentPages : public TestEnvironment::TestDatabase {
protected:
    void TearDown() override
    {
        m_app.reset();
        TestDatabase::TearDown();
    }

    void Start(const QString& login)
    {
        for (const char* user : {"root", "user1"}) ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(user)));
        m_app = std::make_unique<CVeltraApp>();
        m_app->SetStartupHooks(ScriptedStartup(login));
        ASSERT_TRUE(m_app->InitInstance({}));
        DocumentDialogs dialogs;
        dialogs.openOwn = [this](const QString& login) -> std::optional<ChosenDocument> {
            m_openedAs = login;
            if (!m_chosen) return std::nullopt;
            return ChosenDocument{m_chosen->name, login, m_pages, false};
        };
        dialogs.selectAny = [this](const QString&) { return m_chosen; };
        dialogs.createModify = [this](const QString&) { return m_chosen; };
        Doc().SetDocumentDialogs(dialogs);
    }

    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CCommandTable& Commands() { return m_app->GetMainFrame()->Commands(); }
    bool Enabled(int id)
    {
        Commands().Update();
        return Commands().Action(id)->isEnabled();
    }

    // A small one-bit page file.
    QString MakePage(const QString& name, int width = 160, int height = 120)
    {
        return MakeTestPage(driveRoot(), name, width, height);
    }

    // A stored document of `count` pages of `owner`; the listed pages get a layout of one
    // basic block and one labelled frame2 area.
    void StoreDocument(const QString& owner, const QString& name, int count, std::initializer_list<int> withLayout)
    {
        CDocumentoSet(db()).AddDocument(owner, name, count);
        m_pages.clear();
        for (int i = 1; i <= count; ++i) {
            const QString path = MakePage(QStringLiteral("%1%2.png").arg(name).arg(i));
            m_pages.append(path);
            const qint64 id = CPaginaSet(db()).AddPage(owner, name, path, i);
            CImmaginePaginaSet(db()).AddImage(path, 0, 0, 0, QString(), path);
            if (std::find(withLayout.begin(), withLayout.end(), i) == withLayout.end()) continue;
            CLayout layout;
            layout.SetUserName(owner);
            layout.SetDocumentName(name);
            layout.SetPageNumber(i);
            layout.SetPageCount(count);
            Put(layout, 0, {2, 5, 25, 10});
            Put(layout, 4, {2, 5, 25, 10}, {QStringLiteral("title")});
            ASSERT_EQ(CLayoutStore(db()).Save(layout, id), 1);
        }
        m_chosen = ChosenDocument{name, owner, {}, false};
    }

    // One page of 1600 by 1200 pixels whose stored layout has two columns, each a heading
    // over a paragraph, so a column splits horizontally and the two columns group.
    void StoreTwoColumnPage(const QString& name)
    {
        CDocumentoSet(db()).AddDocument("user1", name, 1);
        const QString path = MakePage(name + ".png", 1600, 1200);
        m_pages = {path};
        const qint64 id = CPaginaSet(db()).AddPage("user1", name, path, 1);
        CImmaginePaginaSet(db()).AddImage(path, 0, 0, 0, QString(), path);
        CLayout layout;
        layout.SetUserName("user1");
        layout.SetDocumentName(name);
        layout.SetPageNumber(1);
        layout.SetPageCount(1);
        layout.SetImageWidth(1600);
        layout.SetImageLength(1200);
        for (int left : {10, 210}) {
            Put(layout, 0, {left, 10, left + 180, 20});
            Put(layout, 0, {left, 100, left + 180, 110});
        }
        GlobalAnalysis(layout, layout.GetRegionRows(), layout.GetRegionCols(), StoredRules::OfLayout(layout).global);
        ASSERT_TRUE(LocalAnalysis(layout, StoredRules::OfLayout(layout)).empty());
        ASSERT_EQ(CLayoutStore(db()).Save(layout, id), 1);
        m_chosen = ChosenDocument{name, "user1", {}, false};
    }

    CLayoutView* View() { return qobject_cast<CLayoutView*>(m_app->GetMainFrame()->centralWidget()); }

    // A double click of the mouse on the middle of the k-th column, scrolled into view first
    // as a user would.
    void DoubleClickColumn(int k)
    {
        CLayoutView* view = View();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(static_cast<int>(Doc().Page().Layout()->GetColumns().size()), k);
        const Rect r = ScaleLayoutRectToZoom(Doc().Page().Layout()->GetColumns()[k]->GetRect(), view->GetZoomedSize());
        view->horizontalScrollBar()->setValue((r.left + r.right) / 2 - view->viewport()->width() / 2);
        view->verticalScrollBar()->setValue((r.top + r.bottom) / 2 - view->viewport()->height() / 2);
        const QPointF p = QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2) - QPointF(view->GetScrollPosition());
        ASSERT_TRUE(view->viewport()->rect().contains(p.toPoint()));
        ViewEvents::UserDoubleClick(view->viewport(), p.toPoint());
    }

    void ClickCorrectionButton(int id)
    {
        QWidget* dialog = Doc().Correction().Dialog();
        ASSERT_NE(dialog, nullptr);
        QPushButton* button = dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty layout that belongs to a stored page (so the save question is asked about it).
    static std::unique_ptr<CLayout> LayoutOfPage(const QString& owner, const QString& document, int page)
    {
        auto layout = std::make_unique<CLayout>();
        layout->SetUserName(owner);
        layout->SetDocumentName(document);
        layout->SetPageNumber(page);
        return layout;
    }

    static void Put(CLayout& layout, int level, const Rect& r, QStringList labels = {})
    {
        const int n = layout.GetBlockCount(level);
        auto block = std::make_unique<CBlock>(n, r.left, r.top, r.right, r.bottom, kBlockText);
        block->SetLabels(labels);
        block->SetText(QStringLiteral("text"));
        layout.SetBlock(level, n, std::move(block));
        layout.SetBlockCount(level, n + 1);
    }

    // Opens user1's two-page document "duo" and turns its first page by 5 degrees; the scan's
    // path and bytes as they were are kept in m_scan and m_scanBytes.
    void OpenRotatedPage()
    {
        Start("user1");
        StoreDocument("user1", "duo", 2, {});
        m_scan = m_pages[0];
        m_scanBytes = TestEnvironment::ReadBytes(m_scan);
        ASSERT_TRUE(Commands().Run(Cmd::FileOpen));
        RotateBy("5");
    }

    void RotateBy(const QString& degrees)
    {
        ModalScript script;
        script.Then([degrees](QDialog& d) {
            ModalScript::SetText(d, CRotateDlg::kIdSkew, degrees);
            ModalScript::Ok(d);
        });
        ASSERT_TRUE(Commands().Run(Cmd::Rotate));
        ASSERT_TRUE(Doc().IsModified());
    }

    QString m_scan;
    QByteArray m_scanBytes;
    ScopedScriptedPrompt m_prompt;
    std::unique_ptr<CVeltraApp> m_app;
    std::optional<ChosenDocument> m_chosen;
    QStringList m_pages;
    QString m_openedAs;
};

TEST_F(DocumentPages, ThreePagesWithALayoutOnPageTwoKeepTheKindOfViewWhileNavigating)
{
    Start("user1");
    StoreDocument("user1", "trio", 3, {2});
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_EQ(m_openedAs, "user1");
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 0);
    EXPECT_EQ(Doc().Navigation().IsOpen(), 1);
    EXPECT_EQ(Doc().Navigation().GetDocumentName(), "trio");
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    // Page 2's stored layout is read only when page 2 is shown.
    ASSERT_NE(Doc().Navigation().GetPageLayouts(), nullptr);
    EXPECT_EQ(Doc().Navigation().GetPageLayouts()->size(), 0u);
    EXPECT_FALSE(Enabled(Cmd::PreviousPage));
    EXPECT_FALSE(Enabled(Cmd::FirstPage));
    EXPECT_TRUE(Enabled(Cmd::NextPage));

    // Page 2 comes with its layout over the page, then as the image that was showing.
    EXPECT_TRUE(Commands().Run(Cmd::NextPage));
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 1);
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().Page().Layout()->GetPageNumber(), 2);
    EXPECT_EQ(Doc().Page().Layout()->GetBlockCount(4), 1);
    EXPECT_EQ(Doc().Navigation().GetPageLayouts()->size(), 1u);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::ImageInLayoutView);

    // From the image in the layout view to the layout over the page, then page 3 (no layout).
    Commands().Run(Cmd::ViewBackground);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_TRUE(Commands().Run(Cmd::LastPage));
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 2);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_FALSE(Enabled(Cmd::NextPage));
    EXPECT_FALSE(Enabled(Cmd::LastPage));

    // Back to page 2 from the image view: its layout is shown as the image again.
    EXPECT_TRUE(Commands().Run(Cmd::PreviousPage));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::ImageInLayoutView);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
}

// Pages turned inside one command (as Generate XML turns them before its last message) leave
// one level toolbar on the window, however long the command goes on.
TEST_F(DocumentPages, ATurnedPageTakesItsViewsLevelToolbarAlongAtOnce)
{
    Start("user1");
    StoreDocument("user1", "trio", 3, {2});
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    const auto shownToolbars = [this] {
        int shown = 0;
        for (const QToolBar* bar :
             m_app->GetMainFrame()->findChildren<QToolBar*>(QString::number(CLayoutView::kToolBarResource)))
            shown += bar->isVisible() ? 1 : 0;
        return shown;
    };
    // As a command run from the event loop: the pages are turned, then a message box's own
    // loop runs, which shows the new view while the old one waits for the command's end.
    QEventLoop commandLoop;
    QTimer::singleShot(0, &commandLoop, [&] {
        for (const int page : {1, 0, 1, 0}) {
            if (page == 1)
                Doc().Navigation().NextPage();
            else
                Doc().Navigation().FirstPage();
            Doc().SetViewMode(page == 1 ? ViewMode::LayoutOverImage : ViewMode::Image);
            QEventLoop messageBox;
            QTimer::singleShot(0, &messageBox, &QEventLoop::quit);
            messageBox.exec();
            EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), page);
            EXPECT_EQ(shownToolbars(), page == 1 ? 1 : 0) << "page " << page + 1;
        }
        commandLoop.quit();
    });
    commandLoop.exec();
}

TEST_F(DocumentPages, SaveLayoutOfPageOneSpreadsItsClassAndAFailedSaveKeepsTheModifiedMark)
{
    Start("user1");
    StoreDocument("user1", "duo", 2, {1, 2});
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    Doc().Page().Layout()->SetDocumentClass("invoice");
    Doc().SetLayoutModified(1);
    EXPECT_TRUE(Enabled(Cmd::SaveLayout));
    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_EQ(Doc().Navigation().GetCarriedClass(), StoredName("invoice"));
    ASSERT_NE(Doc().Navigation().FindPageLayout(1), nullptr);
    ASSERT_NE(Doc().Navigation().FindPageLayout(2), nullptr);
    EXPECT_EQ(Doc().Navigation().FindPageLayout(1)->GetDocumentClass(), "invoice");
    EXPECT_EQ(Doc().Navigation().FindPageLayout(2)->GetDocumentClass(), "invoice");
    EXPECT_EQ(Doc().Navigation().GetPageLayouts()->size(), 2u);

    // A write that fails keeps the mark and the stored copy, and says so.
    const CLayout* storedBefore = Doc().Navigation().FindPageLayout(1);
    Db::Exec(db(), QStringLiteral("DROP TABLE \"ImmaginePagina\""));
    Doc().Page().Layout()->SetDocumentClass("letter");
    Doc().SetLayoutModified(1);
    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_EQ(Doc().Navigation().FindPageLayout(1), storedBefore);
    EXPECT_EQ(Doc().Navigation().FindPageLayout(1)->GetDocumentClass(), "invoice");
    EXPECT_EQ(Doc().Navigation().GetCarriedClass(), StoredName("invoice"));
    ASSERT_EQ(m_prompt.texts().size(), 1);
    EXPECT_TRUE(m_prompt.texts()[0].startsWith("Layout has not been saved\n")) << m_prompt.texts()[0].toStdString();
}

TEST_F(DocumentPages, SaveLayoutCancelledWhileItsRowsGoInKeepsTheStoredLayoutAndTheModifiedMark)
{
    Start("user1");
    StoreDocument("user1", "duo", 2, {1, 2});
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    const QStringList stored = TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables);
    const CLayout* storedCopy = Doc().Navigation().FindPageLayout(1);
    const std::optional<ClassLabelName> carriedClass = Doc().Navigation().GetCarriedClass();
    Doc().Page().Layout()->SetDocumentClass("invoice");
    Doc().Page().Layout()->GetBlock(4, 0)->SetText("changed");
    Doc().SetLayoutModified(1);
    {
        ScopedFaultAction press("layout-save:levels", [] { EXPECT_TRUE(longwork::PressCancel()); });
        EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    }
    EXPECT_EQ(TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables), stored);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_TRUE(Enabled(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Navigation().FindPageLayout(1), storedCopy);
    EXPECT_EQ(Doc().Navigation().GetCarriedClass(), carriedClass);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    EXPECT_FALSE(IsLongOperationRunning());

    // Saved again without a Cancel, the change is stored.
    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_NE(TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables), stored);
}

TEST_F(DocumentPages, AnAdministratorWorksOnTheOwnersDocumentUntilClose)
{
    Start("root");
    StoreDocument("user1", "memo", 1, {1});
    // A modified layout of a stored page on screen: Cancel of the save question changes
    // nothing, login included.
    Doc().Page().SetLayout(LayoutOfPage("user1", "memo", 1));
    Doc().SetLayoutModified(1);
    m_prompt.Queue(PromptAnswer::Cancel);
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_EQ(Doc().User().Login(), "root");
    EXPECT_EQ(Doc().Navigation().IsOpen(), 0);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);

    m_prompt.Queue(PromptAnswer::No);
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_EQ(Doc().User().Login(), "user1");
    EXPECT_EQ(Doc().Navigation().GetPages(), m_pages);
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().Page().Layout()->GetUserName(), "user1");
    EXPECT_EQ(Doc().User().DocFolder(), Paths::UserDocDir("user1") + "/");

    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(Doc().User().Login(), "root");
    EXPECT_EQ(Doc().Navigation().GetPageLayouts(), nullptr);
}

TEST_F(DocumentPages, CreateAndModifyAsksTheSaveQuestionBeforeItOpensTheDocument)
{
    Start("user1");
    StoreDocument("user1", "fresh", 1, {});
    m_chosen->pages = m_pages;
    Doc().Page().SetLayout(LayoutOfPage("user1", "fresh", 1));
    Doc().SetLayoutModified(1);

    // Without "Open Document when done" nothing is opened or marked.
    Doc().DocumentCommands().OnCreateModifyDocument();
    EXPECT_EQ(Doc().Navigation().IsOpen(), 0);
    EXPECT_TRUE(m_prompt.texts().isEmpty());

    m_chosen->openWhenDone = true;
    m_prompt.Queue(PromptAnswer::Cancel);
    Doc().DocumentCommands().OnCreateModifyDocument();
    EXPECT_EQ(m_prompt.texts().size(), 1);
    EXPECT_EQ(Doc().Navigation().IsOpen(), 0);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);

    m_prompt.Queue(PromptAnswer::No);
    Doc().DocumentCommands().OnCreateModifyDocument();
    EXPECT_EQ(Doc().Navigation().IsOpen(), 1);
    EXPECT_EQ(Doc().Navigation().GetDocumentName(), "fresh");
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
}

TEST_F(DocumentPages, CancelWhileAPageLoadsShowsNeitherItsImageNorItsLayoutUntilItIsShownAgain)
{
    Start("user1");
    StoreDocument("user1", "trio", 3, {2});
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    {
        longwork::CancelEveryWork cancel;
        EXPECT_TRUE(Commands().Run(Cmd::NextPage));
        EXPECT_EQ(cancel.cancelled, 2);  // the stored layout, then the image
    }
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 1);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 0);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_EQ(Doc().Navigation().GetPageLayouts()->size(), 0u);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    EXPECT_FALSE(IsLongOperationRunning());

    EXPECT_TRUE(Commands().Run(Cmd::FirstPage));
    EXPECT_TRUE(Commands().Run(Cmd::NextPage));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().Page().Layout()->GetPageNumber(), 2);
}

TEST_F(DocumentPages, AStoredLayoutThatFailsToLoadLeavesItsPageWithoutOne)
{
    Start("user1");
    StoreDocument("user1", "broken", 2, {1});
    Db::Exec(db(), QStringLiteral("DROP TABLE \"ImmaginePagina\""));
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_FALSE(m_prompt.texts().isEmpty());
    EXPECT_EQ(Doc().Navigation().FindPageLayout(1), nullptr);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
}

TEST_F(DocumentPages, AMissingPageImageShowsTheStoredLayoutAlone)
{
    Start("user1");
    StoreDocument("user1", "lost", 1, {1});
    ASSERT_TRUE(QFile::remove(m_pages[0]));
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
}

TEST_F(DocumentPages, AGroupAndASplitMadeWithTheMouseAreDroppedOrKeptByTheExitQuestion)
{
    Start("user1");
    StoreTwoColumnPage("columns");
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    ASSERT_EQ(Doc().Page().Layout()->GetColumns().size(), 2u);
    ASSERT_NE(View(), nullptr);

    // Group the two columns, then answer No: the stored layout comes back.
    EXPECT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::CorrectGlobalAnalysis);
    EXPECT_EQ(View()->GetAreaDisplay(), CLayoutView::kAreasColumns);
    EXPECT_FALSE(Enabled(Cmd::CorrectGlobalAnalysis));
    // The correction window covers none of the columns it edits.
    ASSERT_NE(Doc().Correction().Dialog(), nullptr);
    EXPECT_FALSE(View()->PageOnScreen().isEmpty());
    EXPECT_FALSE(Doc().Correction().Dialog()->frameGeometry().intersects(View()->PageOnScreen()))
        << "the page shown at " << View()->PageOnScreen().x() << "+" << View()->PageOnScreen().width();
    DoubleClickColumn(0);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kGroup);
    DoubleClickColumn(1);
    EXPECT_EQ(Doc().Page().Layout()->GetCorrections().size(), 1);
    EXPECT_TRUE(Doc().Page().Layout()->GetCorrections()[0].startsWith("group(c"));
    EXPECT_EQ(Doc().Page().Layout()->GetColumns().size(), 1u);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    m_prompt.Queue(PromptAnswer::No);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kExit);
    EXPECT_EQ(m_prompt.texts().last(), "Is the layout correct?");
    EXPECT_EQ(Doc().Correction().Dialog(), nullptr);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_TRUE(Doc().Page().Layout()->GetCorrections().isEmpty());
    EXPECT_EQ(Doc().Page().Layout()->GetColumns().size(), 2u);

    // Split the first column across, keep it with Yes, save it, and find it on reopening.
    EXPECT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
    DoubleClickColumn(0);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kHorizontalSplit);
    EXPECT_EQ(Doc().Page().Layout()->GetCorrections().size(), 1);
    EXPECT_EQ(Doc().Page().Layout()->GetColumns().size(), 3u);
    m_prompt.Queue(PromptAnswer::Cancel);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kExit);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::CorrectGlobalAnalysis) << "Cancel keeps the mode and the tool window";
    ASSERT_NE(Doc().Correction().Dialog(), nullptr);
    m_prompt.Queue(PromptAnswer::Yes);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kExit);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_EQ(View()->GetAreaDisplay(), CLayoutView::kAreasNone);
    const QStringList corrections = Doc().Page().Layout()->GetCorrections();
    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().Page().Layout()->GetCorrections(), corrections);
    EXPECT_EQ(Doc().Page().Layout()->GetColumns().size(), 3u);
}

// The correction window stands beside the page where the screen has room, else on the side
// of the screen where it covers the least of it.
TEST(CorrectionWindowPlace, BesideThePageElseWhereItCoversTheLeast)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize window(200, 300);
    const struct {
        QRect page;
        QPoint place;
    } cases[] = {
        {QRect(100, 100, 700, 1000), QPoint(808, 100)},  // right of the page
        {QRect(1000, 50, 900, 1000), QPoint(792, 50)},   // no room at the right: left of it
        {QRect(0, 0, 1900, 1080), QPoint(1720, 0)},      // no room beside: 180 pixels covered, not 200
        {QRect(100, 1000, 700, 80), QPoint(808, 780)},   // kept on the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCorrectionSession::ToolWindowPlace(c.page, window, screen), c.place)
            << c.page.x() << "," << c.page.y();
}

TEST_F(DocumentPages, ExitAnsweredNoOnAPlainImageDropsTheLayoutAndTheNextClickShowsTheImage)
{
    Start("user1");
    const QString page = MakePage("plain.png", 1600, 1200);
    ASSERT_TRUE(Doc().OnOpenDocument(page));
    auto layout = std::make_unique<CLayout>();
    layout->SetImageWidth(1600);
    layout->SetImageLength(1200);
    for (int left : {10, 210}) {
        Put(*layout, 0, {left, 10, left + 180, 20});
        Put(*layout, 0, {left, 100, left + 180, 110});
    }
    GlobalAnalysis(*layout, layout->GetRegionRows(), layout->GetRegionCols(), StoredRules::OfLayout(*layout).global);
    ASSERT_TRUE(LocalAnalysis(*layout, StoredRules::OfLayout(*layout)).empty());
    Doc().Page().SetLayout(std::move(layout));

    // From the image view the command brings the layout view first.
    EXPECT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::CorrectGlobalAnalysis);
    ASSERT_NE(View(), nullptr);
    DoubleClickColumn(0);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kHorizontalSplit);
    EXPECT_EQ(Doc().Page().Layout()->GetCorrections().size(), 1);
    m_prompt.Queue(PromptAnswer::No);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kExit);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_EQ(Doc().Page().ReturnOnClick(), 1);
    EXPECT_EQ(Doc().Correction().Dialog(), nullptr);

    CLayoutView* view = View();
    ASSERT_NE(view, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(Doc().Page().ReturnOnClick(), 0);
}

// As a user would: a real magazine page of a stored document is opened, analysed, its
// columns corrected with the mouse and the tool window, the layout saved; after Close the
// document opened again in the Open Document dialog shows the same layout with its
// correction.
TEST_F(DocumentPages, ARealPageAnalysedCorrectedSavedAndReopenedKeepsItsCorrection)
{
    Start("user1");
    Doc().SetDocumentDialogs(DefaultDocumentDialogs());
    const QString page = driveRoot() + "/magazine1.tif";
    ASSERT_TRUE(QFile::copy(TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif", page));
    CDocumentoSet(db()).AddDocument("user1", "magazine", 1);
    CPaginaSet(db()).AddPage("user1", "magazine", page, 1);
    ASSERT_TRUE(CImmaginePaginaSet(db()).AddImage(page, 0, 0, 0, QString(), page));
    auto openMagazine = [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(COpenDocumentDlg::kIdDocuments);
        ASSERT_EQ(list->count(), 1);
        list->setCurrentRow(0);
        QMetaObject::invokeMethod(&d, "accept");
    };

    // Each script answers its own command's dialogs only.
    int unexpected = 0;
    {
        ModalScript open;
        open.Then(openMagazine);
        EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
        unexpected += open.unexpected();
    }
    ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);

    // Every basic block taken as text: the classifier has its own tests.
    Doc().AnalysisCommands().SetBlockTyper(shelltest::AllText());
    {
        ModalScript thresholds;
        thresholds.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
        EXPECT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
        unexpected += thresholds.unexpected();
    }
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Doc().Page().Layout()->GetPageNumber(), 1);
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentName(), "magazine");
    const auto& columns = Doc().Page().Layout()->GetColumns();
    ASSERT_GE(columns.size(), 1u);

    // The first column that splits into columns is split; else one that splits across;
    // else two neighbours are grouped.
    EXPECT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
    const CLayout& layout = *Doc().Page().Layout();
    int split = -1;
    int button = CCorrectGlobalAnalysisDlg::kVerticalSplit;
    for (int k = 0; k < static_cast<int>(columns.size()) && split < 0; ++k)
        if (layout.CanSplitColumnVertically(columns[k]->GetName(), layout.GetRegionCols()) == 1) split = k;
    for (int k = 0; k < static_cast<int>(columns.size()) && split < 0; ++k)
        if (layout.CanSplitColumnHorizontally(columns[k]->GetName(), layout.GetRegionRows()) == 1) {
            split = k;
            button = CCorrectGlobalAnalysisDlg::kHorizontalSplit;
        }
    const size_t columnsBefore = columns.size();
    if (split >= 0) {
        DoubleClickColumn(split);
        ClickCorrectionButton(button);
        EXPECT_GT(Doc().Page().Layout()->GetColumns().size(), columnsBefore);
    } else {
        int first = -1;
        for (int k = 0; k + 1 < static_cast<int>(columns.size()) && first < 0; ++k)
            if (columns[k]->GetParentNumber() == columns[k + 1]->GetParentNumber() &&
                layout.CanGroup(kRegionColumns, columns[k]->GetRect(), columns[k + 1]->GetRect()) == 1)
                first = k;
        ASSERT_GE(first, 0) << "no column of the page can be corrected";
        DoubleClickColumn(first);
        ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kGroup);
        DoubleClickColumn(first + 1);
    }
    ASSERT_EQ(Doc().Page().Layout()->GetCorrections().size(), 1);
    m_prompt.Queue(PromptAnswer::Yes);
    ClickCorrectionButton(CCorrectGlobalAnalysisDlg::kExit);
    const QStringList corrections = Doc().Page().Layout()->GetCorrections();
    QStringList names;
    for (const auto& column : Doc().Page().Layout()->GetColumns()) names.append(column->GetName());
    const int frames = Doc().Page().Layout()->GetBlockCount(4);

    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);

    {
        ModalScript reopen;
        reopen.Then(openMagazine);
        EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
        unexpected += reopen.unexpected();
    }
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_EQ(Doc().Page().Layout()->GetCorrections(), corrections);
    QStringList reopened;
    for (const auto& column : Doc().Page().Layout()->GetColumns()) reopened.append(column->GetName());
    EXPECT_EQ(reopened, names);
    EXPECT_EQ(Doc().Page().Layout()->GetBlockCount(4), frames);
    EXPECT_EQ(unexpected, 0);
}

// Rotating a page, analysing it and saving its layout keeps the rotated page in a new file of
// the user's Doc folder: the scan is not written over, no question about it comes up while
// moving on, and the document opened again shows the layout over the page it was made from.
TEST_F(DocumentPages, ALayoutOfARotatedPageIsStoredWithTheRotatedPageAndTheScanStaysAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(OpenRotatedPage());
    const QString scan = m_scan;
    const QByteArray scanBytes = m_scanBytes;
    const int width = Doc().Page().Image()->GetWidth();
    const int height = Doc().Page().Image()->GetHeight();
    ASSERT_NE(width, 160);
    // The layout an analysis of the rotated page gives (the analysis has its own tests).
    auto layout = LayoutOfPage("user1", "duo", 1);
    layout->SetImageWidth(static_cast<short>(width));
    layout->SetImageLength(static_cast<short>(height));
    Put(*layout, 0, {2, 5, 25, 10});
    Put(*layout, 4, {2, 5, 25, 10});
    Doc().Page().SetLayout(std::move(layout));
    Doc().SetLayoutModified(1);
    m_prompt.Clear();

    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_FALSE(Doc().IsModified());
    const QString kept = Doc().Navigation().GetPages()[0];
    EXPECT_NE(kept, scan);
    EXPECT_TRUE(kept.startsWith(Paths::UserDocDir("user1"))) << kept.toStdString();
    EXPECT_EQ(CPaginaSet(db()).GetPageImage(CPaginaSet(db()).GetPageId("user1", "duo", 1)), kept);
    EXPECT_EQ(TestEnvironment::ReadBytes(scan), scanBytes);

    EXPECT_TRUE(Commands().Run(Cmd::NextPage));
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    // The open dialog lists the pages the database holds.
    m_pages.clear();
    CPaginaSet(db()).ListPageImages("user1", "duo", m_pages);
    EXPECT_EQ(m_pages[0], kept);
    EXPECT_TRUE(Commands().Run(Cmd::FileOpen));
    ASSERT_NE(Doc().Page().Layout(), nullptr) << m_prompt.texts().join('|').toStdString();
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_EQ(Doc().Page().Image()->GetWidth(), width);
    EXPECT_EQ(Doc().Page().Image()->GetHeight(), height);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
}

// The save question about a rotated page of a document keeps the rotation in a new file of
// the Doc folder on Yes, and says so; the scan is left as it was.
TEST_F(DocumentPages, YesToTheSaveQuestionOfARotatedPageKeepsItBesideTheScan)
{
    ASSERT_NO_FATAL_FAILURE(OpenRotatedPage());
    const QString scan = m_scan;
    const QByteArray scanBytes = m_scanBytes;
    m_prompt.Clear();
    m_prompt.Queue(PromptAnswer::Yes);
    EXPECT_TRUE(Commands().Run(Cmd::NextPage));
    ASSERT_EQ(m_prompt.texts().size(), 1);
    // Named as the document's page, with the file the document keeps it in.
    EXPECT_TRUE(m_prompt.texts()[0].startsWith(
        QStringLiteral("Save changes to page 1 of duo (%1)?").arg(QDir::toNativeSeparators(scan))))
        << m_prompt.texts()[0].toStdString();
    EXPECT_TRUE(m_prompt.texts()[0].contains("Doc folder")) << m_prompt.texts()[0].toStdString();
    EXPECT_EQ(TestEnvironment::ReadBytes(scan), scanBytes);
    const QString kept = Doc().Navigation().GetPages()[0];
    EXPECT_TRUE(kept.startsWith(Paths::UserDocDir("user1"))) << kept.toStdString();
    EXPECT_EQ(CPaginaSet(db()).GetPageImage(CPaginaSet(db()).GetPageId("user1", "duo", 1)), kept);
}

// A stored layout whose image is not the one it was made from (the page file was written
// over with a rotated page) is not shown over it: the image comes alone, with a word why.
TEST_F(DocumentPages, AStoredLayoutIsNotShownOverAnImageItWasNotMadeFrom)
{
    Start("user1");
    StoreDocument("user1", "duo", 2, {1});
    CImmaginePaginaSet(db()).SetImageSize(m_pages[0], 200, 180);
    ASSERT_TRUE(Commands().Run(Cmd::FileOpen));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().Page().Layout(), nullptr);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_FALSE(Enabled(Cmd::Ocr));
    EXPECT_FALSE(Enabled(Cmd::GenerateXml));
    ASSERT_EQ(m_prompt.texts().size(), 1);
    EXPECT_TRUE(m_prompt.texts()[0].contains("200 x 180")) << m_prompt.texts()[0].toStdString();
}

}  // namespace
