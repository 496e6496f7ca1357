// Real pages given a dark border: the pipeline's border step makes it paper, so the page
// still segments into its own blocks.
//
// How the fixtures are made: pages of the repository whose scans have no dark border
// (a UNLV magazine page and a Leptonica page of data/pages) are loaded, and black is
// painted into their page image bitmaps the way a scan shows a border: over the outer
// strip of the page along one to four sides, as deep as 2 to 10 % of the page, its inner
// edge wandering by a seeded random walk (ragged), along the whole edge or along part of it;
// and a gutter's shadow, solid at the edge and then speckled more and more thinly inward.
// The painting covers whatever the page had there, as a sheet lying off the scanner's glass
// or a book's edge does. The same page without the border is the reference.
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/stored/LayoutRules.h"
#include "pipeline/PageAnalysis.h"
#include "tests/common/TestEnvironment.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A seeded generator (the constants of the C library's example), for ragged edges and speckle.
struct Random {
    unsigned state;
    unsigned Next()
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
};

void SetBlack(CPageImage& page, int x, int y)
{
    page.GetBits()[static_cast<std::size_t>(y) * page.GetBytesPerRow() + x / 8] &=
        static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
}

// One painted piece of border: along `side` ('l', 'r', 't', 'b'), from `from` to `to` (parts
// of the edge's length), `depth` deep (part of the page across that edge), its inner edge
// wandering by up to `ragged` of the page; `speckle` more of it, beyond, in speckle thinning
// from nearly black to nothing.
struct Piece {
    char side;
    double from, to, depth, ragged, speckle;
};

void Paint(CPageImage& page, const Piece& p, unsigned seed)
{
    const int width = page.GetWidth(), height = page.GetHeight();
    const bool vertical = p.side == 'l' || p.side == 'r';
    const int length = vertical ? height : width;
    const int across = vertical ? width : height;
    const int depth = static_cast<int>(p.depth * across);
    const int ragged = static_cast<int>(p.ragged * across);
    const int speckle = static_cast<int>(p.speckle * across);
    Random random{seed};
    int d = depth;
    for (int l = static_cast<int>(p.from * length); l < static_cast<int>(p.to * length); ++l) {
        // The walk moves a pixel at a time, so the edge wanders over a stretch of the page.
        d = std::clamp(d + static_cast<int>(random.Next() % 3) - 1, depth - ragged, depth + ragged);
        for (int k = 0; k < d + speckle; ++k) {
            if (k >= d && static_cast<int>(random.Next() % speckle) < k - d) continue;
            const int x = p.side == 'l' ? k : p.side == 'r' ? width - 1 - k : l;
            const int y = p.side == 't' ? k : p.side == 'b' ? height - 1 - k : l;
            SetBlack(page, x, y);
        }
    }
}

struct Segmentation {
    SmoothingThresholds thresholds;  // proposed for the page
    int blocks = 0;
    double largestShare = 0;  // the largest basic block's part of the page
    long long borderPixels = 0;
};

// The pipeline's stages up to the basic blocks, with the given thresholds, else with those
// proposed for the page.
Segmentation Segment(const CPageImage& page, const SmoothingThresholds* thresholds = nullptr)
{
    Segmentation s;
    std::unique_ptr<CReducedBitmap> reduced;
    EXPECT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    if (!reduced) return s;
    EXPECT_TRUE(PageAnalysis::ClearPageBorders(*reduced, s.borderPixels).ok());
    s.thresholds = PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page)).proposed;
    std::unique_ptr<CLevelLay> blocks;
    EXPECT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, thresholds ? *thresholds : s.thresholds, blocks).ok());
    if (!blocks) return s;
    s.blocks = blocks->GetCount();
    long long largest = 0;
    for (int i = 0; i < blocks->GetCount(); ++i) largest = std::max(largest, blocks->GetAt(i)->GetRect().Area());
    s.largestShare = static_cast<double>(largest) / (static_cast<double>(reduced->GetRows()) * reduced->GetCols());
    return s;
}

}  // namespace

TEST(RealPagesWithBorders, TheBorderBecomesPaperAndThePageKeepsItsBlocks)
{
    const struct {
        const char* name;
        std::vector<Piece> pieces;
    } borders[] = {
        {"four sides, ragged",
         {{'l', 0, 1, .03, .01, 0}, {'r', 0, 1, .03, .01, 0}, {'t', 0, 1, .02, .01, 0}, {'b', 0, 1, .02, .01, 0}}},
        {"a book's edge on the left", {{'l', 0, 1, .05, .015, 0}}},
        // Deep enough to reach the text of both pages: left in, it joins the lines it touches.
        {"the middle of the right edge, over the text", {{'r', .2, .9, .10, .01, 0}}},
        {"top, and the lower half of the left edge", {{'t', 0, 1, .03, .01, 0}, {'l', .5, 1, .04, .01, 0}}},
        {"a gutter's shadow on the right", {{'r', 0, 1, .02, .005, .02}}},
    };
    for (const char* name : {"unlv/8087_054.3B.tif", "leptonica/pageseg1.tif"}) {
        const QString path = TestEnvironment::RealPagesDir() + "/" + name;
        SCOPED_TRACE(name);
        CPageImage clean;
        ASSERT_TRUE(clean.Load(path).ok()) << "missing fixture " << qPrintable(path);
        const Segmentation reference = Segment(clean);
        ASSERT_GT(reference.blocks, 20);
        ASSERT_LT(reference.largestShare, 0.4);
        unsigned seed = 1;
        for (const auto& border : borders) {
            SCOPED_TRACE(border.name);
            CPageImage page;
            ASSERT_TRUE(page.Load(path).ok());
            for (const Piece& piece : border.pieces) Paint(page, piece, seed++);
            // With the clean page's thresholds the border step alone is seen: the border
            // joins nothing (no block grows by more than a twentieth of the page), and the
            // blocks it painted over are all that is lost.
            const Segmentation same = Segment(page, &reference.thresholds);
            EXPECT_GT(same.borderPixels, 0);
            EXPECT_LT(same.largestShare, reference.largestShare + 0.05);
            EXPECT_GT(same.blocks, reference.blocks * 2 / 3);
            // With the thresholds proposed for the bordered page, as the program runs it: the
            // line spacing is measured with the border made paper, so they are the clean
            // page's.
            const Segmentation own = Segment(page);
            EXPECT_EQ(own.thresholds, reference.thresholds);
            EXPECT_LT(own.largestShare, reference.largestShare + 0.05);
            EXPECT_GT(own.blocks, reference.blocks / 3);
        }
    }
}

namespace {

// The regions of a development page (NAME.zones: "left top width height KIND" a line, an
// inclusive box in page pixels), as rectangles of the reduced page.
std::vector<Rect> ReducedRegions(const QString& path)
{
    std::vector<Rect> regions;
    for (const TestEnvironment::ZoneRegion& z : TestEnvironment::ReadZones(path))
        regions.emplace_back(z.left / 4, z.top / 4, (z.left + z.width) / 4 + 1, (z.top + z.height) / 4 + 1);
    return regions;
}

// The basic blocks of a page as the pipeline makes them by `rules`.
std::vector<Rect> BasicBlocks(const CPageImage& page, const LayoutRules& rules, int& rows, int& cols)
{
    std::unique_ptr<CReducedBitmap> reduced;
    EXPECT_TRUE(PageAnalysis::ReducePage(page, reduced).ok());
    if (!reduced) return {};
    long long cleared = 0;
    EXPECT_TRUE(PageAnalysis::ClearPageBorders(*reduced, cleared, rules.borders).ok());
    const SmoothingThresholds thresholds =
        PageAnalysis::ProposeThresholds(page, *reduced, PageAnalysis::MeasureSpread(page, *reduced)).proposed;
    std::unique_ptr<CLevelLay> blocks;
    EXPECT_TRUE(PageAnalysis::SegmentBasicBlocks(*reduced, thresholds, blocks, rules).ok());
    rows = reduced->GetRows();
    cols = reduced->GetCols();
    std::vector<Rect> rects;
    for (int i = 0; blocks && i < blocks->GetCount(); ++i) rects.push_back(blocks->GetAt(i)->GetRect());
    return rects;
}

}  // namespace

// Development pages scanned with the book's edge round them: thin dark lines in the margins,
// off the page's edge, broken, with the leaves' stripes beside them, on two or three sides.
// Each line is within the smoothing's reach of the print. Every basic block that holds print
// (meets a region of the page's ground truth) lies within the box of those regions, widened
// by the page's edge band: no block holds print and frame together, and none covers half
// the page. Left in, the frame joins print into a block that reaches out to it.
TEST(RealPagesWithBorders, ThePrintInsideABooksEdgeKeepsClearOfIt)
{
    for (const char* name : {"herbdulc_715370375_0056", "herbdulc_715370375_0057", "herbdulc_715370375_0058",
                             "herbdulc_715370375_0059", "glauanno_66072944X_Erster_Teil_I_0029"}) {
        SCOPED_TRACE(name);
        const QString base = TestEnvironment::SourceDir() + "/data/book-roles/" + name;
        CPageImage page;
        ASSERT_TRUE(page.Load(base + ".tif").ok()) << "missing fixture " << qPrintable(base);
        const std::vector<Rect> regions = ReducedRegions(base + ".zones");
        ASSERT_FALSE(regions.empty()) << "missing fixture " << qPrintable(base) << ".zones";
        Rect print = regions.front();
        for (const Rect& r : regions) print.Union(print, r);
        // By the newest rules, or by those of the mark before frame lines were made paper.
        const auto outOfPrint = [&](bool frameLines) {
            int rows = 0, cols = 0;
            const int cuts = frameLines ? StoredRules::NewestMark() : static_cast<int>(kCutsSingleRowsBySpacing);
            const std::vector<Rect> blocks = BasicBlocks(page, StoredRules::ForMark(cuts), rows, cols);
            EXPECT_FALSE(blocks.empty());
            const Rect within(print.left - cols / 40, print.top - rows / 40, print.right + cols / 40,
                              print.bottom + rows / 40);
            std::vector<Rect> out;
            for (const Rect& block : blocks) {
                const bool holdsPrint = std::any_of(regions.begin(), regions.end(),
                                                    [&block](const Rect& r) { return Rect::Intersects(block, r); });
                const bool inside = block.left >= within.left && block.top >= within.top &&
                                    block.right <= within.right && block.bottom <= within.bottom;
                if (holdsPrint && !inside) out.push_back(block);
                if (frameLines) {
                    EXPECT_LT(2 * block.Area(), static_cast<long long>(rows) * cols);
                }
            }
            return out;
        };
        const std::vector<Rect> out = outOfPrint(true);
        for (const Rect& block : out) ADD_FAILURE() << block.left << "," << block.top << "-" << block.right << "," << block.bottom;
        EXPECT_FALSE(outOfPrint(false).empty());
    }
}

// Development pages of dense body text in one column, paragraphs set without space between
// them and rows set touching (descenders meeting the next row's ascenders), with no frame:
// the rows' blocks overlap, and their merge made one block of the column. Each row is a
// block of its own now, and no block covers half the page.
TEST(RealPagesWithRowsSetTouching, NoBlockCoversHalfThePage)
{
    for (const char* name : {"baurodwe_665546211_0060", "dubivehie_775844071_0002_0077",
                             "glauanno_66072944X_Erster_Teil_I_0026"}) {
        SCOPED_TRACE(name);
        const QString path = TestEnvironment::SourceDir() + "/data/book-roles/" + name + ".tif";
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok()) << "missing fixture " << qPrintable(path);
        const auto largestShare = [&page](int cuts) {
            int rows = 0, cols = 0;
            const std::vector<Rect> blocks = BasicBlocks(page, StoredRules::ForMark(cuts), rows, cols);
            EXPECT_GT(blocks.size(), 0u);
            long long largest = 0;
            for (const Rect& block : blocks) largest = std::max(largest, block.Area());
            return static_cast<double>(largest) / (static_cast<double>(rows) * cols);
        };
        EXPECT_LT(largestShare(kCutsTouchingRowsApart), 0.5);
        EXPECT_GT(largestShare(kCutsPrintInsideFrames), 0.5);
    }
}
