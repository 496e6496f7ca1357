// Synthetic 300-dpi pages for the block classifier's data: text in several fonts and
// sizes, rules, halftone pictures, line drawings and mixed blocks (a picture with text
// touching it), each item remembered with its physical type. And the step every page goes
// through: segmentation into basic blocks, their features, and a type for each block from
// the items (or the reference boxes) it covers.
#pragma once

#include "layout/image/ReducedBitmap.h"
#include "layout/model/LevelLay.h"
#include "platform/Rect.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CLevelLay;
class CReducedBitmap;

// An item drawn on a page, or a typed reference box, in page pixels.
struct TypedBox {
    Rect rect;
    int type;  // physical block type code
};

// A one-bit page: rows of `bytesPerRow` bytes, MSB first, bit 0 = black.
struct PageBits {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> bits;

    bool IsBlack(int x, int y) const
    {
        return ((bits[static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(x / 8)] >>
                 (7 - x % 8)) &
                1) == 0;
    }
    static PageBits FromImage(const QImage& image);  // dark pixels of any image are black
};

struct SyntheticPage {
    PageBits page;
    std::vector<TypedBox> items;
};

// A letter-size page at 300 dpi drawn from the seed; the same seed gives the same page.
SyntheticPage MakeSyntheticPage(unsigned seed);

// The basic blocks of a page with their features (black pixels, transitions, F1 to F3) set,
// found with the thresholds proposed for the page.
struct SegmentedPage {
    std::unique_ptr<CReducedBitmap> reduced;
    std::unique_ptr<CLevelLay> blocks;
};
SegmentedPage BlocksWithFeatures(const PageBits& page);

// Type of a block (layout units) from the black pixels it shares with the drawn items:
// the type of at least 85 % of them, else mixed (6); 0 when it covers no item.
int TypeFromItems(const PageBits& page, const Rect& block, const std::vector<TypedBox>& items);
// Type of a block from reference boxes: the type covering the largest part of the block
// when that part is at least half of it, else 0.
int TypeFromReferenceBoxes(const Rect& block, const std::vector<TypedBox>& boxes);
