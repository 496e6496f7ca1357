#include "layout/segmentation/PageBorders.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A page of 160 x 200 pixels: text lines of 6 on 4 off (words of 8 pixels, gaps of 2)
// between columns 24 and 136, rows 20 to 180.
constexpr int kCols = 160;
constexpr int kRows = 200;

bool IsText(int x, int y)
{
    return x >= 24 && x < 136 && y >= 20 && y < 180 && (y - 20) % 10 < 6 && (x - 24) % 10 < 8;
}

PixelPlane TextPage()
{
    PixelPlane plane(kRows, kCols);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) plane.Set(x, y, IsText(x, y));
    return plane;
}

// A small deterministic random walk, for ragged edges.
struct Walk {
    unsigned state;
    int Step()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % 3) - 1;
    }
};

// Blackens a border along `side` ('l', 'r', 't', 'b') from position `from` to `to` along the
// edge, its depth wandering around `depth` by up to `ragged` pixels.
void PaintBorder(PixelPlane& plane, char side, int depth, int ragged, int from, int to, unsigned seed)
{
    Walk walk{seed};
    int d = depth;
    for (int l = from; l < to; ++l) {
        d = std::clamp(d + walk.Step(), depth - ragged, depth + ragged);
        for (int k = 0; k < d; ++k) {
            switch (side) {
            case 'l': plane.Set(k, l, true); break;
            case 'r': plane.Set(kCols - 1 - k, l, true); break;
            case 't': plane.Set(l, k, true); break;
            default: plane.Set(l, kRows - 1 - k, true); break;
            }
        }
    }
}

struct Count {
    int text = 0;   // text pixels still black
    int other = 0;  // black pixels that are not text
};

Count CountPixels(const PixelPlane& plane)
{
    Count c;
    for (int y = 0; y < plane.Rows(); ++y)
        for (int x = 0; x < plane.Cols(); ++x)
            if (plane.IsBlack(x, y)) (IsText(x, y) ? c.text : c.other)++;
    return c;
}

int TextPixels()
{
    return CountPixels(TextPage()).text;
}

}  // namespace

// Borders on one to four sides, whole or along part of an edge (from a corner or in the
// middle), with ragged inner edges, on a text page whose margins they do not reach: all of
// the border becomes paper and every text pixel stays.
TEST(PageBorders, BordersOnAnySidesWholeOrPartAreCleared)
{
    struct Piece {
        char side;
        int depth, ragged, from, to;
    };
    const struct {
        const char* name;
        std::vector<Piece> pieces;
    } cases[] = {
        {"left, straight", {{'l', 12, 0, 0, kRows}}},
        {"right, ragged", {{'r', 12, 5, 0, kRows}}},
        {"top and bottom, ragged", {{'t', 10, 4, 0, kCols}, {'b', 10, 4, 0, kCols}}},
        {"all four sides, ragged",
         {{'l', 10, 4, 0, kRows}, {'r', 10, 4, 0, kRows}, {'t', 10, 4, 0, kCols}, {'b', 10, 4, 0, kCols}}},
        {"left from a corner, half its length", {{'l', 12, 4, 100, kRows}}},
        {"right, the middle of the edge only", {{'r', 14, 4, 40, 170}}},
        {"three sides, one of them partial", {{'l', 10, 3, 0, kRows}, {'t', 10, 3, 0, kCols}, {'r', 12, 3, 60, 160}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelPlane plane = TextPage();
        unsigned seed = 7;
        for (const Piece& p : c.pieces) PaintBorder(plane, p.side, p.depth, p.ragged, p.from, p.to, seed++);
        const Count before = CountPixels(plane);
        ASSERT_GT(before.other, 0);
        const long long whitened = ClearPageBorders(plane);
        const Count after = CountPixels(plane);
        EXPECT_EQ(after.other, 0);
        EXPECT_EQ(after.text, TextPixels());
        EXPECT_EQ(whitened, before.text + before.other - after.text - after.other);
    }
}

// A gutter's shadow: black at the edge, then speckle thinning out inward (three quarters,
// then half black). The black and the speckle still mostly black become paper; the text
// beside it stays.
TEST(PageBorders, AGutterShadowIsCleared)
{
    PixelPlane plane = TextPage();
    Walk walk{3};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < 20; ++x) {
            const int chance = x < 12 ? 4 : x < 16 ? 3 : 2;  // in quarters
            walk.state = walk.state * 1103515245u + 12345u;
            if (static_cast<int>((walk.state >> 16) % 4) < chance) plane.Set(x, y, true);
        }
    const Count before = CountPixels(plane);
    const long long whitened = ClearPageBorders(plane);
    const Count after = CountPixels(plane);
    EXPECT_EQ(after.text, TextPixels());
    EXPECT_EQ(whitened, before.text + before.other - after.text - after.other);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_FALSE(plane.IsBlack(x, y)) << x << "," << y;
}

// What is not a border stays: a dark picture and a thick rule inside the page, a picture
// bled off an edge that reaches in as far as it runs along it, a black bar across the page
// from one edge, and text lines running into an edge.
TEST(PageBorders, PicturesRulesAndTextAtTheEdgeStay)
{
    const struct {
        const char* name;
        Rect dark;
    } cases[] = {
        {"a dark picture inside the page", Rect(40, 60, 120, 120)},
        {"a dark picture near the edge", Rect(6, 60, 60, 150)},
        {"a thick rule across the page", Rect(10, 186, 150, 192)},
        {"a picture bled off the right edge", Rect(110, 40, kCols, 100)},
        {"a picture bled off the top", Rect(30, 0, 90, 50)},
        {"a black bar from the left edge across the page", Rect(0, 6, 130, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelPlane plane = TextPage();
        for (int y = c.dark.top; y < c.dark.bottom; ++y) plane.Fill(y, c.dark.left, c.dark.right, true);
        const PixelPlane before = plane;
        EXPECT_EQ(ClearPageBorders(plane), 0);
        EXPECT_EQ(plane, before);
    }

    // Text lines that run into the left edge.
    PixelPlane lines(kRows, kCols);
    for (int y = 20; y < 180; ++y)
        if ((y - 20) % 10 < 6)
            for (int x = 0; x < 136; ++x) lines.Set(x, y, (x + 2) % 10 < 8);
    const PixelPlane before = lines;
    EXPECT_EQ(ClearPageBorders(lines), 0);
    EXPECT_EQ(lines, before);
}

// A flooded region starts only at a pixel within the contact depth of an edge (the blank
// lines at the edge, here two columns, and the window's radius of 3: columns 0 to 5)
// whose window is three quarters black. A dark strip from column 3 inward is that dark at
// column 5 alone and goes; one column further in, at column 6 alone, and stays.
TEST(PageBorders, ARegionStartsOnlyWithinTheContactDepth)
{
    const struct {
        int firstColumn;
        bool cleared;
    } cases[] = {{3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstColumn);
        PixelPlane plane(kRows, kCols);
        for (int y = 40; y < 160; ++y) plane.Fill(y, c.firstColumn, 15, true);
        const PixelPlane before = plane;
        const long long whitened = ClearEdgeDarkRegions(plane);
        if (c.cleared) {
            EXPECT_EQ(whitened, 120 * (15 - c.firstColumn));
            EXPECT_EQ(plane, PixelPlane(kRows, kCols));
        } else {
            EXPECT_EQ(whitened, 0);
            EXPECT_EQ(plane, before);
        }
    }
}

// Rules of the print in the outer part of the page look like a frame's lines but for what
// lies beside them: a rule down the margin beside the text, only as long as the text and
// meeting no other line; a rule under a running head; a rule over a title bar across the
// page, with the bar close inside it; rules closing a box round the type on all four sides.
// None of them is a frame.
TEST(PageBorders, RulesOfThePrintAreNoFrameLines)
{
    const struct {
        const char* name;
        std::vector<Rect> ink;
    } cases[] = {
        {"a rule down the margin", {Rect(14, 20, 16, 180)}},
        {"a rule under a running head", {Rect(24, 8, 136, 12), Rect(24, 14, 136, 15)}},
        {"a rule over a title bar across the page", {Rect(4, 4, 156, 5), Rect(4, 7, 156, 17)}},
        {"a box round the type",
         {Rect(14, 10, 16, 190), Rect(144, 10, 146, 190), Rect(14, 10, 146, 12), Rect(14, 188, 146, 190)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelPlane plane = TextPage();
        for (const Rect& r : c.ink)
            for (int y = r.top; y < r.bottom; ++y) plane.Fill(y, r.left, r.right, true);
        const PixelPlane before = plane;
        EXPECT_EQ(ClearFrameLines(plane), 0);
        EXPECT_EQ(plane, before);
    }
}
