// A real page whose two columns stand closer together than the gaps the smoothing closes.
#include "layout/Block.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "pipeline/PageAnalysis.h"
#include "tests/common/TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// ruempler 0120 sets two columns with 5 units of paper between them and a rule down the
// gutter that the scan kept only in dashes: the gutter runs from x 434 to 439 (image pixels
// 1737 to 1756 of the separator region of its ground truth) over rows 116 to 700, with the
// running head above it. No basic block holds text of both columns.
TEST(RealPages, TheColumnsOfARealPageStayApart)
{
    const QString path = TestEnvironment::SourceDir() + "/data/structure-gt/ruempler_gartenbau_1882_0120.tif";
    CPageImage page;
    ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
    std::unique_ptr<CReducedBitmap> reduced;
    ASSERT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    long long cleared = 0;
    ASSERT_TRUE(PageAnalysis::ClearPageBorders(*reduced, cleared).ok());
    const PageAnalysis::ThresholdProposal proposal =
        PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page, *reduced));
    std::unique_ptr<CLevelLay> blocks;
    ASSERT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, proposal.proposed, blocks).ok());
    const Rect gutter(434, 116, 440, 700);
    int across = 0;
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const Rect r = blocks->GetAt(i)->GetRect();
        const int rows = std::min(r.bottom, gutter.bottom) - std::max(r.top, gutter.top);
        if (r.left < gutter.left && r.right > gutter.right && rows > 0) ++across;
    }
    EXPECT_EQ(across, 0);
}
