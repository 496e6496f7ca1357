// A white page image drawn in layout units: reduced pixel (x, y) is page pixel (4x + 3, 4y),
// the one pixel of its cell that the reduction keeps.
#pragma once

#include "layout/image/ReducedBitmap.h"
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "layout/segmentation/Segmentation.h"
#include "platform/Rect.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace TestEnvironment {

struct ReducedPage {
    int rows;
    int bytesPerRow;
    std::vector<std::uint8_t> bits;

    // `reducedCols` a multiple of 32.
    ReducedPage(int reducedRows, int reducedCols)
        : rows(4 * reducedRows),
          bytesPerRow(reducedCols / 2),
          bits(static_cast<std::size_t>(rows) * bytesPerRow, 0xFF)
    {
    }
    // Sets the reduced pixels of [left, right) x [top, bottom) for which `black(x, y)` holds.
    template <typename Black>
    void Paint(int left, int top, int right, int bottom, Black black, bool ink = true)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                if (!black(x, y)) continue;
                const int px = 4 * x + 3;
                std::uint8_t& byte = bits[static_cast<std::size_t>(4 * y) * bytesPerRow + px / 8];
                const auto bit = static_cast<std::uint8_t>(0x80 >> (px % 8));
                byte = ink ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
            }
    }
    // Blackens (or, with `black` false, whitens) the reduced pixels of [left, right) x [top, bottom).
    void Fill(int left, int top, int right, int bottom, bool black = true)
    {
        Paint(left, top, right, bottom, [](int, int) { return true; }, black);
    }
    CReducedBitmap Reduced() const
    {
        return CReducedBitmap(bits.data(), rows, 8 * bytesPerRow, bytesPerRow, bytesPerRow, 4);
    }
    // The basic blocks segmentation makes of the page with thresholds Ch, Cv and Ca. The
    // columns these pages draw are rows set touching, kept whole as one block each.
    std::vector<Rect> Blocks(int ch = 20, int cv = 3, int ca = 2) const
    {
        SegmentationRules rules = SegmentationRules::WithThresholds({ch, cv, ca});
        rules.touchingRows.parted = false;
        CLevelLay level;
        EXPECT_TRUE(SegmentPage(Reduced(), rules, level).ok());
        std::vector<Rect> rects;
        for (int i = 0; i < level.GetCount(); ++i) rects.push_back(level.GetAt(i)->GetRect());
        return rects;
    }
};

}  // namespace TestEnvironment
