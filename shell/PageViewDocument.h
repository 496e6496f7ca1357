// What the page views read of the page and hand back to it. The page state implements it;
// the views hold no analysis logic of their own.
#pragma once

#include "platform/Rect.h"

#include <cstdint>

class CLayout;
class CLevelLay;

class IPageViewDocument {
public:
    virtual ~IPageViewDocument() = default;

    // The page's one-bit rows (bit 0 black, MSB first, top row first), or nullptr without
    // a page image. Ask at the time of use: a rotation replaces the buffer.
    virtual std::uint8_t* ImageBits() const = 0;
    // Bytes per row x 8, and rows.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual int ImageBytesPerRow() const = 0;
    // Whether a page image is loaded / a layout is present.
    virtual bool IsImageLoaded() const = 0;
    virtual bool IsLayoutPresent() const = 0;

    // ---- skew view ----
    // (0, first row, page width, last row) in image pixels.
    virtual Rect RegionRect() const = 0;
    virtual void SetRegionRows(int firstRow, int lastRow) = 0;
    // atan(skew / page width) in radians.
    virtual long double SkewAngle() const = 0;
    virtual void SetSkewFromAngle(long double radians) = 0;

    // ---- basic-block editing view ----
    // The basic blocks being edited, or nullptr.
    virtual CLevelLay* BasicBlocks() const = 0;

    // ---- layout view ----
    // The current layout while it is valid, else nullptr.
    virtual CLayout* Layout() const = 0;
    virtual bool ShowLabels() const = 0;
    // When set, the next left press in the layout view returns to the image view.
    virtual bool ReturnOnClick() const = 0;
    virtual void SetReturnOnClick(bool flag) = 0;
};

// What the basic-block editing view hands back: the page it whitened, and the end of the
// editing. The analysis commands implement it.
class IBlockEditing {
public:
    virtual ~IBlockEditing() = default;

    // The page bits were whitened: the page differs from its file.
    virtual void PageEdited() = 0;
    virtual void ContinueLayoutAnalysis() = 0;
    virtual void RestoreBasicBlocks() = 0;
};
