// What the page views read from and hand back to the document. The document implements
// it; the views hold no analysis logic of their own.
#pragma once

#include "platform/Rect.h"

#include <cstdint>

class CLevelLay;

class IPageViewDocument {
public:
    virtual ~IPageViewDocument() = default;

    // The page's one-bit rows (bit 0 black, MSB first, top row first), or nullptr without
    // a page image. Ask at the time of use: a rotation replaces the buffer.
    virtual std::uint8_t* GetImageBits() = 0;
    // Bytes per row x 8, and rows.
    virtual int GetPageWidth() const = 0;
    virtual int GetPageHeight() const = 0;
    virtual int GetImageBytesPerRow() const = 0;
    // Whether a page image is loaded / a layout is present.
    virtual bool IsImageLoaded() const = 0;
    virtual bool IsLayoutPresent() const = 0;

    // ---- skew view ----
    // (0, first row, page width, last row) in image pixels.
    virtual Rect GetRegionRect() const = 0;
    // First row := top, last row := bottom.
    virtual void SetRegionRows(const Rect& rect) = 0;
    // atan(skew / page width) in radians.
    virtual long double GetSkewAngle() const = 0;
    virtual void SetSkewFromAngle(long double radians) = 0;

    // ---- basic-block editing view ----
    // The basic blocks being edited, or nullptr.
    virtual CLevelLay* GetBasicBlocks() = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    virtual void ContinueLayoutAnalysis() = 0;
    virtual void RestoreBasicBlocks() = 0;
};
