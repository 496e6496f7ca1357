// The three textural features of a basic block, from the run lengths inside its rectangle
// on the reduced bitmap: F1 weighs short white-black pairs, F2 long ones, F3 is the mean
// length of long black runs between white runs of similar size that occur more than 20
// times in the block.
#pragma once

#include <cstdint>

class CBlock;
class CReducedBitmap;

struct TexturalFeatures {
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f3 = 0.0f;
};

// Bitmap rows of `bytesPerRow` bytes, MSB first, bit 0 = black. The rectangle's rows run
// from top to bottom inclusive and its columns from left up to right exclusive; rows and
// columns outside the bitmap count as white. A white run that ends a row is carried into
// the next row.
TexturalFeatures ComputeTexturalFeatures(const std::uint8_t* bits, int bytesPerRow, int rows, int left, int top,
                                         int right, int bottom);
// Computes the features of the block on the reduced bitmap and stores them in the block.
void ComputeTexturalFeatures(const CReducedBitmap& reduced, CBlock& block);
