// The segmentation and its steps, called with explicit rules, and the thresholds proposed for
// a page.
#include "layout/segmentation/Segmentation.h"
#include "layout/image/PackedPlane.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/PageBorders.h"
#include "platform/PromptService.h"
#include "tests/layout/ReducedPageFixtures.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ReducedPageFixtures;

TEST(Segmentation, VerticalSmoothingJoinsColumnsAndEdges)
{
    struct Case {
        int cv;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {1, ".#....", "##...."},              // row 1 joins the top edge
        {1, "....#", "....#"},                // the last row stays as it is
        {1, "..#.#.", "..#.#."},              // a gap of 2 rows stays open
        {2, "..#.#.", "######"},              // top edge, gap, bottom edge
        {2, "...#...#....", "...#...#...."},  // gaps of 4
        {3, "...#..#.....", "#######....."},
        {3, ".........#..", ".........###"},   // joins the bottom edge
        {3, "............", "............"},   // an empty column stays white
        {12, "............", "############"},  // top and bottom edges are 12 rows apart
        {0, "#.#.", "#.#."},                   // no reach, no join
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " cv " + std::to_string(c.cv));
        PixelPlane plane = PlaneOf(Column(c.before));
        SegmentationSteps::SmoothVertically(plane, c.cv);
        EXPECT_EQ(ColumnText(plane), c.after);
    }

    // Columns are smoothed on their own.
    PixelPlane plane = PlaneOf({"..", "#.", "..", ".."});
    SegmentationSteps::SmoothVertically(plane, 1);
    EXPECT_EQ(PictureOf(plane), (Picture{"#.", "#.", "..", ".."}));

    // So are the columns on either side of the 64th and the last of a wide page.
    struct Wide {
        int x;
        std::string before, after;
    };
    const std::vector<Wide> columns = {
        {1, "#..#........", "####........"},  {62, "..#.........", "###........."},
        {63, "...#..#.....", "#######....."}, {64, ".........#..", ".........###"},
        {65, ".#....#..#..", "##....######"}, {69, "............", "............"},
    };
    PixelPlane wide(12, 70);
    for (const Wide& column : columns)
        for (int y = 0; y < 12; ++y) wide.Set(column.x, y, column.before[y] == '#');
    SegmentationSteps::SmoothVertically(wide, 3);
    for (const Wide& column : columns) {
        std::string after;
        for (int y = 0; y < 12; ++y) after += wide.IsBlack(column.x, y) ? '#' : '.';
        EXPECT_EQ(after, column.after) << "column " << column.x;
    }
    EXPECT_EQ(wide.CountBlack(0, 0, 70), 4);  // the top edge paints no other column
}

TEST(Segmentation, HorizontalSmoothingByGapLength)
{
    struct Case {
        const char* what;
        int ch, ca;
        std::string reduced, work, after;
    };
    const std::vector<Case> cases = {
        {"a white row whitens the work row", 4, 1, "......", "..##..", "......"},
        {"left of the first black pixel is whitened", 4, 1, "...#.#", "######", "...###"},
        {"a gap reaching the row's end is whitened", 4, 1, "#.#...", "######", "###..."},
        {"a gap of Ca pixels is closed", 4, 2, "#..#", "#..#", "####"},
        {"a gap of Ca + 1 pixels stays open", 4, 2, "#...#", "#...#", "#...#"},
        {"a gap of Ch + 1 pixels is opened again", 4, 1, "#.....#", "#######", "#.....#"},
        {"a gap of Ch pixels keeps what the vertical pass closed", 4, 1, "#....#", "######", "######"},
        {"a medium gap closes only its short white runs", 4, 1, "#....#", "#.#..#", "###..#"},
        {"every gap of a row", 3, 1, "..#.#..#....#..", "###############", "..######....#.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelPlane reduced = PlaneOf({c.reduced});
        PixelPlane work = PlaneOf({c.work});
        SegmentationSteps::SmoothHorizontally(reduced, work, c.ch, c.ca);
        EXPECT_EQ(PictureOf(work), Picture{c.after});
    }
}

TEST(Segmentation, CountsBlackPixelsAndTransitionsInsideTheRectangle)
{
    const PixelPlane plane = PlaneOf({
        "##.##.#",
        ".#.....",
        "#######",
    });
    int black = 0, transitions = 0;
    SegmentationSteps::CountPixels(plane, Rect(0, 0, 6, 2), black, transitions);
    EXPECT_EQ(black, 5);
    EXPECT_EQ(transitions, 3);  // the black pixel at column 5's right lies outside
    SegmentationSteps::CountPixels(plane, Rect(0, 0, 7, 3), black, transitions);
    EXPECT_EQ(black, 13);
    EXPECT_EQ(transitions, 3);
}

TEST(Segmentation, CountsRowsOfThousandsOfPixels)
{
    // Rows of thousands of pixels: a solid row and one of alternating pixels, black first.
    constexpr int kCols = 4100;
    PixelPlane plane(2, kCols);
    plane.Fill(0, 0, kCols, true);
    for (int x = 0; x < kCols; x += 2) plane.Set(x, 1, true);
    int black = 0, transitions = 0;
    SegmentationSteps::CountPixels(plane, Rect(0, 0, kCols, 1), black, transitions);
    EXPECT_EQ(black, kCols);
    EXPECT_EQ(transitions, 0);
    EXPECT_EQ(plane.CountBlack(0, 0, kCols), kCols);
    EXPECT_EQ(plane.CountBlack(1, 1, kCols - 1), 2049);
    SegmentationSteps::CountPixels(plane, Rect(0, 1, kCols, 2), black, transitions);
    EXPECT_EQ(black, kCols / 2);
    EXPECT_EQ(transitions, kCols / 2);
    // Columns [1, 4099): black at the even columns 2 to 4098, the last without its neighbour.
    SegmentationSteps::CountPixels(plane, Rect(1, 0, kCols - 1, 2), black, transitions);
    EXPECT_EQ(black, (kCols - 2) + 2049);
    EXPECT_EQ(transitions, 2048);
}

TEST(Segmentation, GrowthFollowsRunsDownwardOnly)
{
    PixelPlane work = PlaneOf({
        "..####....##",
        "...#.###..##",
        "..##...#....",
        ".....###....",
        "............",
    });
    // Row 0's run [2, 6) was taken by the scan.
    work.Fill(0, 2, 6, false);
    Rect rect(2, 0, 6, 1);
    SegmentationSteps::GrowBlock(work, rect, 1, 2, 6);
    EXPECT_EQ(rect, Rect(2, 0, 8, 4));
    EXPECT_EQ(PictureOf(work), (Picture{
                                   "..........##",
                                   "..........##",
                                   "............",
                                   "............",
                                   "............",
                               }));
}

TEST(Segmentation, ATallCombGrowsWithoutDeepRecursion)
{
    // A spine with teeth down to the last of 100000 rows: recursion would need a frame per
    // row and tooth; the growth keeps its own stack.
    constexpr int rows = 100000;
    constexpr int cols = 64;
    PixelPlane work(rows, cols);
    work.Fill(0, 2, 62, true);
    for (int y = 1; y < rows; ++y) {
        std::uint8_t* row = work.Row(y);
        for (int x = 2; x < 62; x += 15) row[x] = 1;
    }
    work.Fill(0, 2, 62, false);
    Rect rect(2, 0, 62, 1);
    SegmentationSteps::GrowBlock(work, rect, 1, 2, 62);
    EXPECT_EQ(rect, Rect(2, 0, 62, rows));
    EXPECT_EQ(work, PixelPlane(rows, cols));
}

TEST(Segmentation, MarginsNeverStartABlock)
{
    Page page(4 * 60, 16);              // 128 x 60 reduced
    page.FillReduced(0, 0, 128, 3);     // rows 0 to 2
    page.FillReduced(0, 10, 6, 40);     // columns 0 to 5
    page.FillReduced(10, 50, 110, 60);  // the last 10 rows (off the corners: no surround)
    CLevelLay level;
    EXPECT_EQ(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({2, 1, 1}), level).problem(),
              (Problem{kNoBlocks, PromptIcon::Exclamation}));
    EXPECT_EQ(level.GetCount(), 0);

    // A block that starts elsewhere grows into them.
    page.FillReduced(20, 40, 23, 60);
    EXPECT_TRUE(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level), (std::vector<Rect>{Rect(10, 40, 110, 60)}));
}

// A scan whose sheet lies on a dark background: a black band along the bottom with a
// ragged upper edge, a black strip down the right short of the blank padding, and a photo
// bleeding off the left edge. The surround is paper; left in, it joins everything into one.
TEST(Segmentation, TheDarkSurroundOfAScanIsPaper)
{
    Page page(4 * 100, 16);             // 128 x 100 reduced
    page.FillReduced(0, 20, 30, 70);    // the photo, half the page's length
    page.FillReduced(50, 20, 110, 30);  // two lines of text
    page.FillReduced(50, 40, 110, 50);
    page.FillReduced(0, 85, 128, 100);   // the surround below the sheet
    page.FillReduced(0, 84, 90, 85);     // and its ragged edge
    page.FillReduced(120, 0, 126, 100);  // beside it; columns 126 and 127 are padding
    const CReducedBitmap reduced = page.Reduce();

    PixelPlane plane = reduced.ToPlane();
    ClearPageBorders(plane);
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 128; ++x) black += plane.IsBlack(x, y);
    EXPECT_EQ(black, 30 * 50 + 2 * 60 * 10);  // the content, whole

    CReducedBitmap cleared = page.Reduce();
    ClearBorders(cleared);
    CLevelLay level;
    ASSERT_TRUE(SegmentPage(cleared, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level),
              (std::vector<Rect>{Rect(0, 20, 30, 70), Rect(50, 20, 110, 30), Rect(50, 40, 110, 50)}));

    // Black that fills a quarter of the page from its edge is content: a black page stays
    // one block (below), and so does a picture filling the lower third.
    Page tall(4 * 100, 16);
    tall.FillReduced(0, 60, 128, 100);
    tall.FillReduced(40, 20, 80, 30);
    CReducedBitmap tallReduced = tall.Reduce();
    ClearBorders(tallReduced);
    ASSERT_TRUE(SegmentPage(tallReduced, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level), (std::vector<Rect>{Rect(40, 20, 80, 30), Rect(0, 60, 128, 100)}));
}

// The leaves of a book seen edge-on beside the sheet: a black band along the left edge, then
// a band of stripes more than half black reaching inward, then the text. The whole of both
// bands is the surround; left in, the stripes join the text beside them into one block.
// Stripes less than half black after the band are content again.
TEST(Segmentation, TheStripedEdgesOfABooksLeavesArePaper)
{
    Page page(4 * 100, 16);           // 128 x 100 reduced
    page.FillReduced(0, 0, 10, 100);  // the surround
    for (int x = 10; x < 30; ++x)     // leaves: each column black in two of three stretches
        for (int y = 0; y < 100; y += 4)
            if ((y / 4 + x) % 3 != 0) page.FillReduced(x, y, x + 1, y + 4);
    page.FillReduced(31, 20, 110, 30);  // two lines of text touching the leaves' band
    page.FillReduced(31, 40, 110, 50);
    PixelPlane plane = page.Reduce().ToPlane();
    ClearPageBorders(plane);
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 128; ++x) black += plane.IsBlack(x, y);
    EXPECT_EQ(black, 2 * 79 * 10);  // the text, whole
    CReducedBitmap cleared = page.Reduce();
    ClearBorders(cleared);
    CLevelLay level;
    ASSERT_TRUE(SegmentPage(cleared, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level), (std::vector<Rect>{Rect(31, 20, 110, 30), Rect(31, 40, 110, 50)}));

    // Stripes only one third black after the band stay as they are.
    Page sparse(4 * 100, 16);
    sparse.FillReduced(0, 0, 10, 100);
    for (int x = 14; x < 30; ++x)
        for (int y = 0; y < 100; y += 4)
            if ((y / 4 + x) % 3 == 0) sparse.FillReduced(x, y, x + 1, y + 4);
    const PixelPlane before = sparse.Reduce().ToPlane();
    PixelPlane kept = before;
    ClearPageBorders(kept);
    for (int y = 0; y < 100; ++y)
        for (int x = 14; x < 30; ++x) EXPECT_EQ(kept.IsBlack(x, y), before.IsBlack(x, y)) << x << "," << y;
}

// A sheet that covers only part of the scan: black along the lower half of the left edge,
// its inner edge ragged, and in the top right corner; two lines of text lie right beside the
// left one. Both are surround, though no whole line of the page is dark, and the text stays
// whole.
TEST(Segmentation, ASurroundOnPartOfAnEdgeFromACornerIsPaper)
{
    Page page(4 * 100, 16);  // 128 x 100 reduced
    for (int y = 50; y < 100; ++y) page.FillReduced(0, y, 12 + (y % 3), y + 1);
    page.FillReduced(96, 0, 128, 24);  // the top right corner
    page.FillReduced(16, 60, 90, 68);  // text beside the ragged edge
    page.FillReduced(16, 72, 90, 80);
    PixelPlane plane = page.Reduce().ToPlane();
    ClearPageBorders(plane);
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 128; ++x) black += plane.IsBlack(x, y);
    EXPECT_EQ(black, 2 * 74 * 8);
    CReducedBitmap cleared = page.Reduce();
    ClearBorders(cleared);
    CLevelLay level;
    ASSERT_TRUE(SegmentPage(cleared, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level), (std::vector<Rect>{Rect(16, 60, 90, 68), Rect(16, 72, 90, 80)}));
}

// Dark frames round the print of a scan, drawn on a page of 256 x 320 reduced pixels with
// three paragraphs of text (lines 6 high at a pitch of 10, words 12 wide 3 apart) from
// column 40 to 217: a book's or scanner's edge solid or broken, thin or wide, whole or
// meeting another at a corner, on one to three sides, touching the page's edge or not, with
// a ruler or a grey strip beside it. Left in, a frame whose sides meet is one block whose
// rectangle lies over the text, and the merge of overlapping blocks takes every line into it.
// The blocks that meet the text are its lines, each a block of its own.
TEST(Segmentation, ThePrintInsideADarkFrameKeepsItsOwnBlocks)
{
    constexpr int kCols = 256, kRows = 320;
    std::vector<Rect> lines;  // each a block of its own: the smoothing joins words, not lines
    for (const int top : {40, 116, 192})
        for (int y = top; y < top + 56; y += 10) lines.emplace_back(40, y, 217, y + 6);
    const auto drawText = [&lines](Page& page) {
        for (const Rect& line : lines)
            for (int x = line.left; x < line.right; x += 15) page.FillReduced(x, line.top, x + 12, line.bottom);
    };
    // A line along `side` about `depth` pixels in from the page's edge, `width` thick, from
    // `from` to `to` along the edge, drawn in pieces of `piece` with `gap` between (none:
    // whole). As a book's edge does, it wanders: a seeded walk moves it by a pixel now and
    // then, up to two either way.
    struct Line {
        char side;
        int depth, width, from, to, piece = 0, gap = 0;
    };
    const auto drawLine = [](Page& page, const Line& l) {
        std::minstd_rand walk(static_cast<unsigned>(l.depth * 31 + l.from));
        int shift = 0;
        for (int a = l.from; a < l.to; ++a) {
            if (a % 6 == 0) shift = std::clamp(shift + static_cast<int>(walk() % 3) - 1, -2, 2);
            if (l.piece && (a - l.from) % (l.piece + l.gap) >= l.piece) continue;
            const int d = l.depth + shift;
            switch (l.side) {
            case 'l': page.FillReduced(d, a, d + l.width, a + 1); break;
            case 'r': page.FillReduced(kCols - d - l.width, a, kCols - d, a + 1); break;
            case 't': page.FillReduced(a, d, a + 1, d + l.width); break;
            default: page.FillReduced(a, kRows - d - l.width, a + 1, kRows - d); break;
            }
        }
    };
    const struct {
        const char* name;
        std::vector<Line> lines;
        bool ruler;  // ticks every 8 rows out from a line at column 22, a grey strip beyond
        bool onlyFrameLines = true;  // no earlier step of the border clearing parts it
    } frames[] = {
        {"solid thin, one side and the top", {{'l', 20, 2, 12, 308}, {'t', 30, 2, 12, 244}}, false},
        {"solid wide, off the page's edge", {{'l', 4, 16, 0, kRows}, {'t', 4, 14, 0, kCols}}, false, false},
        {"broken, on two sides", {{'l', 20, 3, 0, kRows, 100, 6}, {'t', 30, 3, 0, kCols, 100, 6}}, false},
        {"two sides meeting at a corner short of the page's ends",
         {{'l', 20, 2, 24, 272}, {'b', 48, 2, 20, 200}},
         false},
        {"three sides meeting at corners",
         {{'l', 20, 2, 24, 290}, {'t', 24, 2, 20, 236}, {'r', 20, 2, 24, 290}},
         false},
        {"a ruler and a grey strip beside it", {{'l', 22, 2, 0, kRows}, {'t', 30, 2, 0, kCols}}, true},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        Page page(4 * kRows, kCols / 8);
        drawText(page);
        for (const Line& line : frame.lines) drawLine(page, line);
        if (frame.ruler)
            for (int y = 0; y < kRows; ++y) {
                if (y % 8 < 2) page.FillReduced(16, y, 22, y + 1);
                for (int x = 2; x < 12; ++x)
                    if ((x + y) % 2 == 0) page.SetReduced(x, y);
            }
        const auto segmented = [&page](bool frameLines) {
            CReducedBitmap reduced = page.Reduce();
            PixelPlane plane = reduced.ToPlane();
            PageBorderSettings borders;
            borders.frameLines = frameLines;
            ClearPageBorders(plane, borders);
            reduced.SetPixels(plane);
            CLevelLay level;
            EXPECT_TRUE(SegmentPage(reduced, SegmentationRules::WithThresholds({20, 8, 4}), level).ok());
            return BlockRects(level);
        };
        const auto onText = [&](bool frameLines) {
            std::vector<Rect> blocks;
            for (const Rect& block : segmented(frameLines))
                if (std::any_of(lines.begin(), lines.end(),
                                [&block](const Rect& line) { return Rect::Intersects(block, line); }))
                    blocks.push_back(block);
            return blocks;
        };
        EXPECT_EQ(onText(true), lines);
        if (frame.onlyFrameLines) EXPECT_NE(onText(false), lines);
    }
}

TEST(Segmentation, StripsAlongAnEdgeAreTheSheetsEdge)
{
    // A page of 800 rows x 640 columns: the edge bands are 20 rows and 16 columns deep.
    const struct {
        Rect rect;
        bool strip;
    } cases[] = {
        {Rect(625, 0, 640, 300), true},    // down the right edge, over a quarter of it
        {Rect(625, 0, 640, 190), false},   // too short
        {Rect(620, 0, 640, 300), false},   // reaching in beyond the band
        {Rect(0, 100, 16, 400), true},     // the left edge
        {Rect(100, 785, 300, 800), true},  // along the bottom
        {Rect(100, 0, 300, 20), true},     // along the top
        {Rect(100, 0, 200, 20), false},    // a short rule at the top
        {Rect(0, 0, 640, 800), false},     // the whole page
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEdgeStrip(c.rect, 800, 640), c.strip)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

TEST(Segmentation, FullBlackA4PageIsOneBlock)
{
    Page page(3508, 78);
    std::fill(page.bits.begin(), page.bits.end(), 0x00);
    CLevelLay level;
    ASSERT_TRUE(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    ASSERT_EQ(level.GetCount(), 1);
    const CBlock* block = level.GetAt(0);
    EXPECT_EQ(block->GetRect(), Rect(0, 3, 624, 877));
    EXPECT_EQ(block->GetBlackPix(), 624 * (877 - 3));
    EXPECT_EQ(block->GetWBTrans(), 0);
    EXPECT_EQ(block->GetNumber(), 0);
    EXPECT_EQ(block->GetType(), kBlockUnclassified);
}

TEST(Segmentation, StrokesJoinedAtTheirBottomMergeIntoOneBlock)
{
    Page page(4 * 60, 16);
    page.FillReduced(20, 10, 23, 40);  // left stroke
    page.FillReduced(60, 10, 63, 40);  // right stroke
    page.FillReduced(20, 40, 63, 43);  // the bar joining them
    const CReducedBitmap reduced = page.Reduce();
    EXPECT_EQ(ExtractCandidates(reduced, reduced.ToPlane(), SegmentationRules::WithThresholds({2, 1, 1})).size(), 2u);
    CLevelLay level;
    ASSERT_TRUE(SegmentPage(reduced, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(BlockRects(level), (std::vector<Rect>{Rect(20, 10, 63, 43)}));
    EXPECT_EQ(level.GetAt(0)->GetBlackPix(), (3 * 30) * 2 + 43 * 3 + 3 * 30);  // counted twice, then summed
}

TEST(Segmentation, SegmentationFiltersNumbersAndRepeats)
{
    Page page(4 * 60, 16);
    page.FillReduced(10, 10, 16, 11);  // 6 black pixels: dropped
    page.FillReduced(30, 10, 37, 11);  // 7: kept
    // An L of 77 pixels in a 38 x 40 rectangle (1520 / 77 = 19): kept; one column wider
    // (1560 / 78 = 20) it would be dropped.
    page.FillReduced(50, 12, 51, 52);
    page.FillReduced(50, 51, 88, 52);
    page.FillReduced(100, 20, 101, 50);  // a 1 x 30 vertical line
    const CReducedBitmap reduced = page.Reduce();
    const std::vector<std::uint8_t> before(reduced.GetBits(), reduced.GetBits() + reduced.GetSize());

    CLevelLay level;
    ASSERT_TRUE(SegmentPage(reduced, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    const std::vector<Rect> expected{Rect(30, 10, 37, 11), Rect(50, 12, 88, 52), Rect(100, 20, 101, 50)};
    EXPECT_EQ(BlockRects(level), expected);
    for (int i = 0; i < level.GetCount(); ++i) EXPECT_EQ(level.GetAt(i)->GetNumber(), i);
    EXPECT_EQ(level.GetAt(1)->GetBlackPix(), 77);

    CLevelLay again;
    ASSERT_TRUE(SegmentPage(reduced, SegmentationRules::WithThresholds({2, 1, 1}), again).ok());
    EXPECT_EQ(BlockRects(again), expected);
    EXPECT_EQ(std::vector<std::uint8_t>(reduced.GetBits(), reduced.GetBits() + reduced.GetSize()), before);

    page.FillReduced(88, 51, 89, 52);  // one more pixel to the foot
    CLevelLay wider;
    ASSERT_TRUE(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({2, 1, 1}), wider).ok());
    EXPECT_EQ(BlockRects(wider), (std::vector<Rect>{Rect(30, 10, 37, 11), Rect(100, 20, 101, 50)}));
}

// A 5 alone on its rows, its flag (4 pixels, too few for a block) over the bowl: the row
// between them is white across the page, so the horizontal pass parts what the vertical pass
// joined, as the reduction does where it keeps a page row that falls into the gap between
// the strokes. One white row between: the flag is a stroke of the glyph and stays with it.
// Two rows, a flag beside the bowl, or one that would bring the bowl's rectangle into a
// block beside it: the speck is dropped, as specks are.
TEST(Segmentation, AStrokeTheReductionPartedFromItsGlyphStaysWithIt)
{
    const Rect bowl(60, 22, 65, 27);
    struct Case {
        const char* name;
        Rect flag;
        std::vector<Rect> blocks;
        bool besideABlock = false;
    };
    const std::vector<Case> cases{
        {"one row over", Rect(60, 20, 64, 21), {Rect(60, 20, 65, 27)}},
        {"one row under", Rect(61, 28, 65, 29), {Rect(60, 22, 65, 29)}},
        {"two rows over", Rect(60, 19, 64, 20), {bowl}},
        {"beside", Rect(68, 22, 72, 23), {bowl}},
        {"into a block beside", Rect(57, 20, 61, 21), {Rect(40, 12, 59, 22), bowl}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(4 * 60, 16);
        page.FillReduced(bowl.left, bowl.top, bowl.right, bowl.bottom);
        page.FillReduced(c.flag.left, c.flag.top, c.flag.right, c.flag.bottom);
        if (c.besideABlock) {  // an L whose rectangle reaches over the flag, its ink far from it
            page.FillReduced(40, 12, 59, 14);
            page.FillReduced(40, 12, 43, 22);
        }
        CLevelLay level;
        ASSERT_TRUE(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({2, 3, 1}), level).ok());
        EXPECT_EQ(BlockRects(level), c.blocks);
    }
}

TEST(Segmentation, ThresholdsDecideWhatJoins)
{
    // A line, two words 3 columns apart, and another line, each 2 blank rows apart.
    Page page(4 * 60, 16);
    page.FillReduced(10, 14, 50, 18);
    page.FillReduced(10, 20, 30, 24);
    page.FillReduced(33, 20, 50, 24);
    page.FillReduced(10, 26, 50, 30);
    const Rect lineAbove(10, 14, 50, 18), lineBelow(10, 26, 50, 30);
    const Rect word1(10, 20, 30, 24), word2(33, 20, 50, 24), words(10, 20, 50, 24);
    struct Case {
        int ch, cv, ca;
        std::vector<Rect> blocks;
    };
    const std::vector<Case> cases = {
        {2, 1, 1, {lineAbove, word1, word2, lineBelow}},
        {3, 1, 2, {lineAbove, word1, word2, lineBelow}},  // a medium gap the vertical pass left open
        {4, 1, 3, {lineAbove, words, lineBelow}},         // a gap of Ca
        {3, 9, 1, {lineAbove, words, lineBelow}},         // the vertical pass closed the medium gap
        {3, 8, 1, {lineAbove, word1, word2, lineBelow}},  // ... but not with 9 rows to bridge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Ch " << c.ch << " Cv " << c.cv << " Ca " << c.ca);
        CLevelLay level;
        ASSERT_TRUE(SegmentPage(page.Reduce(), SegmentationRules::WithThresholds({c.ch, c.cv, c.ca}), level).ok());
        EXPECT_EQ(BlockRects(level), c.blocks);
    }
}

// A column of twelve rows of type set touching (bodies 5 high at a pitch of 10, words 12 wide
// 3 apart), each word with a descender 3 rows down and an ascender 3 rows up beside it: the
// strokes of one row reach the rows of the next one's, so the rows' rectangles overlap and,
// with a vertical threshold above the pitch, their ink joins too. Parted, each row of type is
// a block of its own; left whole, the merge makes one block of the column. Rows at no one
// pitch stay as the merge makes them.
TEST(Segmentation, RowsOfTypeSetTouchingAreBlocksOfTheirOwn)
{
    constexpr int kCols = 256, kRows = 200;
    // Every other row's words `stagger` further right.
    const auto drawRows = [](Page& page, const std::vector<int>& tops, int stagger = 0) {
        for (size_t i = 0; i < tops.size(); ++i)
            for (int x = 40 + static_cast<int>(i % 2) * stagger, y = tops[i]; x + 12 <= 217; x += 15) {
                page.FillReduced(x, y, x + 12, y + 5);
                page.FillReduced(x + 2, y + 5, x + 3, y + 8);
                page.FillReduced(x + 8, y - 3, x + 9, y);
            }
    };
    const auto segmented = [](const Page& page, bool parted, const SmoothingThresholds& thresholds) {
        SegmentationRules rules = SegmentationRules::WithThresholds(thresholds);
        rules.touchingRows.parted = parted;
        CLevelLay level;
        EXPECT_TRUE(SegmentPage(page.Reduce(), rules, level).ok());
        return BlockRects(level);
    };
    std::vector<int> tops;
    for (int y = 40; y < 160; y += 10) tops.push_back(y);
    Page page(4 * kRows, kCols / 8);
    drawRows(page, tops);
    for (const SmoothingThresholds& thresholds : {SmoothingThresholds{20, 1, 4}, SmoothingThresholds{20, 15, 5}}) {
        SCOPED_TRACE(testing::Message() << "Cv " << thresholds.cv);
        const std::vector<Rect> rows = segmented(page, true, thresholds);
        ASSERT_EQ(rows.size(), tops.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // The row's body whole, and nothing of the bodies above or below it.
            EXPECT_LE(rows[i].top, tops[i]);
            EXPECT_GE(rows[i].bottom, tops[i] + 5);
            if (i > 0) EXPECT_GE(rows[i].top, tops[i - 1] + 5);
            if (i + 1 < rows.size()) EXPECT_LE(rows[i].bottom, tops[i + 1]);
            EXPECT_EQ(rows[i].left, 40);
        }
        const std::vector<Rect> whole = segmented(page, false, thresholds);
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole.front(), Rect(40, 37, 217, 158));
    }

    std::vector<int> pairs;  // rows in pairs, 6 apart within a pair and 10 between pairs
    for (int y = 30; pairs.size() < 14; y += 16) pairs.insert(pairs.end(), {y, y + 6});
    Page uneven(4 * kRows, kCols / 8);
    drawRows(uneven, pairs, 7);
    const std::vector<Rect> merged = segmented(uneven, false, {20, 15, 5});
    EXPECT_EQ(merged.size(), 1u);
    EXPECT_EQ(segmented(uneven, true, {20, 15, 5}), merged);
}

// A line set with a space after every letter: the letters stand further apart than the
// smoothing closes, and a light letter (a stem of 5 pixels) is too small to pass the block
// filter. Letters of one height on one row at one spacing are one block, as close-set type
// is; fewer letters, dots, letters far apart for their height or at no one spacing, and a row
// a block reaches into, stay as the smoothing left them.
TEST(Segmentation, ALetterSpacedLineIsOneBlock)
{
    // Glyphs 5 units high from row 20: 'o' a ring 3 wide (12 pixels), 'l' a stem (5 pixels),
    // '.' a dot 2 x 2.
    enum Glyph { o, l, dot };
    struct Letter {
        int x;
        Glyph glyph;
    };
    const auto rect = [](const Letter& letter) {
        switch (letter.glyph) {
        case o: return Rect(letter.x, 20, letter.x + 3, 25);
        case l: return Rect(letter.x + 1, 20, letter.x + 2, 25);
        case dot: return Rect(letter.x, 23, letter.x + 2, 25);
        }
        return Rect();
    };
    const Rect line(10, 40, 60, 45);  // a line of close-set type under the row
    const Rect bar(35, 10, 36, 22);   // a stroke from above that ends inside the row
    struct Case {
        const char* what;
        std::vector<Letter> letters;
        std::vector<Rect> blocks;
        bool withBar = false;
        bool joined = true;
    };
    const std::vector<Letter> spaced{{20, o}, {30, o}, {40, l}, {50, o}, {60, o}, {70, l}};
    const Rect o20(20, 20, 23, 25), o30(30, 20, 33, 25), o50(50, 20, 53, 25), o60(60, 20, 63, 25);
    const std::vector<Case> cases{
        {"six letters 7 or 8 apart, two of them stems", spaced, {Rect(20, 20, 72, 25), line}},
        {"the same, not joined by the rules", spaced, {o20, o30, o50, o60, line}, false, false},
        {"three letters", {{20, o}, {30, o}, {40, o}}, {o20, o30, Rect(40, 20, 43, 25), line}},
        {"dots at the letters' spacing",
         {{20, dot}, {30, dot}, {40, dot}, {50, dot}, {60, dot}, {70, dot}, {80, dot}},
         {line}},
        {"letters 12 apart, more than two of their heights",
         {{20, o}, {35, o}, {50, o}, {65, o}, {80, o}},
         {o20, Rect(35, 20, 38, 25), o50, Rect(65, 20, 68, 25), Rect(80, 20, 83, 25), line}},
        {"gaps of 3, 12, 4, 14: no one spacing",
         {{20, o}, {26, o}, {41, o}, {48, o}, {65, o}},
         {o20, Rect(26, 20, 29, 25), Rect(41, 20, 44, 25), Rect(48, 20, 51, 25), Rect(65, 20, 68, 25), line}},
        {"a stroke from above ends between two letters",
         {{20, o}, {30, o}, {40, o}, {50, o}, {60, o}},
         {bar, o20, o30, Rect(40, 20, 43, 25), o50, o60, line},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(4 * 60, 16);
        for (const Letter& letter : c.letters) {
            const Rect r = rect(letter);
            if (letter.glyph != o) {
                page.FillReduced(r.left, r.top, r.right, r.bottom);
                continue;
            }
            page.FillReduced(r.left, r.top, r.right, r.top + 1);
            page.FillReduced(r.left, r.bottom - 1, r.right, r.bottom);
            page.FillReduced(r.left, r.top, r.left + 1, r.bottom);
            page.FillReduced(r.right - 1, r.top, r.right, r.bottom);
        }
        page.FillReduced(line.left, line.top, line.right, line.bottom);
        if (c.withBar) page.FillReduced(bar.left, bar.top, bar.right, bar.bottom);
        SegmentationRules rules = SegmentationRules::WithThresholds({20, 1, 1});
        rules.letterSpacedRows.joined = c.joined;
        CLevelLay level;
        ASSERT_TRUE(SegmentPage(page.Reduce(), rules, level).ok());
        EXPECT_EQ(BlockRects(level), c.blocks);
    }
}

TEST(SmoothingThresholds, ProposedThresholds)
{
    EXPECT_EQ(EstimateSmoothingThresholds(620, 0.5, 10), (SmoothingThresholds{41, 15, 5}));
    EXPECT_EQ(EstimateSmoothingThresholds(624, 0.0, 40), (SmoothingThresholds{41, 1, 4}));    // Cv -20, Ca 0
    EXPECT_EQ(EstimateSmoothingThresholds(624, 2.0, 15), (SmoothingThresholds{41, 35, 16}));  // A 15.5 rounds up
    EXPECT_EQ(EstimateSmoothingThresholds(0, 0.0, 0), (SmoothingThresholds{0, 20, 4}));
}

TEST(SmoothingThresholds, ProposedThresholdsFallBackToTheResolutionWhenNoTextLinesWereMeasured)
{
    struct Case {
        const char* what;
        double spreadFactor;
        int bandHeight;
        int resolution;
        SmoothingThresholds expected;
    };
    // At 300 dpi lines of 5 to 40 points are 6 to 41 reduced rows; 10-point lines are 10.
    const Case cases[] = {
        {"plausible lines keep the measured rule", 0.8, 12, 300, {41, 18, 10}},
        {"smallest plausible line", 0.5, 6, 300, {41, 17, 4}},
        {"largest plausible line", 0.5, 41, 300, {41, 1, 14}},
        {"no band measured", 0.0, 0, 300, {41, 15, 5}},
        {"a picture as the band", 0.3, 200, 300, {41, 15, 5}},
        {"band below 5 points", 0.5, 5, 300, {41, 15, 5}},
        {"band above 40 points", 0.5, 42, 300, {41, 15, 5}},
        {"gaps of more than four lines", 4.5, 12, 300, {41, 15, 5}},
        {"no resolution counts as 300 dpi", 0.0, 0, 0, {41, 15, 5}},
        // At 600 dpi 12 rows are lines of 5.8 points, 10-point lines 21 rows.
        {"600 dpi", 0.5, 12, 600, {41, 14, 6}},
        {"600 dpi, no band", 0.0, 0, 600, {41, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProposeSmoothingThresholds(620, c.spreadFactor, c.bandHeight, c.resolution), c.expected);
    }
}
