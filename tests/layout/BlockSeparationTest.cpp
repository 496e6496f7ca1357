// A picture set into text: its rectangle reaches over the ends of lines it does not touch,
// and the merge of overlapping blocks must not make them one block. A label the picture
// surrounds stays with it.
#include "layout/Block.h"
#include "layout/BlockSeparation.h"
#include "layout/LevelLay.h"
#include "layout/ReducedBitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A white page whose reduced bitmap is `rows` x `cols` layout units (cols a multiple of 32).
struct Page {
    int rows;
    int bytesPerRow;
    std::vector<std::uint8_t> bits;

    Page(int reducedRows, int reducedCols)
        : rows(4 * reducedRows),
          bytesPerRow(reducedCols / 2),
          bits(static_cast<std::size_t>(rows) * bytesPerRow, 0xFF)
    {
    }
    // Blackens reduced pixels [left, right) x [top, bottom), each as page pixel (4x + 3, 4y).
    void Fill(int left, int top, int right, int bottom, bool black = true)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int px = 4 * x + 3;
                std::uint8_t& byte = bits[static_cast<std::size_t>(4 * y) * bytesPerRow + px / 8];
                const auto bit = static_cast<std::uint8_t>(0x80 >> (px % 8));
                byte = black ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
            }
    }
    std::vector<Rect> Blocks() const
    {
        const CReducedBitmap reduced(bits.data(), rows, 8 * bytesPerRow, bytesPerRow, bytesPerRow, 4);
        CLevelLay level;
        EXPECT_TRUE(reduced.SegmentBlocks(level, 20, 3, 2).ok());
        std::vector<Rect> rects;
        for (int i = 0; i < level.GetCount(); ++i) rects.push_back(level.GetAt(i)->GetRect());
        return rects;
    }
};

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
        CReducedBitmap::Candidate candidate;
        candidate.rect = c.rect;
        candidate.blackPixels = c.blackPixels;
        EXPECT_EQ(IsPictureCandidate(candidate), c.picture) << c.rect.right << "x" << c.rect.bottom;
    }
}
