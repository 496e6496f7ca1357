#include "layout/image/ReducedBitmap.h"
#include "layout/image/PackedPlane.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/PageBorders.h"
#include "layout/segmentation/Segmentation.h"
#include "platform/PromptService.h"
#include "tests/layout/ReducedPageFixtures.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ReducedPageFixtures;

TEST(ReducedBitmap, GeometryOfAnA4Page)
{
    // 2480 x 3508 pixels stored as 312 bytes per row.
    Page page(3508, 78);
    const CReducedBitmap reduced = page.Reduce();
    EXPECT_EQ(reduced.GetRows(), 877);
    EXPECT_EQ(reduced.GetCols(), 624);
    EXPECT_EQ(reduced.GetBytesPerRow(), 78);
    EXPECT_EQ(reduced.GetUsedBytesPerRow(), 78);
    EXPECT_EQ(reduced.GetSize(), 877 * 78);
    EXPECT_EQ(reduced.GetFactor(), 4);
}

TEST(ReducedBitmap, KeepsPagePixelFourXPlusThreeOfRowFourY)
{
    Page page(40, 2);                     // 64 x 40 pixels; 16 x 10 reduced
    page.SetBlack(4 * 2 + 3, 4 * 1);      // appears as (2, 1)
    page.SetBlack(4 * 5 + 1, 4 * 1);      // not the last pixel of its group
    page.SetBlack(4 * 7 + 3, 4 * 2 + 1);  // not on a row that is a multiple of 4
    page.SetBlack(4 * 15 + 3, 4 * 9);     // last pixel of the last row
    page.SetBlack(4 * 0 + 3, 0);
    const PixelPlane plane = page.Reduce().ToPlane();
    std::vector<std::pair<int, int>> black;
    for (int y = 0; y < plane.Rows(); ++y)
        for (int x = 0; x < plane.Cols(); ++x)
            if (plane.IsBlack(x, y)) black.emplace_back(x, y);
    EXPECT_EQ(black, (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {15, 9}}));
}

TEST(ReducedBitmap, TheAnyInkPlaneShowsEveryPixelOfRowFourY)
{
    // The same pixels as above: any of page pixels 4x to 4x + 3 of row 4y shows, rows
    // between the multiples of 4 do not. Ink the bitmap gives up to paper leaves both.
    Page page(40, 2);
    page.SetBlack(4 * 2 + 3, 4 * 1);
    page.SetBlack(4 * 5 + 1, 4 * 1);
    page.SetBlack(4 * 7 + 3, 4 * 2 + 1);
    page.SetBlack(4 * 15 + 3, 4 * 9);
    page.SetBlack(4 * 0 + 3, 0);
    page.SetBlack(4 * 9, 4 * 5);
    CReducedBitmap reduced = page.Reduce();
    EXPECT_EQ(BlackOf(reduced.AnyInkPlane()),
              (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {5, 1}, {9, 5}, {15, 9}}));
    PixelPlane plane = reduced.ToPlane();
    plane.Set(2, 1, false);
    reduced.SetPixels(plane);
    EXPECT_EQ(BlackOf(reduced.AnyInkPlane()), (std::vector<std::pair<int, int>>{{0, 0}, {5, 1}, {9, 5}, {15, 9}}));
}

TEST(ReducedBitmap, TheAnyInkCellPlaneShowsEveryPixelOfItsCell)
{
    // Each reduced pixel stands for page pixels 4x to 4x + 3 of rows 4y to 4y + 3: a pixel on
    // a row between the multiples of 4, or in the last row of the page's last cell, shows.
    // Ink the bitmap gives up to paper leaves it too.
    Page page(40, 2);
    page.SetBlack(4 * 2 + 3, 4 * 1);
    page.SetBlack(4 * 5 + 1, 4 * 1);
    page.SetBlack(4 * 7 + 3, 4 * 2 + 1);
    page.SetBlack(4 * 11, 4 * 6 + 3);
    page.SetBlack(4 * 15 + 3, 4 * 9 + 3);
    page.SetBlack(4 * 0 + 3, 0);
    CReducedBitmap reduced = page.Reduce();
    EXPECT_EQ(BlackOf(reduced.AnyInkCellPlane()),
              (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {5, 1}, {7, 2}, {11, 6}, {15, 9}}));
    PixelPlane plane = reduced.ToPlane();
    plane.Set(2, 1, false);
    reduced.SetPixels(plane);
    EXPECT_EQ(BlackOf(reduced.AnyInkCellPlane()),
              (std::vector<std::pair<int, int>>{{0, 0}, {5, 1}, {7, 2}, {11, 6}, {15, 9}}));
}

TEST(ReducedBitmap, BytesBeyondTheUsedWidthAreWhiteAndOtherFactorsAreRefused)
{
    std::vector<std::uint8_t> source(8 * 12, 0x00);  // 8 black rows of 12 bytes
    const CReducedBitmap reduced(source.data(), 8, 96, 8, 12, 4);
    EXPECT_EQ(reduced.GetBytesPerRow(), 3);
    EXPECT_EQ(reduced.GetUsedBytesPerRow(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(reduced.GetBits(), reduced.GetBits() + reduced.GetSize()),
              (std::vector<std::uint8_t>{0, 0, 255, 0, 0, 255}));

    EXPECT_THROW(CReducedBitmap(source.data(), 8, 96, 12, 12, 2), std::invalid_argument);

    // Rows too short to fill one reduced byte leave every plane paper.
    const CReducedBitmap narrow(source.data(), 8, 16, 2, 2, 4);
    EXPECT_EQ(narrow.GetUsedBytesPerRow(), 0);
    EXPECT_TRUE(BlackOf(narrow.AnyInkCellPlane()).empty());
    EXPECT_TRUE(BlackOf(narrow.AnyInkPlane()).empty());

    const CReducedBitmap tiny(source.data(), 3, 96, 12, 12, 4);
    EXPECT_EQ(tiny.GetRows(), 0);
    CLevelLay level;
    EXPECT_FALSE(SegmentPage(tiny, SegmentationRules::WithThresholds({2, 1, 1}), level).ok());
    EXPECT_EQ(level.GetCount(), 0);
}

TEST(PixelPlane, CountsAndPacksWhatThePictureShows)
{
    // 19 columns: two whole words of eight and three pixels more.
    const PixelPlane plane = PlaneOf({
        "##......#.#.#.#.##.",
        "........#########.#",
        "#.................#",
    });
    EXPECT_EQ(plane.CountBlack(0, 0, 19), 8);
    EXPECT_EQ(plane.CountBlack(1, 0, 19), 10);
    EXPECT_EQ(plane.CountBlack(1, 9, 18), 8);
    EXPECT_EQ(plane.CountBlack(2, 1, 18), 0);
    EXPECT_EQ(plane.ColumnCounts(0, 3, 0, 19),
              (std::vector<int>{2, 1, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(plane.ColumnCounts(1, 3, 15, 19), (std::vector<int>{1, 1, 0, 2}));
    EXPECT_EQ(plane.PackedByte(0, 0), 0x3F);   // 11000000 black, bit 0 = black
    EXPECT_EQ(plane.PackedByte(0, 8), 0x55);   // 10101010
    EXPECT_EQ(plane.PackedByte(1, 8), 0x00);   // all black

    // Column counts over more rows than a byte holds.
    PixelPlane tall(600, 9);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 9; ++x) tall.Set(x, y, (y + x) % 3 == 0 || x == 4);
    EXPECT_EQ(tall.ColumnCounts(0, 600, 0, 9), (std::vector<int>{200, 200, 200, 200, 600, 200, 200, 200, 200}));
    EXPECT_EQ(tall.ColumnCounts(1, 599, 3, 5), (std::vector<int>{199, 598}));
}

TEST(PixelPlane, PackedWordsHoldEachPixelAtItsBit)
{
    // Widths around the words of 8, 16 and 64 pixels the packing takes at once, random pixels.
    // The middle row's every span counted and searched on the words as on the pixels, and set
    // on a row of words.
    std::mt19937 random(3);
    for (const int cols : {1, 7, 8, 15, 16, 17, 63, 64, 65, 100, 128, 131}) {
        PixelPlane plane(3, cols);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < cols; ++x) plane.Set(x, y, random() % 3 == 0);
        const std::vector<std::uint64_t> packed = plane.PackedWords();
        const int words = (cols + 63) / 64;
        ASSERT_EQ(packed.size(), static_cast<std::size_t>(3 * words)) << cols;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 64 * words; ++x) {
                const bool bit = (packed[static_cast<std::size_t>(y * words + x / 64)] >> (x % 64)) & 1;
                EXPECT_EQ(bit, x < cols && plane.IsBlack(x, y)) << cols << " columns, pixel " << x << ", row " << y;
            }
        PixelPlane unpacked(3, cols);
        unpacked.SetPackedWords(packed);
        EXPECT_TRUE(unpacked == plane) << cols;
        const PackedPlane onWords(plane);
        for (int from = 0; from <= cols; ++from)
            for (int to = from; to <= cols; ++to) {
                int last = -1;
                for (int x = from; x < to; ++x)
                    if (plane.IsBlack(x, 1)) last = x;
                EXPECT_EQ(onWords.CountBlack(1, from, to), plane.CountBlack(1, from, to)) << from << ".." << to;
                EXPECT_EQ(onWords.FirstBlack(1, from, to), plane.FindBlack(1, from, to)) << from << ".." << to;
                EXPECT_EQ(onWords.LastBlack(1, from, to), last) << from << ".." << to;
                std::vector<std::uint64_t> set(static_cast<std::size_t>(words), 0);
                std::vector<std::uint64_t> expected(set.size(), 0);
                SetRowBits(set.data(), from, to);
                for (int x = from; x < to; ++x)
                    expected[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
                EXPECT_EQ(set, expected) << from << ".." << to;
            }
    }
}

TEST(ReducedBitmap, SetPixelsKeepsTheBitsBeyondTheLastColumn)
{
    // 20 reduced columns in 3 bytes a row: the last 4 bits of each row are padding, black
    // as the whole source is.
    std::vector<std::uint8_t> source(8 * 12, 0x00);
    CReducedBitmap reduced(source.data(), 8, 80, 12, 12, 4);
    ASSERT_EQ(reduced.GetCols(), 20);
    const PixelPlane plane = PlaneOf({
        "#......##.........##",
        "........#.#.#.#.#..#",
    });
    reduced.SetPixels(plane);
    EXPECT_EQ(std::vector<std::uint8_t>(reduced.GetBits(), reduced.GetBits() + reduced.GetSize()),
              (std::vector<std::uint8_t>{0x7E, 0x7F, 0xC0, 0xFF, 0x55, 0x60}));
    EXPECT_EQ(reduced.ToPlane(), plane);
}
