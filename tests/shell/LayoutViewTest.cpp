#include "shell/LayoutView.h"
#include "LayoutViewFixtures.h"
#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/CorrectionText.h"
#include "layout/stored/LayoutRules.h"
#include "platform/PromptService.h"
#include "shell/BlockInfoDlg.h"
#include "shell/ViewMapping.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

class LayoutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.layout->SetImageWidth(2300);
        doc.layout->SetImageLength(3400);
    }

    // A view 1000 pixels high: the page is 707 by 1000 at level 1.
    std::unique_ptr<CLayoutView> MakeView()
    {
        auto view = std::make_unique<CLayoutView>(doc, doc);
        view->resize(900, 1000 + view->height() - view->viewport()->height());
        view->show();
        view->resize(900, 1000 + view->height() - view->viewport()->height());
        view->OnInitialUpdate();
        return view;
    }

    static QImage Render(CLayoutView& view) { return view.viewport()->grab().toImage(); }

    // The window point over the centre of a layout rectangle.
    static QPoint WindowPoint(CLayoutView& view, const Rect& layoutRect)
    {
        const Rect r = ScaleLayoutRectToZoom(layoutRect, view.GetZoomedSize());
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view.GetScrollPosition();
    }

    static void Mouse(CLayoutView& view, QEvent::Type type, const QPoint& p)
    {
        QMouseEvent event(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    static void DoubleClick(CLayoutView& view, const QPoint& p)
    {
        Mouse(view, QEvent::MouseButtonPress, p);
        Mouse(view, QEvent::MouseButtonRelease, p);
        Mouse(view, QEvent::MouseButtonDblClick, p);
        Mouse(view, QEvent::MouseButtonRelease, p);
    }

    // Two columns of three rows of text blocks, cut by global analysis.
    void TwoColumnPage()
    {
        for (int row = 0; row < 3; ++row) {
            doc.AddBlock(0, {20, 40 + 200 * row, 250, 60 + 200 * row});
            doc.AddBlock(0, {320, 40 + 200 * row, 550, 60 + 200 * row});
        }
        GlobalAnalysis(*doc.layout, doc.layout->GetRegionRows(), doc.layout->GetRegionCols(),
                       StoredRules::OfLayout(*doc.layout).global);
        LocalAnalysis(*doc.layout, StoredRules::OfLayout(*doc.layout));
        ASSERT_EQ(doc.layout->GetColumns().size(), 2u);
    }

    FakeLayoutDocument doc;
};

bool IsBlack(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::black);
}
bool IsWhite(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::white);
}

TEST_F(LayoutViewTest, RendersBlockOutlinesWhereTheLayoutHasBlocksOnAWhitePage)
{
    // Image (400, 400)-(1200, 800): view x 123 to 369, y 118 to 235.
    doc.AddBlock(0, {100, 100, 300, 200});
    doc.AddBlock(0, {100, 500, 300, 600}, kBlockImage);
    auto view = MakeView();
    const QImage image = Render(*view);
    EXPECT_TRUE(IsBlack(image, 123, 180));                         // left edge
    EXPECT_TRUE(IsBlack(image, 369, 180));                         // right edge
    EXPECT_TRUE(IsBlack(image, 250, 118));                         // top edge
    EXPECT_TRUE(IsBlack(image, 250, 235));                         // bottom edge
    EXPECT_TRUE(IsWhite(image, 250, 180));                         // inside
    EXPECT_TRUE(IsWhite(image, 60, 60));                           // page without blocks
    EXPECT_EQ(image.pixelColor(800, 500), QColor(128, 128, 128));  // beside the page
    EXPECT_EQ(doc.panes.value(CLayoutView::kLevelPane), "Level:Basic Blocks");
    EXPECT_EQ(doc.panes.value(CLayoutView::kBlockTypePane), "Block Type:All");
}

TEST_F(LayoutViewTest, TypeFilterLevelAndLabelsFollowTheModes)
{
    doc.AddBlock(4, {100, 100, 300, 200}, kBlockText, {"title"});
    doc.AddBlock(4, {100, 500, 300, 600}, kBlockImage, {"photo"});
    doc.level = 4;
    doc.filter = kBlockImage;
    doc.showLabels = 1;
    auto view = MakeView();
    QImage image = Render(*view);
    EXPECT_FALSE(IsBlack(image, 123, 180)) << "the text block is filtered out";
    EXPECT_TRUE(IsBlack(image, 123, 650));  // the image block (y 588 to 706)
    auto hasRed = [](const QImage& img, int top, int bottom) {
        for (int y = std::max(0, top); y < bottom; ++y)
            for (int x = 123; x < 369; ++x)
                if (img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80) return true;
        return false;
    };
    EXPECT_TRUE(hasRed(image, 110, 140)) << "labels of every block are written, whatever the filter";
    EXPECT_TRUE(hasRed(image, 580, 610));
    EXPECT_EQ(doc.panes.value(CLayoutView::kLevelPane), "Level:Frame2");
    EXPECT_EQ(doc.panes.value(CLayoutView::kBlockTypePane), "Block Type:Image");

    doc.viewMode = ViewMode::ImageInLayoutView;
    doc.imageLoaded = 1;
    image = Render(*view);
    EXPECT_FALSE(IsBlack(image, 123, 650)) << "no outline in mode 5";
    EXPECT_TRUE(hasRed(image, 580, 610)) << "labels still written in mode 5";
}

TEST_F(LayoutViewTest, TheToolbarDocksInTheMainWindowAndHidesWhileTheImageIsAlone)
{
    doc.viewMode = ViewMode::LayoutOverImage;
    QMainWindow frame;
    auto* view = new CLayoutView(doc, doc);
    frame.setCentralWidget(view);
    frame.resize(900, 1000);
    frame.show();
    view->OnInitialUpdate();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->GetToolBar()->parent(), &frame);
    EXPECT_EQ(frame.toolBarArea(view->GetToolBar()), Qt::RightToolBarArea);
    EXPECT_TRUE(view->GetToolBar()->isVisible());
    EXPECT_TRUE(view->IsCommandChecked(CLayoutView::kLayoutToolBar));

    doc.viewMode = ViewMode::ImageInLayoutView;
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->GetToolBar()->isVisible());
    doc.viewMode = ViewMode::Layout;
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->GetToolBar()->isVisible());

    // The toolbar goes with its view.
    QPointer<QToolBar> toolBar = view->GetToolBar();
    delete view;
    EXPECT_TRUE(toolBar.isNull());
}

TEST_F(LayoutViewTest, LevelTypeAndAreaCommandsReachTheDocument)
{
    doc.viewMode = ViewMode::LayoutOverImage;
    auto view = MakeView();
    bool enabled = false;
    ASSERT_TRUE(view->ViewCommandState(CLayoutView::kLevelLine, enabled));
    EXPECT_TRUE(enabled);
    view->RunViewCommand(CLayoutView::kLevelLine);
    EXPECT_EQ(view->GetDisplayedLevel(), 1);
    EXPECT_EQ(doc.level, 1);
    view->ViewCommandState(CLayoutView::kLevelLine, enabled);
    EXPECT_FALSE(enabled) << "the level shown already";
    view->RunViewCommand(CLayoutView::kTypeVerticalLine);
    EXPECT_EQ(doc.filter, kBlockVerticalLine);
    view->RunViewCommand(CLayoutView::kViewSections);
    EXPECT_EQ(view->GetAreaDisplay(), CLayoutView::kAreasSections);
    view->RunViewCommand(CLayoutView::kHideColumnsSections);
    EXPECT_EQ(view->GetAreaDisplay(), CLayoutView::kAreasNone);
    doc.viewMode = ViewMode::ImageInLayoutView;
    view->ViewCommandState(CLayoutView::kLevelFrame2, enabled);
    EXPECT_FALSE(enabled);
    view->ViewCommandState(CLayoutView::kLayoutToolBar, enabled);
    EXPECT_FALSE(enabled);

    // A new view starts with the document's last choice.
    auto next = MakeView();
    EXPECT_EQ(next->GetDisplayedLevel(), 1);
    EXPECT_EQ(next->GetTypeFilter(), kBlockVerticalLine);
}

TEST_F(LayoutViewTest, HoldingTheButtonOnOverlappingBlocksShowsTheFirstAndReleaseClearsEveryMark)
{
    doc.AddBlock(4, {100, 100, 300, 200}, kBlockText, {"title", "heading"});
    doc.AddBlock(4, {150, 120, 350, 220}, kBlockImage);
    doc.level = 4;
    auto view = MakeView();
    const QPoint p = WindowPoint(*view, {150, 120, 300, 200});
    Mouse(*view, QEvent::MouseButtonPress, p);
    ASSERT_EQ(view->GetHighlights().size(), 2);
    CBlockInfoDlg* info = view->GetBlockInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kTop))->text(), "400");
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kLeft))->text(), "400");
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kBottom))->text(), "800");
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kRight))->text(), "1200");
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kBlockType))->text(), "Text");
    EXPECT_EQ(info->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kBlockNumber))->text(), "0");
    EXPECT_EQ(info->findChild<QListWidget*>(QString::number(CBlockInfoDlg::kLabels))->count(), 2);
    Mouse(*view, QEvent::MouseButtonRelease, p);
    EXPECT_TRUE(view->GetHighlights().isEmpty());
    EXPECT_EQ(view->GetBlockInfo(), nullptr);
    // Nothing of the marks stays on the screen.
    const QImage image = Render(*view);
    EXPECT_TRUE(IsWhite(image, 200, 200));
}

TEST_F(LayoutViewTest, HitTestsHoldWhenTheViewIsScrolled)
{
    doc.AddBlock(0, {100, 100, 200, 150});
    doc.AddBlock(0, {400, 700, 500, 760}, kBlockGraphic);
    auto view = MakeView();
    view->OnZoomIn();
    view->OnZoomIn();
    ASSERT_EQ(view->GetZoomLevel(), 3);
    view->horizontalScrollBar()->setValue(900);
    view->verticalScrollBar()->setValue(2000);
    ASSERT_GT(view->GetScrollPosition().y(), 0);
    const QPoint p = WindowPoint(*view, {400, 700, 500, 760});
    ASSERT_TRUE(view->viewport()->rect().contains(p));
    Mouse(*view, QEvent::MouseButtonPress, p);
    ASSERT_NE(view->GetBlockInfo(), nullptr);
    EXPECT_EQ(view->GetBlockInfo()->findChild<QLineEdit*>(QString::number(CBlockInfoDlg::kBlockType))->text(),
              "Graphic");
    Mouse(*view, QEvent::MouseButtonRelease, p);
}

TEST_F(LayoutViewTest, ReturnOnClickGoesBackToTheImageView)
{
    doc.returnOnClick = 1;
    doc.AddBlock(0, {100, 100, 200, 150});
    auto view = MakeView();
    Mouse(*view, QEvent::MouseButtonPress, WindowPoint(*view, {100, 100, 200, 150}));
    EXPECT_EQ(doc.viewMode, ViewMode::Image);
    EXPECT_EQ(doc.returnOnClick, 0);
    EXPECT_EQ(view->GetBlockInfo(), nullptr);
}

TEST_F(LayoutViewTest, TheClassWindowOpensOnThePageAsDrawnWhateverItsProportions)
{
    // At level 1 the nominal page is 707 by 1000; a page of other proportions is drawn
    // at the same scale, wider or narrower, longer or shorter.
    const struct {
        int width, length;
        QPoint at;
        bool opens;
    } cases[] = {
        {2300, 3400, {700, 990}, true},   // the nominal page, bottom right
        {3000, 3400, {850, 500}, true},   // a wide page right of the nominal width
        {2300, 4000, {300, 1100}, true},  // a long page below the nominal height
        {1700, 2600, {600, 500}, false},  // beside a narrow page, on the grey
        {1700, 2600, {300, 850}, false},  // below a short page
        {1700, 2600, {500, 750}, true},   // on it
    };
    for (const auto& c : cases) {
        doc.layout->SetImageWidth(c.width);
        doc.layout->SetImageLength(c.length);
        auto view = MakeView();
        ASSERT_EQ(view->GetZoomedSize(), QSize(707, 1000));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        Mouse(*view, QEvent::MouseButtonPress, c.at - view->GetScrollPosition());
        EXPECT_EQ(view->GetDocumentClassWindow() != nullptr, c.opens)
            << c.width << "x" << c.length << " at " << c.at.x() << "," << c.at.y();
        Mouse(*view, QEvent::MouseButtonRelease, c.at - view->GetScrollPosition());
    }
}

TEST_F(LayoutViewTest, CorrectionModeGroupsTwoColumnsWithTheDialogsGroupButton)
{
    TwoColumnPage();
    doc.viewMode = ViewMode::CorrectGlobalAnalysis;
    auto view = MakeView();
    view->SetAreaDisplay(CLayoutView::kAreasColumns);
    const Rect first = doc.layout->GetColumns()[0]->GetRect();
    const Rect second = doc.layout->GetColumns()[1]->GetRect();
    const QString firstName = doc.layout->GetColumns()[0]->GetName();
    const QString secondName = doc.layout->GetColumns()[1]->GetName();

    DoubleClick(*view, WindowPoint(*view, first));
    EXPECT_TRUE(view->GetSelectionActive());
    EXPECT_EQ(view->GetSelectedName(), firstName);
    EXPECT_EQ(view->GetRegionKind(), kRegionColumns);

    // Group as the dialog's button does, then the second column.
    view->SetGroupMode(1);
    view->SetSelectionActive(0);
    EXPECT_EQ(view->GetGroupFirstNumber(), doc.layout->GetColumns()[0]->GetNumber());
    DoubleClick(*view, WindowPoint(*view, second));
    ASSERT_EQ(doc.corrections.size(), 1);
    EXPECT_EQ(doc.corrections[0], GroupCorrectionText(kRegionColumns, firstName, secondName));
    EXPECT_EQ(doc.layout->GetColumns().size(), 1u);
    EXPECT_FALSE(view->GetGroupMode());
    EXPECT_FALSE(view->GetSelectionActive());
}

TEST_F(LayoutViewTest, CorrectionModeRefusesOrDropsOtherGroups)
{
    TwoColumnPage();
    doc.viewMode = ViewMode::CorrectGlobalAnalysis;
    auto view = MakeView();
    view->SetAreaDisplay(CLayoutView::kAreasColumns);
    const Rect first = doc.layout->GetColumns()[0]->GetRect();
    const Rect second = doc.layout->GetColumns()[1]->GetRect();
    ScopedScriptedPrompt prompt;

    // The same column twice around Group: no operation, no message, group mode ends.
    DoubleClick(*view, WindowPoint(*view, first));
    view->SetGroupMode(1);
    view->SetSelectionActive(0);
    DoubleClick(*view, WindowPoint(*view, first));
    EXPECT_TRUE(doc.corrections.isEmpty());
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_FALSE(view->GetGroupMode());

    // A double click while a selection is pending cancels it.
    DoubleClick(*view, WindowPoint(*view, first));
    DoubleClick(*view, WindowPoint(*view, second));
    EXPECT_FALSE(view->GetSelectionActive());

    // Columns cut from different regions cannot be grouped.
    doc.layout->GetColumns()[1]->SetParentNumber(doc.layout->GetColumns()[0]->GetParentNumber() + 7);
    DoubleClick(*view, WindowPoint(*view, first));
    view->SetGroupMode(1);
    view->SetSelectionActive(0);
    DoubleClick(*view, WindowPoint(*view, second));
    EXPECT_EQ(prompt.texts(), QStringList{"Can't group columns"});
    EXPECT_TRUE(doc.corrections.isEmpty());
    EXPECT_EQ(doc.layout->GetColumns().size(), 2u);
}

TEST_F(LayoutViewTest, ShownAreasAreMarkedAndNamedInTheCorrectionMode)
{
    TwoColumnPage();
    doc.viewMode = ViewMode::Layout;
    auto view = MakeView();
    const Rect column = ScaleLayoutRectToZoom(doc.layout->GetColumns()[0]->GetRect(), view->GetZoomedSize());
    const QPoint inside((column.left + column.right) / 2, column.top + (column.bottom - column.top) / 3 + 3);
    EXPECT_TRUE(IsWhite(Render(*view), inside.x(), inside.y()));
    view->RunViewCommand(CLayoutView::kViewColumns);
    EXPECT_EQ(Render(*view).pixelColor(inside.x(), inside.y()), QColor(155, 255, 255))
        << "white inverted with dark red";

    // In the correction mode each column is named "c" + its name, in red, by its corner where
    // the name covers no print, so the print at the column's top stays readable.
    doc.viewMode = ViewMode::CorrectGlobalAnalysis;
    doc.imageLoaded = 1;
    const QImage named = Render(*view);
    const QList<CLayoutView::PlacedName> names = view->AreaNames();
    ASSERT_FALSE(names.isEmpty());
    const QRect box = names[0].box;
    for (const QRect& print : view->PrintRects(*doc.layout)) EXPECT_FALSE(box.intersects(print));
    EXPECT_TRUE(view->PageRect().contains(box));
    // Beside its column: within a name's size of it.
    const QRect near = QRect(QPoint(column.left, column.top), QPoint(column.right, column.bottom))
                           .adjusted(-box.width(), -box.height() - 2, box.width(), box.height() + 2);
    EXPECT_TRUE(near.contains(box));
    int red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x < box.left() + 60; ++x)
            if (named.pixelColor(x, y).red() > 200 && named.pixelColor(x, y).green() < 80) ++red;
    EXPECT_GT(red, 0);
}

TEST_F(LayoutViewTest, FrameLabelsAreNeverWrittenOverOneAnotherAndReadOverTheOutlines)
{
    // Thin rows of a table, each lower than its label is high, then a block well apart.
    doc.AddBlock(4, {100, 100, 400, 103}, kBlockText, {"total"});
    doc.AddBlock(4, {100, 104, 400, 107}, kBlockText, {"amount", "date"});
    doc.AddBlock(4, {100, 108, 400, 111}, kBlockText, {});
    doc.AddBlock(4, {100, 400, 400, 500}, kBlockText, {"body"});
    doc.level = 4;
    doc.showLabels = 1;
    auto view = MakeView();
    const QList<CLayoutView::PlacedName> names = view->BlockLabels();
    QStringList texts;
    for (const auto& name : names) texts << name.text;
    // A row's label that would cover the label above it moves along the row instead.
    EXPECT_EQ(texts, (QStringList{"total ", "amount date ", "body "}));
    ASSERT_EQ(names.size(), 3);
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(names[i].box.intersects(names[j].box)) << i << " over " << j;

    // The body block's label stands just above it, off the print inside the block, and its
    // outline shows whole.
    const QImage image = Render(*view);
    const int top = ScaleLayoutRectToZoom(Rect(100, 400, 400, 500), view->GetZoomedSize()).top;
    const QRect label = names[2].box;
    EXPECT_EQ(label.bottom(), top - 2);
    int blackOutline = 0;
    for (int x = label.left() + 1; x <= label.right(); ++x) blackOutline += IsBlack(image, x, top);
    EXPECT_EQ(blackOutline, label.right() - label.left());

    doc.showLabels = 0;
    EXPECT_TRUE(view->BlockLabels().isEmpty());
    doc.showLabels = 1;
    view->RunViewCommand(CLayoutView::kLevelBasicBlocks);
    EXPECT_TRUE(view->BlockLabels().isEmpty()) << "labels belong to frame2";
}

// A label covers no print, its own area's included: with no room between two blocks the
// lower one's label stands beside it, in the page's margin.
TEST_F(LayoutViewTest, ALabelWithNoRoomAboveItsBlockStandsBesideIt)
{
    for (const Rect& r : {Rect(100, 100, 400, 150), Rect(100, 152, 400, 200)}) {
        doc.AddBlock(0, r);
        doc.AddBlock(4, r, kBlockText, {"body"});
    }
    doc.level = 4;
    doc.showLabels = 1;
    auto view = MakeView();
    const Rect upper = ScaleLayoutRectToZoom(Rect(100, 100, 400, 150), view->GetZoomedSize());
    const Rect lower = ScaleLayoutRectToZoom(Rect(100, 152, 400, 200), view->GetZoomedSize());
    const QList<CLayoutView::PlacedName> names = view->BlockLabels();
    ASSERT_EQ(names.size(), 2);
    // The upper block has the page's margin above it: its label stands there.
    EXPECT_EQ(names[0].box.bottom(), upper.top - 2);
    EXPECT_EQ(names[1].box.top(), lower.top);
    EXPECT_LT(names[1].box.right(), lower.left);
}

// Four columns of print, each a heading right over its body, the last at the page's right
// edge, as a page with no room above its areas has them: no label covers any print or
// leaves the page, and a label with room nowhere shows as the tooltip over its area.
TEST_F(LayoutViewTest, LabelsCoverNoPrintStayOnThePageOrShowAsTooltips)
{
    QList<Rect> print;
    for (int column = 0; column < 4; ++column) {
        const int left = 10 + 140 * column;
        const int right = column == 3 ? 575 : left + 130;
        const Rect heading(left, 12, right, 40);
        print << heading;
        doc.AddBlock(0, heading);
        doc.AddBlock(4, heading, kBlockText, {"heading"});
        for (int top = 41; top < 800; top += 20) {
            print << Rect(left, top, right, top + 19);
            doc.AddBlock(0, print.last());
        }
        doc.AddBlock(4, Rect(left, 41, right, 800), kBlockText, {column == 3 ? "marginal_note" : "body"});
    }
    doc.level = 4;
    doc.showLabels = 1;
    auto view = MakeView();
    const QRect page = view->PageRect();
    const QList<CLayoutView::PlacedName> names = view->BlockLabels();
    const QList<CLayoutView::PlacedName> tips = view->NameTips();
    EXPECT_EQ(names.size() + tips.size(), 8) << "every label is drawn or a tooltip";
    EXPECT_FALSE(names.isEmpty());
    EXPECT_FALSE(tips.isEmpty());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QRect box = names[i].box;
        EXPECT_TRUE(page.contains(box)) << names[i].text.toStdString() << " leaves the page";
        for (const Rect& r : print) {
            const Rect shown = ScaleLayoutRectToZoom(r, view->GetZoomedSize());
            EXPECT_FALSE(box.intersects(QRect(QPoint(shown.left, shown.top), QPoint(shown.right, shown.bottom))))
                << names[i].text.toStdString() << " covers print at " << r.top;
        }
        for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(box.intersects(names[j].box)) << i << " over " << j;
    }
    // The headings have neither margin nor gutter to spare: the mouse over one shows its label.
    const CLayoutView::PlacedName& tip = tips.first();
    EXPECT_EQ(tip.text, "heading ");
    const QPoint over = tip.box.center() - view->GetScrollPosition();
    QHelpEvent help(QEvent::ToolTip, over, view->viewport()->mapToGlobal(over));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "heading");
    QToolTip::hideText();
}

TEST_F(LayoutViewTest, AreaNamesAreNeverWrittenOverOneAnother)
{
    // Specks at the page foot: three sections side by side, each far narrower than its name,
    // and one below them, lower than its name is high; the page's body section above.
    auto section = [&](int left, int top, int right, int bottom) {
        auto area = std::make_unique<CSection>(Rect(left, top, right, bottom));
        area->MakeName();
        doc.layout->GetSections().push_back(std::move(area));
    };
    section(20, 20, 550, 780);
    section(5, 800, 13, 807);
    section(47, 800, 135, 806);
    section(200, 801, 260, 806);
    section(5, 808, 560, 812);
    doc.viewMode = ViewMode::CorrectGlobalAnalysis;
    auto view = MakeView();
    view->RunViewCommand(CLayoutView::kViewSections);
    const QList<CLayoutView::PlacedName> names = view->AreaNames();
    QStringList texts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        texts << names[i].text;
        for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(names[i].box.intersects(names[j].box)) << i << " over " << j;
    }
    // The first of the specks keeps its name above it; the others' names stand where they
    // cover no print and no other name, or show as the tooltip over their areas.
    EXPECT_EQ(texts.first(), "s_20_20_550_780");
    EXPECT_TRUE(texts.contains("s_5_800_13_807"));
    EXPECT_TRUE(texts.contains("s_47_800_135_806"));

    // Only the correction mode writes names.
    doc.viewMode = ViewMode::Layout;
    EXPECT_TRUE(view->AreaNames().isEmpty());
}

}  // namespace
