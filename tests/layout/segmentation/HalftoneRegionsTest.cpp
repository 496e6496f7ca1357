// Halftones are found by their texture and segmented apart from the text set against them;
// type, however bold, and reversed heading bars are no halftones.
#include "layout/segmentation/HalftoneRegions.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/Segmentation.h"
#include "tests/common/ReducedPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace {

// A page with halftones and lines of type drawn at the reduced scale.
struct Page : TestEnvironment::ReducedPage {
    using ReducedPage::ReducedPage;
    // Dots on diagonals, two pixels of three black: a mid-grey halftone with no black row.
    void Halftone(int left, int top, int right, int bottom)
    {
        Paint(left, top, right, bottom, [](int x, int y) { return (x + 2 * y) % 3 != 0; });
    }
    // A line of type at the reduced scale: strokes one unit wide, two units apart.
    void TextLine(int left, int top, int right, int bottom)
    {
        Paint(left, top, right, bottom, [](int x, int) { return x % 3 == 0; });
    }
    std::vector<Rect> Halftones() const
    {
        PixelPlane mask;
        std::vector<Rect> rects;
        for (const HalftoneRegion& region : FindHalftones(Reduced().ToPlane(), mask)) rects.push_back(region.rect);
        return rects;
    }
};

// The mask by its definition, counted pixel by pixel: a pixel is dense when its window (cut by
// the page's edges, beyond them paper) holds enough black, a core square is `side` x `side`
// dense pixels, and the mask takes each pixel within the window's reach of a core square.
PixelPlane MaskByDefinition(const PixelPlane& plane, const HalftoneSettings& settings)
{
    const int rows = plane.Rows();
    const int cols = plane.Cols();
    const int r = settings.densityRadius;
    const int side = settings.coreSide;
    const int needed = static_cast<int>(std::ceil(settings.density * (2 * r + 1) * (2 * r + 1)));
    const auto black = [&](int x, int y) { return x >= 0 && x < cols && y >= 0 && y < rows && plane.IsBlack(x, y); };
    std::vector<std::vector<bool>> dense(static_cast<size_t>(rows), std::vector<bool>(static_cast<size_t>(cols)));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            int count = 0;
            for (int v = y - r; v <= y + r; ++v)
                for (int u = x - r; u <= x + r; ++u) count += black(u, v) ? 1 : 0;
            dense[y][x] = count >= needed;
        }
    // Core squares by their bottom right corners.
    const auto corner = [&](int x, int y) {
        if (x < side - 1 || y < side - 1) return false;
        for (int v = y - side + 1; v <= y; ++v)
            for (int u = x - side + 1; u <= x; ++u)
                if (!dense[v][u]) return false;
        return true;
    };
    std::vector<std::vector<bool>> corners(static_cast<size_t>(rows), std::vector<bool>(static_cast<size_t>(cols)));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) corners[y][x] = corner(x, y);
    PixelPlane mask(rows, cols);
    for (int v = 0; v < rows; ++v)
        for (int u = 0; u < cols; ++u) {
            bool inside = false;
            for (int y = std::max(v - r, 0); y <= std::min(v + side - 1 + r, rows - 1) && !inside; ++y)
                for (int x = std::max(u - r, 0); x <= std::min(u + side - 1 + r, cols - 1) && !inside; ++x)
                    inside = corners[y][x];
            mask.Set(u, v, inside);
        }
    return mask;
}

// The rectangles of the black pixels of each 8-connected part of the mask, by a flood from
// each pixel in turn, in the order of their top rows, then left edges.
std::vector<Rect> PartsByFlooding(const PixelPlane& plane, const PixelPlane& mask)
{
    const int rows = mask.Rows();
    const int cols = mask.Cols();
    std::vector<std::vector<bool>> seen(static_cast<size_t>(rows), std::vector<bool>(static_cast<size_t>(cols)));
    std::vector<Rect> parts;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if (!mask.IsBlack(x, y) || seen[y][x]) continue;
            Rect ink{cols, rows, 0, 0};
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[y][x] = true;
            while (!stack.empty()) {
                const auto [u, v] = stack.back();
                stack.pop_back();
                if (plane.IsBlack(u, v)) ink.Union(ink, Rect(u, v, u + 1, v + 1));
                for (int b = v - 1; b <= v + 1; ++b)
                    for (int a = u - 1; a <= u + 1; ++a)
                        if (a >= 0 && a < cols && b >= 0 && b < rows && mask.IsBlack(a, b) && !seen[b][a]) {
                            seen[b][a] = true;
                            stack.emplace_back(a, b);
                        }
            }
            if (!ink.IsRectEmpty()) parts.push_back(ink);
        }
    std::stable_sort(parts.begin(), parts.end(), Rect::InScanOrder);
    return parts;
}

}  // namespace

TEST(HalftoneRegions, OnlyLargeDenseTextureIsAHalftone)
{
    struct Case {
        const char* what;
        Page page;
        std::vector<Rect> halftones;
    };
    std::vector<Case> cases;
    {
        Page page(200, 256);
        page.Halftone(20, 40, 100, 160);
        cases.push_back({"a grey halftone", page, {Rect(20, 40, 100, 160)}});
    }
    {
        Page page(200, 256);
        page.Fill(150, 30, 230, 90);
        page.Halftone(20, 100, 60, 140);
        cases.push_back({"a black plate and a small halftone", page, {Rect(150, 30, 230, 90), Rect(20, 100, 60, 140)}});
    }
    {
        Page page(200, 256);
        for (int top = 20; top < 180; top += 12) page.TextLine(20, top, 230, top + 7);
        cases.push_back({"a column of text", page, {}});
    }
    {
        // Display type: strokes six units wide and forty tall, six apart, and their serifs.
        Page page(200, 256);
        page.Paint(20, 40, 230, 80, [](int x, int) { return (x / 6) % 2 == 0; });
        page.Fill(20, 40, 230, 44);
        cases.push_back({"bold display type", page, {}});
    }
    {
        // A heading bar 24 units high with its letters reversed out.
        Page page(200, 256);
        page.Paint(20, 40, 230, 64, [](int x, int y) { return y < 46 || y >= 58 || x % 4 != 0; });
        cases.push_back({"a reversed heading bar", page, {}});
    }
    for (const Case& c : cases) EXPECT_EQ(c.page.Halftones(), c.halftones) << c.what;
}

TEST(HalftoneRegions, ALineOfTextTouchingAHalftoneStaysText)
{
    // The line starts on the halftone's right edge, so smoothing makes them one block. Set
    // apart, the halftone is a block of exactly its own extent, and the line keeps its rows
    // and its end, giving up at most the few units the halftone's density window reaches.
    Page page(200, 256);
    page.Halftone(20, 40, 100, 160);
    page.TextLine(100, 80, 220, 86);
    const std::vector<Rect> blocks = page.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], Rect(20, 40, 100, 160));
    EXPECT_EQ(blocks[1].top, 80);
    EXPECT_EQ(blocks[1].bottom, 86);
    EXPECT_EQ(blocks[1].right, 220);
    EXPECT_GE(blocks[1].left, 100);
    EXPECT_LE(blocks[1].left, 103);
}

TEST(HalftoneRegions, APictureKeepsItsLighterParts)
{
    // Sparse dots above the halftone (a light sky, hair) are part of the picture: together
    // they are far from twice the halftone's area, so the block stays whole.
    Page page(200, 256);
    page.Halftone(20, 40, 100, 160);
    page.Paint(20, 24, 100, 40, [](int x, int y) { return (x + y) % 3 == 0; });
    EXPECT_EQ(page.Blocks(), std::vector<Rect>{Rect(20, 24, 100, 160)});
}

TEST(HalftoneRegions, ACandidateTheNewCutCrossesGivesWayToItsPieces)
{
    // A line of type joins the halftone, and a rule down the page beside them is a candidate
    // of its own that stays. Cut again without the halftone, the page shows a rule across it
    // (its end no longer hidden) that meets the rule down the page, and the new cut parts the
    // rule down the page there. Kept whole beside the new cut's pieces, the rule down the page
    // would be crossed by the rule across it, and the merge of overlapping blocks would unite
    // them into one rectangle over everything they reach.
    Page page(200, 256);
    page.Halftone(20, 40, 100, 160);
    page.TextLine(100, 80, 220, 86);
    page.Fill(230, 20, 232, 200);
    const PixelPlane reduced = page.Reduced().ToPlane();
    using Candidate = BlockCandidate;
    const Rect joined(20, 40, 220, 160);
    const Rect downRule(230, 20, 232, 200);
    const Rect acrossRule(100, 120, 240, 122);
    const Rect line(103, 80, 220, 86);
    const std::vector<Rect> downRuleParts{Rect(230, 20, 232, 120), Rect(230, 122, 232, 200)};
    std::vector<Candidate> candidates{{joined, 9000, 100}, {downRule, 180, 0}};
    const auto newCut = [&](const PixelPlane&) {
        return std::vector<Candidate>{
            {downRuleParts[0], 100, 0}, {line, 240, 40}, {acrossRule, 140, 0}, {downRuleParts[1], 78, 0}};
    };
    SetHalftonesApart(candidates, reduced, newCut);
    std::vector<Rect> rects;
    for (const Candidate& candidate : candidates) rects.push_back(candidate.rect);
    for (const Rect& expected : {line, acrossRule, downRuleParts[0], downRuleParts[1], Rect(20, 40, 100, 160)})
        EXPECT_NE(std::find(rects.begin(), rects.end(), expected), rects.end()) << expected.left << "," << expected.top;
    EXPECT_EQ(std::find(rects.begin(), rects.end(), downRule), rects.end());
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Rect::Intersects(rects[i], rects[j])) << i << " and " << j;

    // Where the new cut's pieces miss some of the candidate's ink (here the rule's lower
    // part), the candidate stays as it was: its parts would lose that ink.
    candidates = {{joined, 9000, 100}, {downRule, 180, 0}};
    SetHalftonesApart(candidates, reduced, [&](const PixelPlane&) {
        return std::vector<Candidate>{{downRuleParts[0], 100, 0}, {line, 240, 40}, {acrossRule, 140, 0}};
    });
    EXPECT_TRUE(
        std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.rect == downRule; }));
}

// The mask against its definition on random planes: small planes with blotches of several
// sizes and settings, some at the edges, so both cut and whole windows decide; and larger
// planes with the page's window and cores wide enough for the quick look over the page's
// tiles to decide first, their blotches a texture repeating every seven pixels each way, so
// that each whole window holds the same number of black pixels, some just enough for a
// core, some just too few. The regions are the mask's parts as a flood finds them.
TEST(HalftoneRegions, TheMaskAndItsPartsAreThoseFoundPixelByPixel)
{
    struct Sizes {
        int trials, fewestCells, moreCells, largestBlotch;
        bool periodic;
    };
    std::mt19937 random(5);
    for (const Sizes& sizes : {Sizes{40, 8, 40, 12, false}, Sizes{20, 40, 50, 50, true}})
        for (int trial = 0; trial < sizes.trials; ++trial) {
            const int rows = sizes.fewestCells + static_cast<int>(random() % (sizes.moreCells - 10));
            const int cols = sizes.fewestCells + static_cast<int>(random() % sizes.moreCells);
            HalftoneSettings settings;
            PixelPlane plane(rows, cols);
            if (!sizes.periodic) {
                settings.densityRadius = static_cast<int>(random() % 4);
                settings.coreSide = 1 + static_cast<int>(random() % 6);
                settings.density = 0.3 + 0.1 * static_cast<double>(random() % 5);
                for (int blotch = 0; blotch < 3; ++blotch) {
                    const int left = static_cast<int>(random() % cols), top = static_cast<int>(random() % rows);
                    const int width = 1 + static_cast<int>(random() % 12), height = 1 + static_cast<int>(random() % 12);
                    for (int y = top; y < std::min(top + height, rows); ++y)
                        for (int x = left; x < std::min(left + width, cols); ++x)
                            if (random() % 10 < 8) plane.Set(x, y, true);
                }
                for (int speck = 0; speck < rows * cols / 10; ++speck)
                    plane.Set(static_cast<int>(random() % cols), static_cast<int>(random() % rows), true);
            } else {
                settings.coreSide = 8 + static_cast<int>(random() % 17);
                for (int blotch = 0; blotch < 3; ++blotch) {
                    // Of the 49 cells of the texture's period, 23 to 28 black: 25 make a
                    // window dense.
                    std::vector<int> cells(49);
                    for (int i = 0; i < 49; ++i) cells[i] = i;
                    std::shuffle(cells.begin(), cells.end(), random);
                    cells.resize(23 + random() % 6);
                    const int left = static_cast<int>(random() % cols), top = static_cast<int>(random() % rows);
                    const int width = 20 + static_cast<int>(random() % (sizes.largestBlotch - 20));
                    const int height = 20 + static_cast<int>(random() % (sizes.largestBlotch - 20));
                    for (int y = top; y < std::min(top + height, rows); ++y)
                        for (int x = left; x < std::min(left + width, cols); ++x)
                            if (std::find(cells.begin(), cells.end(), 7 * (y % 7) + x % 7) != cells.end())
                                plane.Set(x, y, true);
                }
            }

            PixelPlane mask;
            const std::vector<HalftoneRegion> regions = FindHalftones(plane, mask, settings);
            ASSERT_TRUE(mask == MaskByDefinition(plane, settings))
                << "sizes up to " << sizes.moreCells << ", trial " << trial;
            std::vector<Rect> rects;
            for (const HalftoneRegion& region : regions) rects.push_back(region.rect);
            EXPECT_EQ(rects, PartsByFlooding(plane, mask)) << "sizes up to " << sizes.moreCells << ", trial " << trial;
        }
}
