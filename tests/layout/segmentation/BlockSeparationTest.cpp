// A picture set into text: its rectangle reaches over the ends of lines it does not touch,
// and the merge of overlapping blocks must not make them one block. A label the picture
// surrounds stays with it. A rule between two columns of text, or two columns of a table,
// closer to them than the smoothing's gaps: the text on its sides must not join through it.
// A rule across the page over a footnote: the body above and the footnote below must not
// join through it either, while an underline stays with its word and a ruled table whole.
#include "layout/segmentation/BlockSeparation.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/Segmentation.h"
#include "tests/common/ReducedPage.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Page = TestEnvironment::ReducedPage;

// A dense 80 x 120 photograph at (20, 40) whose hand reaches 8 units further right over
// rows 120 to 129, three text lines beside it (rows 60, 72 and 84, 6 rows each) that start
// at column 104, right of the photograph's body but left of its hand, and one more line
// (rows 140 to 145) that starts at column 103, three columns of paper right of the body.
Page PhotoBesideText()
{
    Page page(200, 256);
    page.Fill(20, 40, 100, 160);
    page.Fill(100, 120, 108, 130);
    for (int top : {60, 72, 84}) page.Fill(104, top, 200, top + 6);
    page.Fill(103, 140, 200, 146);
    return page;
}

}  // namespace

TEST(BlockSeparation, APictureGivesUpItsEdgeToTheTextLinesBesideIt)
{
    // The photograph gives up the end of its hand (cheaper than its top rows above the first
    // line) so that, its right edge counted as the global analysis's profiles count it, one
    // column of paper lies before the lines: right edge 102 before the lines at 104, then 101
    // before the line at 103. The lines stay blocks of their own.
    const std::vector<Rect> expected{Rect(20, 40, 101, 160), Rect(104, 60, 200, 66), Rect(104, 72, 200, 78),
                                     Rect(104, 84, 200, 90), Rect(103, 140, 200, 146)};
    EXPECT_EQ(PhotoBesideText().Blocks(), expected);
}

TEST(BlockSeparation, ALabelInsideAPictureStaysWithIt)
{
    // A white window in the photograph holds a label: no edge of the picture can leave it
    // out for less than the picture's body, so the merge makes them one block.
    Page page(200, 256);
    page.Fill(20, 40, 100, 160);
    page.Fill(40, 80, 80, 100, false);
    page.Fill(45, 88, 75, 92);
    EXPECT_EQ(page.Blocks(), std::vector<Rect>{Rect(20, 40, 100, 160)});
}

TEST(BlockSeparation, OnlyLargeDenseBlocksArePictures)
{
    struct Case {
        Rect rect;
        int blackPixels;
        bool picture;
    };
    // Pictures are at least 38 units each way and at least 40 % black.
    for (const Case& c : {Case{Rect(0, 0, 80, 120), 9600, true}, Case{Rect(0, 0, 80, 120), 3840, true},
                          Case{Rect(0, 0, 80, 120), 3839, false}, Case{Rect(0, 0, 37, 120), 4440, false},
                          Case{Rect(0, 0, 200, 37), 7400, false}}) {
        BlockCandidate candidate;
        candidate.rect = c.rect;
        candidate.blackPixels = c.blackPixels;
        EXPECT_EQ(IsPictureCandidate(candidate), c.picture) << c.rect.right << "x" << c.rect.bottom;
    }
}

namespace {

// Lines of text 4 rows high at a pitch of 7 rows from row `firstTop` on, within columns
// [left, right): words of four letter stems one unit wide, 2 units apart, 3 units of space
// between words; a descender of 2 rows under each word and an ascender of 1 row over it,
// so no row between lines is blank. Returns the rectangle the ink covers.
Rect FillTextColumn(Page& page, int left, int right, int lastRow = 320, int firstTop = 40)
{
    Rect covered(right, firstTop, left, firstTop);
    for (int top = firstTop; top + 7 <= lastRow; top += 7)
        for (int x = left; x + 10 <= right; x += 13) {
            for (int stem : {0, 3, 6, 9}) page.Fill(x + stem, top, x + stem + 1, top + 4);
            page.Fill(x + 3, top + 4, x + 4, top + 6);
            page.Fill(x + 6, top - 1, x + 7, top);
            covered = Rect(std::min(covered.left, x), firstTop - 1, std::max(covered.right, x + 10), top + 6);
        }
    return covered;
}

std::vector<Rect> Sorted(std::vector<Rect> rects)
{
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; });
    return rects;
}

// The thresholds close gaps of up to 4 units, as on a page of small type: the 3 units of
// paper either side of a rule one unit wide, and the 3 rows between lines.
constexpr int kCh = 40;
constexpr int kCv = 4;
constexpr int kCa = 4;

}  // namespace

// Whether `blocks` are the two columns of text, kept apart, and the rule between them: the
// blocks on either side hold their column's ink, less paper beside the rule than what the
// global analysis's profiles need to see one empty column between them and the rule.
::testing::AssertionResult ColumnsAndRule(const std::vector<Rect>& blocks, const Rect& left, const Rect& right,
                                          const Rect& rule)
{
    if (blocks.size() != 3) return ::testing::AssertionFailure() << blocks.size() << " blocks";
    const Rect& l = blocks[0];
    const Rect& r = blocks[2];
    if (blocks[1] != rule)
        return ::testing::AssertionFailure() << "rule " << blocks[1].left << " " << blocks[1].top << " "
                                             << blocks[1].right << " " << blocks[1].bottom;
    if (!l.ContainsClosed(left) || l.right + 2 > rule.left) return ::testing::AssertionFailure() << "left column";
    if (!r.ContainsClosed(right) || rule.right + 2 > r.left) return ::testing::AssertionFailure() << "right column";
    return ::testing::AssertionSuccess();
}

TEST(BlockSeparation, ARuleBetweenTwoColumnsKeepsThemApartAndIsABlockOfItsOwn)
{
    // Two columns with 3 units of paper either side of the rule at column 127, which runs
    // from row 30 to row 330. The thresholds close the gaps: one block without the rule.
    auto twoColumns = [](Page& page, Rect& left, Rect& right) {
        left = FillTextColumn(page, 23, 124);
        ASSERT_EQ(left.right, 124);
        right = FillTextColumn(page, 131, 238);
        ASSERT_EQ(right.left, 131);
    };
    Rect left, right;
    Page page(400, 256);
    twoColumns(page, left, right);
    page.Fill(127, 30, 128, 330);
    {
        // The smoothing alone joins the lines of both columns through the rule.
        const PixelPlane plane = page.Reduced().ToPlane();
        PixelPlane work = plane;
        SegmentationSteps::SmoothVertically(work, kCv);
        SegmentationSteps::SmoothHorizontally(plane, work, kCh, kCa);
        EXPECT_EQ(work.FindWhite(41, 110, 145), 145);
    }
    EXPECT_TRUE(ColumnsAndRule(Sorted(page.Blocks(kCh, kCv, kCa)), left, right, Rect(127, 30, 128, 330)));

    // A scanned rule that shows in every other row only, or a rule three quarters of a unit
    // thin that the one page pixel in four of the reduced page misses: its ink is found
    // where any of the four pixels a layout unit stands for is black. The rule the reduced
    // page does not show is no block, but keeps the columns apart all the same.
    Page broken(400, 256);
    twoColumns(broken, left, right);
    for (int y = 30; y < 330; y += 2) broken.Fill(127, y, 128, y + 1);
    EXPECT_TRUE(ColumnsAndRule(Sorted(broken.Blocks(kCh, kCv, kCa)), left, right, Rect(127, 30, 128, 329)));
    Page thin(400, 256);
    twoColumns(thin, left, right);
    for (int y = 30; y < 330; ++y)
        for (int px : {4 * 127, 4 * 127 + 1})
            thin.bits[static_cast<std::size_t>(4 * y) * thin.bytesPerRow + px / 8] &=
                static_cast<std::uint8_t>(~(0x80 >> (px % 8)));
    const std::vector<Rect> apart = Sorted(thin.Blocks(kCh, kCv, kCa));
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_TRUE(apart[0].ContainsClosed(left) && apart[0].right <= 125);
    EXPECT_TRUE(apart[1].ContainsClosed(right) && apart[1].left >= 130);
}

TEST(BlockSeparation, ALineAcrossTheEndOfARuleStaysWhole)
{
    // A running head over both columns crosses the rule's top, which reaches 2 rows above
    // it: the head is one block, down to its own last row, and the rule starts below it.
    Page page(400, 256);
    page.Fill(23, 20, 238, 24);
    const Rect left = FillTextColumn(page, 23, 124);
    const Rect right = FillTextColumn(page, 131, 238);
    page.Fill(127, 18, 128, 330);
    std::vector<Rect> blocks = Sorted(page.Blocks(kCh, kCv, kCa));
    const auto head = std::find_if(blocks.begin(), blocks.end(), [](const Rect& r) { return r.top < 20; });
    ASSERT_NE(head, blocks.end());
    EXPECT_TRUE(head->ContainsClosed(Rect(23, 20, 238, 24)) && head->bottom == 24);
    blocks.erase(head);
    EXPECT_TRUE(ColumnsAndRule(blocks, left, right, Rect(127, 24, 128, 330)));
}

TEST(BlockSeparation, NoRuleWhereNoneIsPrinted)
{
    struct Case {
        const char* name;
        Page page;
        std::vector<Rect> blocks;
    };
    // One column of text whose lines each have a letter one unit wide at column 127, with
    // 3 units of space either side: a stack of letters, inked only along the lines.
    Page stack(400, 256);
    const Rect stackLeft = FillTextColumn(stack, 23, 124);
    const Rect stackRight = FillTextColumn(stack, 131, 238);
    for (int top = 40; top + 7 <= 320; top += 7) stack.Fill(127, top, 128, top + 4);
    // An engraving: vertical hatching, one unit wide every third column, inked all the way
    // down with no paper between lines.
    Page hatching(400, 256);
    for (int x = 40; x < 200; x += 3) hatching.Fill(x, 40, x + 1, 320);
    // A rule with text on one side only: the frame of a column, nothing for it to part.
    Page margin(400, 256);
    const Rect column = FillTextColumn(margin, 23, 124);
    margin.Fill(127, 30, 128, 330);
    for (const Case& c :
         {Case{"stack of letters", stack, {Rect(stackLeft.left, stackLeft.top, stackRight.right, stackLeft.bottom)}},
          Case{"hatching", hatching, {Rect(40, 40, 200, 320)}},
          Case{"rule beside one column", margin, {Rect(column.left, 30, 128, 330)}}})
        EXPECT_EQ(Sorted(c.page.Blocks(kCh, kCv, kCa)), c.blocks) << c.name;
}

namespace {

// Thresholds that join lines up to 8 rows apart: through a rule 7 rows under the body and
// 5 rows over the footnote, though not across the 12 rows between them without it.
constexpr int kRuleCv = 8;

}  // namespace

TEST(BlockSeparation, ARuleOverAFootnoteKeepsItFromTheBodyAndIsABlockOfItsOwn)
{
    // Body lines down to row 178, a short rule at row 185 under the first quarter of the
    // column, the footnote's lines from row 190.
    Page page(400, 256);
    const Rect body = FillTextColumn(page, 23, 238, 180);
    ASSERT_EQ(body.bottom, 179);
    const Rect rule(23, 185, 83, 186);
    page.Fill(rule.left, rule.top, rule.right, rule.bottom);
    const Rect footnote = FillTextColumn(page, 23, 238, 240, 191);
    {
        // The smoothing alone joins the body to the footnote through the rule.
        const PixelPlane plane = page.Reduced().ToPlane();
        PixelPlane work = plane;
        SegmentationSteps::SmoothVertically(work, kRuleCv);
        bool joined = true;
        for (int y = body.bottom - 1; y <= footnote.top + 1; ++y) joined = joined && work.IsBlack(26, y);
        EXPECT_TRUE(joined);
    }
    const std::vector<Rect> blocks = page.Blocks(kCh, kRuleCv, kCa);
    ASSERT_EQ(blocks.size(), 3u);
    // Scan order: the body, the rule, the footnote; one row of paper (two in rectangles that
    // count both edges) between each and the next.
    EXPECT_TRUE(blocks[0].ContainsClosed(body) && blocks[0].bottom + 2 <= rule.top);
    EXPECT_EQ(blocks[1], rule);
    EXPECT_TRUE(blocks[2].ContainsClosed(footnote) && rule.bottom + 2 <= blocks[2].top);

    // A rule thinner than a unit between the rows the reduction keeps is found on the cells
    // of the page: the reduced page does not show it, so it is no block, and nothing joins.
    Page thin(400, 256);
    FillTextColumn(thin, 23, 238, 180);
    FillTextColumn(thin, 23, 238, 240, 191);
    for (int px = 4 * rule.left; px < 4 * rule.right; ++px)
        thin.bits[static_cast<std::size_t>(4 * rule.top + 2) * thin.bytesPerRow + px / 8] &=
            static_cast<std::uint8_t>(~(0x80 >> (px % 8)));
    const CReducedBitmap reduced = thin.Reduced();
    EXPECT_EQ(FindHorizontalRules(reduced.AnyInkCellPlane(), reduced.ToPlane()), std::vector<Rect>{rule});
    EXPECT_EQ(thin.Blocks(kCh, kRuleCv, kCa).size(), 2u);
}

// A running head (one row of words from column 80 to 168, rows 21 to 27) over a rule across
// the measure at row 28, the text's first letters touching it from row 29 and its first stem
// under the rule's left end; the text's last row ends at row 175. Where the rule is looked for
// under a running head it keeps head and text apart and is no block (the paper cut along it
// is 2 rows each side); looked for only where it stands free, all is one block. The same
// lower on the page is no running head's. A rule a little askew (a row lower from column 200)
// is found along all its length and both its rows.
TEST(BlockSeparation, ARuleUnderTheRunningHeadKeepsItFromTheTextThoughLettersTouchIt)
{
    const auto blocks = [](const Page& page, bool underHeadRow) {
        SegmentationRules rules = SegmentationRules::WithThresholds({kCh, kRuleCv, kCa});
        rules.touchingRows.parted = false;
        rules.horizontalRules.underHeadRow = underHeadRow;
        CLevelLay level;
        EXPECT_TRUE(SegmentPage(page.Reduced(), rules, level).ok());
        std::vector<Rect> rects;
        for (int i = 0; i < level.GetCount(); ++i) rects.push_back(level.GetAt(i)->GetRect());
        return rects;
    };
    const auto drawn = [](int down, int stepAt) {
        Page page(400, 256);
        FillTextColumn(page, 80, 180, down + 29, down + 22);
        page.Fill(23, down + 28, stepAt, down + 29);
        page.Fill(stepAt, down + 29, 231, down + 30);
        FillTextColumn(page, 23, 231, down + 180, down + 30);
        return page;
    };
    const Page headed = drawn(0, 231);
    EXPECT_EQ(blocks(headed, true), (std::vector<Rect>{Rect(80, 21, 168, 26), Rect(23, 31, 228, 176)}));
    EXPECT_EQ(blocks(headed, false), std::vector<Rect>{Rect(23, 21, 231, 176)});
    EXPECT_EQ(blocks(drawn(100, 231), true), std::vector<Rect>{Rect(23, 121, 231, 276)});

    const CReducedBitmap askew = drawn(0, 200).Reduced();
    HorizontalRuleSettings settings;
    settings.underHeadRow = true;
    EXPECT_EQ(FindRulesUnderHeadRow(askew.AnyInkCellPlane(), askew.ToPlane(), settings, {}),
              std::vector<Rect>{Rect(23, 28, 231, 30)});
}

TEST(BlockSeparation, NoRuleAcrossThePageWhereNoneStandsAlone)
{
    struct Case {
        const char* name;
        Page page;
        std::vector<Rect> blocks;
    };
    // A word of letter stems one unit wide every third column, rows 100 to 104, underlined
    // along its whole width right under its letters.
    Page underlined(400, 256);
    underlined.Paint(40, 100, 100, 105, [](int x, int) { return x % 3 == 1; });
    underlined.Fill(40, 105, 100, 106);
    // An engraving's cross-hatching: lines across it every third row, down it every 30th
    // column. Its outermost lines have paper on one side.
    Page hatching(400, 256);
    for (int y = 100; y < 140; y += 3) hatching.Fill(40, y, 200, y + 1);
    for (int x = 40; x < 200; x += 30) hatching.Fill(x, 100, x + 1, 140);
    // A ruled table of four rows of cells 16 units high and four columns 40 wide, one word in
    // each cell: the rules between its rows lie close above and below one another, and its
    // sides rise from the ends of its top and bottom rules.
    Page table(400, 256);
    for (int y = 100; y <= 164; y += 16) table.Fill(40, y, 200, y + 1);
    for (int x : {40, 80, 120, 160, 199}) table.Fill(x, 100, x + 1, 165);
    for (int y = 100; y < 164; y += 16)
        for (int x = 40; x < 200; x += 40)
            table.Paint(x + 8, y + 6, x + 30, y + 11, [](int c, int) { return c % 3 == 0; });
    for (const Case& c :
         {Case{"underline under its letters", underlined, {Rect(40, 100, 100, 106)}},
          Case{"hatching", hatching, {Rect(40, 100, 200, 140)}}, Case{"ruled table", table, {Rect(40, 100, 200, 165)}}})
        EXPECT_EQ(c.page.Blocks(kCh, kRuleCv, kCa), c.blocks) << c.name;
}

TEST(BlockSeparation, AVerticalRuleIsPartedWhereARuleAcrossCrossesIt)
{
    // Rule blocks that cross would be one block, the rectangle of both, after the merge of
    // overlapping blocks, taking in all the text the two rules part.
    const Rect down(100, 40, 101, 300);
    struct Case {
        const char* name;
        Rect across;
        std::vector<Rect> parts;
    };
    for (const Case& c :
         {Case{"across its middle", Rect(20, 150, 200, 152), {Rect(100, 40, 101, 150), Rect(100, 152, 101, 300)}},
          Case{"over its top", Rect(20, 38, 200, 41), {Rect(100, 41, 101, 300)}},
          Case{"beside it", Rect(120, 150, 200, 152), {down}}})
        EXPECT_EQ(PartedAtCrossings({down}, {c.across}), c.parts) << c.name;
}

TEST(BlockSeparation, ABoxOfRulesKeepsItsHeadlineFromTheTextBelowAndItsSidesAreBlocks)
{
    // A box of rules one unit thin from (20, 30) to (230, 100) around a headline of stems 3
    // units wide, 3 apart, 25 rows high; the body's lines begin 4 rows under the box, close enough
    // for the smoothing to join them to it, and through its sides to the headline.
    Page page(400, 256);
    const Rect box(20, 30, 230, 100);
    page.Fill(box.left, box.top, box.right, box.top + 1);
    page.Fill(box.left, box.bottom - 1, box.right, box.bottom);
    page.Fill(box.left, box.top, box.left + 1, box.bottom);
    page.Fill(box.right - 1, box.top, box.right, box.bottom);
    page.Paint(42, 50, 200, 75, [](int x, int) { return x % 6 < 3; });
    const Rect body = FillTextColumn(page, 24, 220, 300, 104);
    std::vector<Rect> blocks = page.Blocks(kCh, kRuleCv, kCa);
    const std::vector<Rect> rules{Rect(20, 30, 230, 31), Rect(20, 99, 230, 100), Rect(20, 31, 21, 99),
                                  Rect(229, 31, 230, 99)};
    for (const Rect& rule : rules) {
        const auto at = std::find(blocks.begin(), blocks.end(), rule);
        ASSERT_NE(at, blocks.end()) << rule.left << " " << rule.top << " " << rule.right << " " << rule.bottom;
        blocks.erase(at);
    }
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], Rect(42, 50, 200, 75));
    EXPECT_TRUE(blocks[1].ContainsClosed(body) && blocks[1].top >= 102);
}

TEST(BlockSeparation, OneSearchFindsTheRulesAndTheBoxSidesOfTheTwoSearches)
{
    // A rule between two columns, with ink on both sides, and a box of rules over a column,
    // whose sides have ink on one side only: the one search gives what the two give apart.
    Page columns(400, 256);
    FillTextColumn(columns, 23, 124);
    FillTextColumn(columns, 131, 238);
    columns.Fill(127, 30, 128, 330);
    Page boxed(400, 256);
    boxed.Fill(20, 30, 230, 31);
    boxed.Fill(20, 99, 230, 100);
    boxed.Fill(20, 30, 21, 100);
    boxed.Fill(229, 30, 230, 100);
    boxed.Paint(42, 50, 200, 75, [](int x, int) { return x % 6 < 3; });
    FillTextColumn(boxed, 24, 220, 300, 104);
    for (const Page* page : {&columns, &boxed}) {
        const CReducedBitmap reduced = page->Reduced();
        const PixelPlane anyInk = reduced.AnyInkPlane();
        const PixelPlane plane = reduced.ToPlane();
        const std::vector<Rect> rules = FindVerticalRules(anyInk, plane, kCh);
        const std::vector<Rect> sides = FrameSideCandidates(anyInk, plane, kCh, rules);
        const VerticalRuleSearch search = FindVerticalRulesAndFrameSides(anyInk, plane, kCh);
        EXPECT_EQ(search.rules, rules);
        EXPECT_EQ(search.sideCandidates, sides);
        EXPECT_EQ(rules.size() + sides.size(), page == &columns ? 1u : 2u);
    }
}

namespace {

// The share of the black pixels of the page's plane inside `area` that lie in none of
// `blocks`.
double Uncovered(const Page& page, const Rect& area, const std::vector<Rect>& blocks)
{
    const PixelPlane plane = page.Reduced().ToPlane();
    int black = 0;
    int left = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (!plane.IsBlack(x, y)) continue;
            ++black;
            if (std::none_of(blocks.begin(), blocks.end(), [&](const Rect& b) { return b.PtInRect(x, y); })) ++left;
        }
    return black > 0 ? static_cast<double>(left) / black : 0.0;
}

}  // namespace

TEST(BlockSeparation, APictureWhoseOutlineIsNoRectangleTakesInNoTextItsInkDoesNotReach)
{
    // Each page holds a picture whose rectangle reaches over text it does not touch, by more
    // than the picture may give up by moving an edge; the merge of overlapping blocks would
    // unite them and every line the united rectangle reaches. The lines and the bar must stay
    // blocks of their own, and the picture's ink must stay in blocks that hold no text: more
    // than one, as no one rectangle holds the picture and leaves the text out.
    struct Case {
        const char* name;
        Page page;
        std::vector<Rect> text;  // each stays a block as drawn
        Rect picture;            // its ink stays in blocks of its own
    };
    std::vector<Case> cases;
    {
        // A disc, the lines on its left wrapped round it eight units from its edge: the lines
        // near its top and foot end inside its rectangle.
        Page page(220, 256);
        constexpr int cx = 150;
        constexpr int cy = 110;
        constexpr int r = 50;
        page.Paint(cx - r, cy - r, cx + r, cy + r,
                   [&](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; });
        std::vector<Rect> lines;
        for (int top = 62; top + 6 <= 160; top += 12) {
            int edge = cx;  // the disc's leftmost column over the line's rows
            for (int y = top; y < top + 6; ++y)
                for (int x = cx - r; x < cx; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) {
                        edge = std::min(edge, x);
                        break;
                    }
            lines.emplace_back(10, top, edge - 8, top + 6);
            page.Fill(10, top, edge - 8, top + 6);
        }
        cases.push_back({"disc", page, lines, Rect(cx - r, cy - r, cx + r, cy + r)});
    }
    {
        // A picture in two pieces: a dense body, and a frame line down its left with a foot
        // under the body, sparse, whose rectangle reaches into the body's. The bar on the
        // left stops eight units short of the body, level with its top, above the frame.
        Page page(200, 256);
        page.Fill(120, 20, 180, 100);
        page.Fill(104, 44, 106, 140);
        page.Fill(104, 138, 150, 140);
        page.Fill(10, 24, 112, 34);
        std::vector<Rect> text{Rect(10, 24, 112, 34)};
        for (int top = 44; top + 6 <= 140; top += 12) {
            page.Fill(10, top, 96, top + 6);
            text.emplace_back(10, top, 96, top + 6);
        }
        cases.push_back({"pieces", page, text, Rect(104, 20, 180, 140)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> blocks = c.page.Blocks(6, 3, 2);
        for (const Rect& t : c.text)
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), t), blocks.end())
                << t.left << " " << t.top << " " << t.right << " " << t.bottom;
        std::vector<Rect> pictureBlocks;
        for (const Rect& b : blocks)
            if (std::find(c.text.begin(), c.text.end(), b) == c.text.end()) pictureBlocks.push_back(b);
        for (const Rect& b : pictureBlocks)
            EXPECT_TRUE(c.picture.ContainsClosed(b)) << b.left << " " << b.top << " " << b.right << " " << b.bottom;
        // No more of the picture's ink is left out than moving an edge may give up.
        EXPECT_LE(Uncovered(c.page, c.picture, blocks), BlockSeparationSettings{}.largestTrimShare);
        EXPECT_GE(pictureBlocks.size(), 2u);
    }
}
