// Two columns of text closer together than the gaps the smoothing closes: segmentation
// keeps them apart at the paper between them, also where a heading is set across both,
// and leaves whole a paragraph whose word spaces line up down a few lines and a heading's
// line across the gutter.
#include "layout/segmentation/GutterChannels.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/Segmentation.h"
#include "tests/common/ReducedPage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Page = TestEnvironment::ReducedPage;

// Thresholds of a page of small type: the vertical pass joins lines 3 rows apart, and the
// horizontal pass closes gaps of up to 6 units, a gutter of 5 among them.
constexpr int kCh = 40;
constexpr int kCv = 4;
constexpr int kCa = 6;

// Lines 4 rows high at a pitch of 7 rows over rows [top, bottom), within columns
// [left, right): words of two to five letters two or three units wide with a unit of paper
// between them, 3 units of space between words, word lengths changing from line to line so that the
// spaces do not line up; a descender under each word's first letter and an ascender over
// its last keep any row between lines from being blank. Each line ends with a letter at
// right - 2, as a justified line does. Lines [riverFrom, riverTo) leave a space of 5 units
// at `spaceAt` when it is not negative (a river). Returns the rectangle the ink covers.
Rect FillText(Page& page, int left, int right, int top, int bottom, int firstLine = 0, int spaceAt = -1,
              int riverFrom = 0, int riverTo = 1000)
{
    Rect covered(right, top - 1, left, top - 1);
    int line = firstLine;
    for (int y = top; y + 7 <= bottom; y += 7, ++line) {
        const bool river = spaceAt >= 0 && line >= riverFrom && line < riverTo;
        int x = left;
        for (int word = 0;; ++word) {
            const unsigned hash = (static_cast<unsigned>(line) * 2654435761u) ^ (static_cast<unsigned>(word) * 40503u);
            const int letters = 2 + static_cast<int>((hash >> 7) % 4);
            // Letters two or three units wide, a unit of paper after each.
            const auto letterWidth = [hash](int l) { return 2 + static_cast<int>((hash >> (11 + l)) & 1u); };
            int width = -1;
            for (int l = 0; l < letters; ++l) width += letterWidth(l) + 1;
            if (river && x < spaceAt + 5 && x + width > spaceAt) x = spaceAt + 5;
            if (x + width > right - 3) break;
            for (int l = 0, at = x; l < letters; at += letterWidth(l) + 1, ++l) {
                page.Fill(at, y, at + 1, y + 4);
                page.Fill(at + 1, y + 1, at + letterWidth(l), y + 3);
            }
            page.Fill(x, y + 4, x + 1, y + 6);
            page.Fill(x + width - 2, y - 1, x + width - 1, y);
            x += width + 3;
        }
        page.Fill(right - 2, y, right, y + 4);
        covered = Rect(left, top - 1, right, y + 6);
    }
    return covered;
}

// A heading of one line across [left, right), rows [top, top + 6).
Rect FillHeading(Page& page, int left, int right, int top)
{
    for (int x = left; x + 1 < right; x += 3) page.Fill(x, top, x + 2, top + 6);
    return Rect(left, top, right - 1, top + 6);
}

// Whether every expected rectangle lies in a block of its own and no other block is made.
::testing::AssertionResult BlocksHold(const std::vector<Rect>& blocks, const std::vector<Rect>& expected)
{
    if (blocks.size() != expected.size()) {
        auto failure = ::testing::AssertionFailure() << blocks.size() << " blocks:";
        for (const Rect& b : blocks) failure << " (" << b.left << " " << b.top << " " << b.right << " " << b.bottom << ")";
        return failure;
    }
    for (const Rect& e : expected) {
        const auto holding = std::count_if(blocks.begin(), blocks.end(), [&e](const Rect& b) { return b.ContainsClosed(e); });
        if (holding != 1)
            return ::testing::AssertionFailure()
                   << "no block of its own for " << e.left << " " << e.top << " " << e.right << " " << e.bottom;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(GutterChannels, ColumnsAcrossAGutterNarrowerThanTheSmoothingStayApart)
{
    // Columns [23, 123) and [128, 238): 5 units of paper between them, which the smoothing
    // closes (Ca 6). A heading set across both columns over them, or between two stacks of
    // them, is a block of its own, and so is each stack of each column.
    struct Case {
        const char* name;
        std::vector<int> headings;  // rows of heading lines across both columns
        std::vector<std::pair<int, int>> stacks;  // rows of the stacks of columns
    };
    for (const Case& c : {Case{"columns", {}, {{40, 320}}}, Case{"heading over them", {31}, {{40, 320}}},
                          Case{"heading between them", {}, {{40, 145}, {160, 300}}}}) {
        SCOPED_TRACE(c.name);
        Page page(400, 256);
        std::vector<Rect> expected;
        for (int top : c.headings) expected.push_back(FillHeading(page, 23, 238, top));
        for (const auto& [top, bottom] : c.stacks) {
            expected.push_back(FillText(page, 23, 123, top, bottom));
            expected.push_back(FillText(page, 128, 238, top, bottom, 1));
        }
        if (c.stacks.size() == 2) expected.push_back(FillHeading(page, 23, 238, 150));
        {
            // The smoothing alone joins the columns.
            const PixelPlane plane = page.Reduced().ToPlane();
            PixelPlane work = plane;
            SegmentationSteps::SmoothVertically(work, kCv);
            SegmentationSteps::SmoothHorizontally(plane, work, kCh, kCa);
            EXPECT_EQ(work.FindWhite(c.stacks.front().first + 1, 121, 130), 130);
        }
        EXPECT_TRUE(BlocksHold(page.Blocks(kCh, kCv, kCa), expected));
    }
}

TEST(GutterChannels, AParagraphWhoseSpacesLineUpStaysWhole)
{
    // One column of 40 lines; lines 10 to 15 leave a space of 5 units at column 120, a
    // river down six lines as wide as the gutter above. The paragraph's other lines cross
    // it: one block. So does a paragraph of 9 lines whose last 6 have the river, one line
    // more across it than a heading or a running head.
    struct Case {
        const char* name;
        int bottom;
        int riverFrom;
        int riverTo;
    };
    for (const Case& c : {Case{"river amid the paragraph", 320, 10, 16}, Case{"river at its foot", 103, 3, 9}}) {
        SCOPED_TRACE(c.name);
        Page page(400, 256);
        const Rect paragraph = FillText(page, 23, 238, 40, c.bottom, 0, 120, c.riverFrom, c.riverTo);
        EXPECT_TRUE(BlocksHold(page.Blocks(kCh, kCv, kCa), {paragraph}));
    }
}

TEST(GutterChannels, OverlappingRectanglesUniteAsTheMergeWouldUniteThem)
{
    // a and c overlap; d touches their union along an edge only, which is no overlap.
    const std::vector<Rect> united =
        UnitedRectangles({Rect(0, 0, 10, 10), Rect(30, 0, 40, 10), Rect(5, 5, 20, 20), Rect(20, 0, 30, 10)});
    EXPECT_EQ(united, (std::vector<Rect>{Rect(0, 0, 20, 20), Rect(30, 0, 40, 10), Rect(20, 0, 30, 10)}));
}
