/*
 * Exercises CTiffView over a FakePageDocument: how the zoom steps in and out, the sizes it scrolls
 * over, how the page is drawn, which popup it asks for, and how it takes over another view's zoom
 * and scroll. Place first sets up a view whose viewport matches the given size and then calls
 * OnInitialUpdate, which fits the page. The popup chosen follows the fake document's flags as they
 * are when it is asked. Each test builds its own document and view.
 */
#include "shell/TiffView.h"
#include "FakePageDocument.h"
#include "ViewEvents.h"
#include "shell/ViewMapping.h"

#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A view whose client area is exactly `width` by `height`.
template <typename View> void Place(View& view, int width, int height)
{
    // With no scroll bars and no frame, the viewport is exactly width by height, so the fitted
    // zoomed sizes below are exact.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(width, height);
    view.show();
    view.OnInitialUpdate();
}

}  // namespace

TEST(TiffView, ZoomStepsAndScrollExtents)
{
    FakePageDocument doc;
    CTiffView view(doc);
    Place(view, 800, 1000);
    EXPECT_EQ(view.GetZoomLevel(), 1);
    // At level 1 the page is fitted to the 1000-pixel height: 707 x 1000.
    EXPECT_EQ(view.GetZoomedSize(), QSize(707, 1000));
    EXPECT_EQ(view.GetScrollSizes(), QSize(807, 1000));

    EXPECT_EQ(view.OnZoomIn(), 1);
    EXPECT_EQ(view.GetZoomLevel(), 2);
    EXPECT_EQ(view.GetZoomedSize(), QSize(1414, 2000));
    // A step in doubles the zoomed size and adds 100 to the scroll width.
    EXPECT_EQ(view.GetScrollSizes(), QSize(1514, 2000));  // 100 wider after a step in
    EXPECT_EQ(view.OnZoomIn(), 1);
    // OnZoomIn returns 1 when it takes a step and 0 when it is already at level 3.
    EXPECT_EQ(view.OnZoomIn(), 0);  // 3 is the largest
    EXPECT_EQ(view.GetZoomLevel(), 3);
    bool enabled = true;
    ASSERT_TRUE(view.ViewCommandState(CTiffView::kZoomIn, enabled));
    EXPECT_FALSE(enabled);

    view.OnZoomOut();
    view.OnZoomOut();
    EXPECT_EQ(view.GetZoomLevel(), 1);
    EXPECT_EQ(view.GetScrollSizes(), QSize(707, 1000));  // no added 100 after a step out
    // Stepping out from level 1 goes straight to -2, which halves the fitted size to 353 x 500; at
    // -2 a further step returns 0 and the popup command is disabled.
    EXPECT_EQ(view.OnZoomOut(), 1);
    EXPECT_EQ(view.GetZoomLevel(), -2);
    EXPECT_EQ(view.GetZoomedSize(), QSize(353, 500));
    EXPECT_EQ(view.OnZoomOut(), 0);
    ASSERT_TRUE(view.ViewCommandState(CTiffView::kPopupZoomOut, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(view.OnZoomIn(), 1);
    // Stepping in from -2 lands on -1, whose size equals that of level 1.
    EXPECT_EQ(view.GetZoomLevel(), -1);
    EXPECT_EQ(view.GetZoomedSize(), QSize(707, 1000));

    // A resize keeps the level and recomputes the sizes, without the added 100.
    view.resize(800, 600);
    // At 600 pixels high the page refits to 424 x 600.
    EXPECT_EQ(view.GetZoomedSize(), QSize(424, 600));
    EXPECT_EQ(view.GetScrollSizes(), QSize(424, 600));
}

TEST(TiffView, DrawsThePageInkBlackAtZoomOneAndTwo)
{
    FakePageDocument doc;
    // The fake page is inked over page coordinates 1000 to 1400 in both directions.
    doc.Ink(1000, 1000, 1400, 1400);
    CTiffView view(doc);
    Place(view, 800, 1000);
    for (int zoom : {1, 2}) {
        if (zoom == 2) view.OnZoomIn();
        const QImage shot = view.viewport()->grab().toImage();
        const QSize z = view.GetZoomedSize();
        const QPoint scroll = view.GetScrollPosition();
        // Page point 1200 is mapped to zoomed coordinates and shifted by the scroll position to
        // land on a viewport pixel.
        const QPoint ink(ScaleXToZoom(1200, z) - scroll.x(), ScaleYToZoom(1200, z) - scroll.y());
        ASSERT_TRUE(shot.rect().contains(ink)) << zoom;
        EXPECT_EQ(shot.pixel(ink), qRgb(0, 0, 0)) << zoom;
        const QPoint paper(ScaleXToZoom(200, z) - scroll.x(), ScaleYToZoom(200, z) - scroll.y());
        EXPECT_EQ(shot.pixel(paper), qRgb(255, 255, 255)) << zoom;
        // Beyond the page the ground is mid-grey.
        if (zoom == 1) {
            // At level 1 the page is 707 wide, so x = 790 lies beyond it.
            EXPECT_EQ(shot.pixel(790, 10), qRgb(128, 128, 128));
        }
    }
}

TEST(TiffView, EmptyDocumentScrollsNothingAndOffersTheMainFramePopup)
{
    FakePageDocument doc;
    doc.imageLoaded = 0;
    CTiffView view(doc);
    Place(view, 800, 1000);
    // With no image loaded there is nothing to scroll over, and ScaleRectToZoom leaves the
    // rectangle as it was.
    EXPECT_EQ(view.GetScrollSizes(), QSize(0, 0));
    EXPECT_EQ(view.PopupSubMenu(), kMainFramePopup);
    Rect r(0, 0, 2300, 3400);
    view.ScaleRectToZoom(r);
    EXPECT_EQ(r, Rect(0, 0, 2300, 3400));  // nothing to map onto

    doc.imageLoaded = 1;
    // The popup is worked out each time it is asked: an image gives the image popup, and a layout
    // gives the layout popup ahead of it.
    EXPECT_EQ(view.PopupSubMenu(), kImagePopup);
    doc.layoutPresent = 1;
    EXPECT_EQ(view.PopupSubMenu(), kLayoutPopup);
    int asked = -1;
    QObject::connect(&view, &CTiffView::PopupRequested, [&](int subMenu, const QPoint&) { asked = subMenu; });
    // A right press emits PopupRequested with the chosen submenu.
    ViewEvents::Press(view.viewport(), QPoint(20, 30), Qt::RightButton);
    EXPECT_EQ(asked, kLayoutPopup);
}

TEST(TiffView, RestoreTakesTheOutgoingViewsState)
{
    FakePageDocument doc;
    CTiffView view(doc);
    Place(view, 800, 1000);
    // The restore takes the outgoing view's zoomed size, level and scroll position as given; the
    // scroll sizes then equal the zoomed size, with no added 100.
    view.RestoreZoomAndScroll(QSize(2121, 3000), 3, 50, 400);
    EXPECT_EQ(view.GetZoomLevel(), 3);
    EXPECT_EQ(view.GetZoomedSize(), QSize(2121, 3000));
    EXPECT_EQ(view.GetScrollSizes(), QSize(2121, 3000));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(50, 400));
}
