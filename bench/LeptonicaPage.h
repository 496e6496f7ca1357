// A page image as a Leptonica PIX, for the benchmarks that run Leptonica's analysis on the
// same bits as ours. Our rows are bytes, MSB first, bit 0 = black; a PIX is 32-bit words,
// MSB first, bit 1 = black.
#pragma once

#include "layout/image/PageImage.h"

#include <leptonica/allheaders.h>

#include <cstring>
#include <memory>

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

inline PixPtr PixOfPage(const CPageImage& page)
{
    const int width = page.GetWidth();
    const int height = page.GetHeight();
    PixPtr pix(pixCreate(width, height, 1));
    if (!pix) return nullptr;
    const int wpl = pixGetWpl(pix.get());
    auto* data = reinterpret_cast<unsigned char*>(pixGetData(pix.get()));
    const int bytes = page.GetBytesPerRow();
    for (int y = 0; y < height; ++y) {
        unsigned char* target = data + static_cast<std::size_t>(y) * wpl * 4;
        const unsigned char* source = page.GetBits() + static_cast<std::size_t>(y) * bytes;
        for (int i = 0; i < bytes && i < wpl * 4; ++i) target[i] = static_cast<unsigned char>(~source[i]);
    }
    pixEndianByteSwap(pix.get());  // the bytes were laid in file order
    pixSetXRes(pix.get(), page.GetResolution());
    pixSetYRes(pix.get(), page.GetResolution());
    return pix;
}
