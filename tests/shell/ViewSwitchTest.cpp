/*
 * Starts the shell on a single 400 x 300 page and checks two things. Changing the document's view
 * mode replaces the frame's central widget while the zoom level carries over. The page's skew
 * converts between a whole-pixel offset across the page width and an angle, and a region of rows
 * spans the full width.
 */
#include "tests/shell/ShellFixture.h"

#include "shell/CommandIds.h"
#include "shell/SkewView.h"
#include "shell/TiffView.h"

namespace {

class ViewSwitch : public ShellFixture {};

TEST_F(ViewSwitch, ViewModesSwapTheOneViewAndKeepTheZoom)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("p.png", 400, 300)}));
    auto* image = qobject_cast<CTiffView*>(Frame().centralWidget());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Enabled(Cmd::ZoomIn));
    // From the starting level, one zoom in reaches level 2; the image view answers the command
    // itself.
    EXPECT_TRUE(Commands().Run(Cmd::ZoomIn));  // handled by the view
    const int level = image->GetZoomLevel();
    EXPECT_EQ(level, 2);

    Doc().SetViewMode(ViewMode::Skew);
    auto* skew = qobject_cast<CSkewView*>(Frame().centralWidget());
    ASSERT_NE(skew, nullptr);
    EXPECT_EQ(skew->GetZoomLevel(), level);

    // Asking for the image-in-layout mode while the skew view is shown leaves that widget in
    // place. Accepting the values then returns the document to Image mode and puts an image view
    // back.
    Doc().SetViewMode(ViewMode::ImageInLayoutView);  // set over the view it has
    EXPECT_EQ(Frame().centralWidget(), skew);
    Commands().Run(Cmd::AcceptValues);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_NE(qobject_cast<CTiffView*>(Frame().centralWidget()), nullptr);
    EXPECT_EQ(qobject_cast<CSkewView*>(Frame().centralWidget()), nullptr);
}

TEST_F(ViewSwitch, SkewAngleAndSkewConvertAcrossThePageWidth)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("p.png", 400, 300)}));
    const int width = Doc().Page().PageWidth();
    ASSERT_GT(width, 0);
    // The angle is set through asin, so the skew is width x sin(angle) = 10.5, which rounds to 11
    // and to -11 for the negative angle. Reading the angle back uses atan(skew / width) instead.
    Doc().Page().SetSkewFromAngle(std::asin(10.5L / width));  // a half rounds away from zero
    EXPECT_EQ(Doc().Page().Skew(), 11);
    Doc().Page().SetSkewFromAngle(-std::asin(10.5L / width));
    EXPECT_EQ(Doc().Page().Skew(), -11);
    EXPECT_NEAR(double(Doc().Page().SkewAngle()), std::atan(-11.0 / width), 1e-12);

    // The region covers rows 40 to 90 and the page's full width, from 0 to PageWidth.
    Doc().Page().SetRegionRows(40, 90);
    const Rect region = Doc().Page().RegionRect();
    EXPECT_EQ(region.left, 0);
    EXPECT_EQ(region.top, 40);
    EXPECT_EQ(region.right, width);
    EXPECT_EQ(region.bottom, 90);
}

}  // namespace
