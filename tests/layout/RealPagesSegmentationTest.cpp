// Every real 300-dpi page goes through skew estimation, reduction and segmentation.
#include "layout/Block.h"
#include "layout/Histogram.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "platform/PromptService.h"
#include "tests/common/TestEnvironment.h"

#include <QDirIterator>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>

// Loads each page, estimates its skew over the rows the histogram picks, then reduces it by 4 and
// segments it with thresholds taken from both the full and the reduced page.
TEST(RealPages, SkewAndSegmentationOfEveryPage)
{
    QStringList pages;
    QDirIterator it(TestEnvironment::RealPagesDir(), {"*.tif"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) pages << it.next();
    // An empty fixture directory fails here, so the loop cannot pass with nothing checked.
    ASSERT_FALSE(pages.isEmpty()) << "missing fixtures: no real pages in "
                                  << qPrintable(TestEnvironment::RealPagesDir());
    // QDirIterator gives no fixed order, so sorting keeps the page sequence and the failure output
    // the same from run to run.
    pages.sort();

    for (const QString& path : pages) {
        SCOPED_TRACE(qPrintable(path));
        CPageImage page;
        const Status loaded = page.Load(path);
        ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.text());
        // The resolution ratio scales the skew-region search and both spread-factor estimates.
        const float scale = static_cast<float>(page.GetResolutionRatio());

        const CHistogram histogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
        SkewRegion region;
        ASSERT_TRUE(histogram.FindSkewRegion(region, scale).ok());
        const int shear = histogram.EstimateSkew(page.GetBits(), region.firstRow, region.lastRow);
        EXPECT_LE(std::abs(ShearToDegrees(shear, page.GetWidth())), 3.0);  // scanned pages, nearly straight
        int pageBand = 0;
        const double spreadFactor = histogram.GetSpreadFactor(pageBand, scale);

        // A factor of 4 leaves height / 4 rows by integer division, e.g. 3301 rows give 825.
        const CReducedBitmap reduced(page.GetBits(), page.GetHeight(), page.GetWidth(), page.GetBytesPerRow(),
                                     page.GetBytesPerRow(), 4);
        EXPECT_EQ(reduced.GetRows(), page.GetHeight() / 4);
        const CHistogram reducedHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetUsedBytesPerRow());
        int bandHeight = 0;
        // Only the band height of the reduced page is kept here; the spread factor comes from the
        // full page above.
        reducedHistogram.GetSpreadFactor(bandHeight, scale);
        const SmoothingThresholds t = EstimateSmoothingThresholds(reduced.GetCols(), spreadFactor, bandHeight);

        CLevelLay blocks;
        ASSERT_TRUE(reduced.SegmentBlocks(blocks, t.ch, t.cv, t.ca).ok());
        ASSERT_GT(blocks.GetCount(), 0);

        // Numbered in order, inside the page, and no two overlapping after the merge.
        const Rect pageRect(0, 0, reduced.GetCols(), reduced.GetRows());
        // Each block must carry its index as its number, lie in the reduced page with its edges
        // allowed on the border, hold more than 6 black pixels and meet no later block; j starts
        // at i + 1, so each pair is checked once.
        for (int i = 0; i < blocks.GetCount(); ++i) {
            const CBlock* block = blocks.GetAt(i);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->GetNumber(), i);
            EXPECT_TRUE(pageRect.ContainsClosed(block->GetRect()));
            EXPECT_GT(block->GetBlackPix(), 6);
            for (int j = i + 1; j < blocks.GetCount(); ++j)
                EXPECT_FALSE(Rect::Intersects(block->GetRect(), blocks.GetAt(j)->GetRect())) << i << " " << j;
        }
    }
}

namespace {

int PageShear(const CPageImage& page)
{
    const CHistogram histogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
    SkewRegion region;
    // Gives 0 when no skew region is found, so such a page reads as straight.
    if (!histogram.FindSkewRegion(region, 1.0f)) return 0;
    return histogram.EstimateSkew(page.GetBits(), region.firstRow, region.lastRow);
}

}  // namespace

TEST(RealPages, RotatingByTheEstimatedSkewStraightensThePage)
{
    const QString path = TestEnvironment::RealPagesDir() + "/leptonica/feyn.tif";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing fixture " << qPrintable(path);
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok());

    // The page's lines descend slightly to the right; the rotation dialog's value straightens it.
    const int shear = PageShear(page);
    EXPECT_GE(shear, 15);
    // The angle is cut to three decimals before it becomes radians; Rotate must return 1 for the
    // rotation to count.
    const double degrees = TruncateTo3Decimals(ShearToDegrees(shear, page.GetWidth()));
    ASSERT_EQ(page.Rotate(DegreesToRadians(degrees)), 1);
    // A remaining shear of at most 5 counts as straightened.
    EXPECT_LE(std::abs(PageShear(page)), 5);

    // Turned back 2 degrees, it descends by 2 degrees.
    ASSERT_EQ(page.Rotate(DegreesToRadians(-2.0)), 1);
    EXPECT_NEAR(ShearToDegrees(PageShear(page), page.GetWidth()), 2.0, 0.2);
}
