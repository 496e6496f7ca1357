#include "shell/SkewView.h"
#include "FakePageDocument.h"
#include "ViewEvents.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/ViewMapping.h"

#include <QMenu>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace ViewEvents;

// A skew view of 800 x 1000 (zoomed page 707 x 1000) over a white 2304 x 3400 page whose
// region runs from row 100 (view 29) to row 200 (view 59).
struct SkewViewFixture : ::testing::Test {
    FakePageDocument doc;
    CSkewView view{doc};
    SkewViewFixture()
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(800, 1000);
        view.show();
        view.RestoreZoomAndScroll(QSize(707, 1000), 1, 0, 0);
        Paint();
    }
    QImage Paint() { return view.viewport()->grab().toImage(); }
    QWidget* vp() { return view.viewport(); }
};

}  // namespace

TEST_F(SkewViewFixture, RegionIsTheDocumentsRowsScaledToTheZoom)
{
    EXPECT_EQ(view.GetRegionTracker().GetRect(), Rect(0, 29, 708, 59));
    // The band is inverted with dark blue: white paper shows (255, 255, 155).
    const QImage shot = Paint();
    EXPECT_EQ(shot.pixel(300, 40), qRgb(255, 255, 155));
    EXPECT_EQ(shot.pixel(300, 80), qRgb(255, 255, 255));
}

TEST_F(SkewViewFixture, DraggingTheTopEdgeMovesOnlyTheTopAndMapsBackExactly)
{
    view.OnEditRegion();
    Press(vp(), QPoint(10, 29));
    ASSERT_TRUE(view.IsDragging());
    MoveTo(vp(), QPoint(10, 70));   // past the bottom: refused
    MoveTo(vp(), QPoint(400, 19));  // horizontal motion plays no part
    Release(vp(), QPoint(400, 19));
    EXPECT_FALSE(view.IsEditingRegion());
    EXPECT_EQ(doc.lastRow, 200);  // the unmoved edge keeps its exact row
    EXPECT_EQ(ScaleYToZoom(doc.firstRow, QSize(707, 1000)), 19);
    Paint();
    EXPECT_EQ(view.GetRegionTracker().GetRect().top, 19);
}

TEST_F(SkewViewFixture, DraggingTheBandOffThePageIsRefused)
{
    view.OnEditRegion();
    Press(vp(), QPoint(100, 40));
    MoveTo(vp(), QPoint(100, 20));  // band 9 .. 39
    MoveTo(vp(), QPoint(100, 5));   // would start above the page: refused
    Release(vp(), QPoint(100, 5));
    EXPECT_EQ(ScaleYToZoom(doc.firstRow, QSize(707, 1000)), 9);
    EXPECT_EQ(ScaleYToZoom(doc.lastRow, QSize(707, 1000)), 39);

    // A press that grabs nothing leaves the edit in force and changes nothing.
    view.OnEditRegion();
    Press(vp(), QPoint(100, 500));
    EXPECT_FALSE(view.IsDragging());
    EXPECT_TRUE(view.IsEditingRegion());
}

TEST_F(SkewViewFixture, LineHandlesMoveOrTurnTheLine)
{
    // Skew 0: the line starts at the region's bottom-left corner and runs level.
    const int width = 2304 * 707 / 2300;
    EXPECT_EQ(view.GetLineTracker().GetPoints()[0], QPoint(0, 59));
    EXPECT_EQ(view.GetLineTracker().GetPoints()[1], QPoint(width, 59));

    view.OnEditSkewLine();
    Press(vp(), QPoint(1, 58));  // the first handle: the whole line moves
    MoveTo(vp(), QPoint(1, 80));
    Release(vp(), QPoint(1, 80));
    EXPECT_EQ(doc.skew, 0);
    Paint();
    EXPECT_EQ(view.GetLineTracker().GetPoints()[0], QPoint(0, 81));  // kept until the view is made again

    view.OnEditSkewLine();
    Paint();
    Press(vp(), QPoint(width - 2, 81));  // the second handle: the line turns
    MoveTo(vp(), QPoint(width - 2, 91));
    Release(vp(), QPoint(width - 2, 91));
    EXPECT_EQ(doc.skew, SkewFromAngle(std::atan(10.0 / width), 2304));
    EXPECT_GT(doc.skew, 0);
    const QImage shot = Paint();
    // A positive angle falls to the right, from where the first point was left.
    EXPECT_EQ(shot.pixel(0, 81), qRgb(255, 0, 0));
}

TEST_F(SkewViewFixture, PositiveSkewStartsAtTheRegionTop)
{
    doc.skew = 50;
    CSkewView fresh(doc);
    fresh.resize(800, 1000);
    fresh.RestoreZoomAndScroll(QSize(707, 1000), 1, 0, 0);
    fresh.viewport()->grab();
    EXPECT_EQ(fresh.GetLineTracker().GetPoints()[0], QPoint(0, 29));
    EXPECT_GT(fresh.GetLineTracker().GetPoints()[1].y(), 29);
}

TEST_F(SkewViewFixture, ZoomCarriesTheLineAlong)
{
    view.OnZoomIn();
    EXPECT_EQ(view.GetZoomLevel(), 2);
    EXPECT_EQ(view.GetLineTracker().GetPoints()[0], QPoint(0, 118));
}

TEST_F(SkewViewFixture, ViewMenuAreaCommandsAreOffAndThePopupIsTheViews)
{
    for (int id : {CSkewView::kViewSections, CSkewView::kViewColumns, CSkewView::kHideColumnsSections}) {
        bool enabled = true;
        ASSERT_TRUE(view.ViewCommandState(id, enabled)) << id;
        EXPECT_FALSE(enabled) << id;
        view.RunViewCommand(id);
    }
    EXPECT_EQ(view.GetZoomLevel(), 1);
    EXPECT_FALSE(view.IsEditingLine());

    // The document's entries run the window's commands by their numbers.
    QWidget window;
    auto* commands = new CCommandTable(&window);
    QList<int> ran;
    bool hasLayout = false;
    for (int command : {Cmd::EvaluateRegion, Cmd::SkewInfo, Cmd::AcceptValues, Cmd::SystemDefault})
        commands->Add({command, "", {}, {}, [&ran, command] { ran.append(command); },
                       [&hasLayout, command] { return command != Cmd::EvaluateRegion || hasLayout; }});
    std::unique_ptr<QMenu> menu(view.CreatePopupMenu(&window));
    auto action = [&](int id) { return menu->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(action(32841), nullptr);
    EXPECT_FALSE(action(32841)->isEnabled());  // Evaluate Region needs a layout
    action(32842)->trigger();
    EXPECT_TRUE(view.IsEditingLine());
    action(32840)->trigger();
    EXPECT_EQ(view.GetZoomLevel(), 2);
    for (int id : {32832, 32833, 32843}) action(id)->trigger();
    EXPECT_EQ(ran, (QList<int>{Cmd::SkewInfo, Cmd::AcceptValues, Cmd::SystemDefault}));
    EXPECT_EQ(view.PopupSubMenu(), kSkewPopup);

    hasLayout = true;
    menu.reset(view.CreatePopupMenu(&window));
    ASSERT_TRUE(action(32841)->isEnabled());
    action(32841)->trigger();
    EXPECT_EQ(ran.last(), Cmd::EvaluateRegion);
    // Without a window's table the document's entries are off.
    menu.reset(view.CreatePopupMenu(nullptr));
    EXPECT_FALSE(action(32833)->isEnabled());
}
