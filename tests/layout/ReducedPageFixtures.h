// Small pictures and pages of the reduced-page and segmentation tests.
#pragma once

#include "layout/image/PixelPlane.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/PageBorders.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ReducedPageFixtures {

inline constexpr char kNoBlocks[] = "No block segmentation detected";

using Picture = std::vector<std::string>;  // '#' black, anything else white

inline PixelPlane PlaneOf(const Picture& picture)
{
    const int cols = picture.empty() ? 0 : static_cast<int>(picture[0].size());
    PixelPlane plane(static_cast<int>(picture.size()), cols);
    for (int y = 0; y < plane.Rows(); ++y)
        for (int x = 0; x < cols; ++x) plane.Set(x, y, picture[y][x] == '#');
    return plane;
}

inline Picture PictureOf(const PixelPlane& plane)
{
    Picture picture(plane.Rows(), std::string(plane.Cols(), '.'));
    for (int y = 0; y < plane.Rows(); ++y)
        for (int x = 0; x < plane.Cols(); ++x)
            if (plane.IsBlack(x, y)) picture[y][x] = '#';
    return picture;
}

// A one-column picture from a string read top to bottom.
inline Picture Column(const std::string& pixels)
{
    Picture picture;
    for (char c : pixels) picture.push_back(std::string(1, c));
    return picture;
}

inline std::string ColumnText(const PixelPlane& plane)
{
    std::string text;
    for (int y = 0; y < plane.Rows(); ++y) text += plane.IsBlack(0, y) ? '#' : '.';
    return text;
}

// A white page image of `rows` x (32 x `reducedBytes`) pixels.
struct Page {
    int rows;
    int bytesPerRow;
    std::vector<std::uint8_t> bits;

    Page(int rowCount, int reducedBytes)
        : rows(rowCount),
          bytesPerRow(4 * reducedBytes),
          bits(static_cast<std::size_t>(rowCount) * bytesPerRow, 0xFF)
    {
    }
    void SetBlack(int x, int y) { bits[static_cast<std::size_t>(y) * bytesPerRow + x / 8] &= ~(0x80 >> (x % 8)); }
    // Blackens page pixel (4x + 3, 4y): reduced pixel (x, y).
    void SetReduced(int x, int y) { SetBlack(4 * x + 3, 4 * y); }
    void FillReduced(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) SetReduced(x, y);
    }
    CReducedBitmap Reduce() const
    {
        return CReducedBitmap(bits.data(), rows, 8 * bytesPerRow, bytesPerRow, bytesPerRow, 4);
    }
};

// The reduced page with its borders made paper, as the page analysis hands it on.
inline void ClearBorders(CReducedBitmap& reduced)
{
    PixelPlane plane = reduced.ToPlane();
    ClearPageBorders(plane);
    reduced.SetPixels(plane);
}

inline std::vector<Rect> BlockRects(const CLevelLay& level)
{
    std::vector<Rect> rects;
    for (int i = 0; i < level.GetCount(); ++i) rects.push_back(level.GetAt(i)->GetRect());
    return rects;
}

// The black pixels of a plane, row by row.
inline std::vector<std::pair<int, int>> BlackOf(const PixelPlane& plane)
{
    std::vector<std::pair<int, int>> black;
    for (int y = 0; y < plane.Rows(); ++y)
        for (int x = 0; x < plane.Cols(); ++x)
            if (plane.IsBlack(x, y)) black.emplace_back(x, y);
    return black;
}

}  // namespace ReducedPageFixtures
