// The smoothing passes taken sixty-four pixels at a time and the counts taken eight at a time
// must give exactly what the plain column-by-column and pixel-by-pixel passes below give.
#include "layout/image/PixelPlane.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/segmentation/Segmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Column by column: from an anchor on a black pixel (the top edge first), join the last
// black pixel within Cv rows, else jump to the next black pixel; the row below the last
// counts as black.
void SmoothColumns(PixelPlane& work, int cv)
{
    const int rows = work.Rows();
    const int reach = std::max(cv, 0);
    for (int x = 0; x < work.Cols(); ++x) {
        int anchor = 0;
        while (true) {
            if (anchor + reach >= rows) {
                for (int r = anchor; r < rows; ++r) work.Set(x, r, true);
                break;
            }
            int lastBlack = -1;
            for (int r = anchor + reach; r > anchor; --r)
                if (work.IsBlack(x, r)) {
                    lastBlack = r;
                    break;
                }
            if (lastBlack >= 0) {
                for (int r = anchor; r <= lastBlack; ++r) work.Set(x, r, true);
                anchor = lastBlack;
                continue;
            }
            int r = std::max(anchor + reach, anchor + 1);
            while (r < rows && !work.IsBlack(x, r)) ++r;
            if (r >= rows) break;
            anchor = r;
        }
    }
}

// Row by row: a white run of `reduced` between two of its black pixels (a gap) longer than Ch
// is opened in `work`; one of at most Ca pixels is closed; in one between, each white run of
// `work` inside the gap of at most Ca pixels is closed. The paper before the row's first
// black pixel and after its last is opened.
void SmoothRows(const PixelPlane& reduced, PixelPlane& work, int ch, int ca)
{
    for (int y = 0; y < reduced.Rows(); ++y) {
        std::vector<int> black;
        for (int x = 0; x < reduced.Cols(); ++x)
            if (reduced.IsBlack(x, y)) black.push_back(x);
        for (int x = 0; x < reduced.Cols(); ++x)
            if (black.empty() || x < black.front() || x > black.back()) work.Set(x, y, false);
        for (std::size_t i = 1; i < black.size(); ++i) {
            const int begin = black[i - 1] + 1, end = black[i];
            const int length = end - begin;
            for (int x = begin; x < end; ++x) {
                if (length > ch) {
                    work.Set(x, y, false);
                } else if (length <= ca) {
                    work.Set(x, y, true);
                } else if (!work.IsBlack(x, y)) {
                    int runEnd = x;
                    while (runEnd < end && !work.IsBlack(runEnd, y)) ++runEnd;
                    for (int u = x; u < runEnd; ++u) work.Set(u, y, runEnd - x <= ca);
                    x = runEnd - 1;
                }
            }
        }
    }
}

// A plane of random density, rows of it blank or full, so that joins of every length occur.
PixelPlane RandomPlane(int rows, int cols, std::mt19937& random)
{
    PixelPlane plane(rows, cols);
    for (int y = 0; y < rows; ++y) {
        const int density = static_cast<int>(random() % 10);  // 0: blank, 9: full
        for (int x = 0; x < cols; ++x)
            if (static_cast<int>(random() % 9) < density) plane.Set(x, y, true);
    }
    return plane;
}

}  // namespace

TEST(SegmentationPasses, VerticalSmoothingAgreesWithColumnByColumn)
{
    std::mt19937 random(11);
    for (const auto& [rows, cols] : {std::pair{1, 5}, std::pair{7, 3}, std::pair{40, 33}, std::pair{200, 90}})
        for (const int cv : {-1, 0, 1, 2, 3, 7, 15, 39, 40, 250}) {
            const PixelPlane plane = RandomPlane(rows, cols, random);
            PixelPlane expected = plane;
            SmoothColumns(expected, cv);
            PixelPlane actual = plane;
            SegmentationSteps::SmoothVertically(actual, cv);
            EXPECT_TRUE(actual == expected) << rows << " x " << cols << ", cv " << cv;
        }
}

// Any work plane, with or without the black pixels of the page itself.
TEST(SegmentationPasses, HorizontalSmoothingAgreesWithRowByRow)
{
    std::mt19937 random(13);
    for (const auto& [rows, cols] : {std::pair{1, 5}, std::pair{30, 64}, std::pair{40, 65}, std::pair{60, 200}})
        for (const auto& [ch, ca] : {std::pair{0, 0}, std::pair{3, 1}, std::pair{6, 2}, std::pair{12, 4}, std::pair{2, 5},
                                     std::pair{70, 30}}) {
            const PixelPlane reduced = RandomPlane(rows, cols, random);
            PixelPlane work = RandomPlane(rows, cols, random);
            if (random() % 2)
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < cols; ++x)
                        if (reduced.IsBlack(x, y)) work.Set(x, y, true);
            PixelPlane expected = work;
            SmoothRows(reduced, expected, ch, ca);
            SegmentationSteps::SmoothHorizontally(reduced, work, ch, ca);
            EXPECT_TRUE(work == expected) << rows << " x " << cols << ", ch " << ch << ", ca " << ca;
        }
}

TEST(SegmentationPasses, PixelCountsAgreeWithPixelByPixel)
{
    std::mt19937 random(5);
    const PixelPlane plane = RandomPlane(60, 70, random);
    for (int trial = 0; trial < 500; ++trial) {
        // Rectangles partly outside the plane, thin, empty or reversed ones among them.
        const int left = static_cast<int>(random() % 80) - 5, right = static_cast<int>(random() % 80) - 5;
        const int top = static_cast<int>(random() % 70) - 5, bottom = static_cast<int>(random() % 70) - 5;
        const Rect rect(std::min(left, right + 2), top, right, bottom);
        int expectedBlack = 0, expectedTransitions = 0;
        for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, plane.Rows()); ++y)
            for (int x = std::max(rect.left, 0); x < std::min(rect.right, plane.Cols()); ++x) {
                expectedBlack += plane.IsBlack(x, y);
                if (x + 1 < std::min(rect.right, plane.Cols()) && plane.IsBlack(x, y) && !plane.IsBlack(x + 1, y))
                    ++expectedTransitions;
            }
        int black = -1, transitions = -1;
        SegmentationSteps::CountPixels(plane, rect, black, transitions);
        EXPECT_EQ(black, expectedBlack) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        EXPECT_EQ(transitions, expectedTransitions)
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
}
