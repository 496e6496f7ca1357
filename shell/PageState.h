// The page being worked on and everything computed on it: the page image, its skew and
// the rows it was measured on, the spread factor and the thresholds the user chose, the
// reduced page, the basic blocks (and the page bits as they were when their editing began),
// the current layout, and the flags that say which of these hold.
#pragma once

#include "layout/ReducedBitmap.h"
#include "platform/Rect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CPageImage;
class CLayout;
class CLevelLay;

struct PageFlags {
    bool imageLoaded = false;       // a page image is loaded
    bool layoutExists = false;      // the current layout is valid
    bool layoutModified = false;    // the layout differs from its stored copy
    bool featuresComputed = false;  // the layout's blocks have their textural features
    bool understood = false;        // the frame2 areas of the layout are labelled
    bool showLabels = false;        // the layout view shows the labels of the frame2 areas
    bool modifying = false;         // the basic blocks are being edited
    bool reducedPage = false;       // the reduced page belongs to the page image
    bool spreadComputed = false;    // the spread factor was measured on the page image
    bool returnOnClick = false;     // the next click in the layout view returns to the image
};

class CPageState {
public:
    CPageState();
    ~CPageState();
    CPageState(const CPageState&) = delete;
    CPageState& operator=(const CPageState&) = delete;

    // The page and what was computed on it go. The layout object stays, only marked
    // invalid, since a view may still point into it; the label and click flags stay too.
    void Clear();

    PageFlags& Flags() { return m_flags; }
    const PageFlags& Flags() const { return m_flags; }

    // ---- The page image ----
    CPageImage* Image() const { return m_image.get(); }
    void SetImage(std::unique_ptr<CPageImage> image);
    // The page size the views draw: the image's, else the valid layout's image header.
    int PageWidth() const;
    int PageHeight() const;

    // ---- Skew ----
    int Skew() const { return m_skew; }
    void SetSkew(int skew) { m_skew = skew; }
    // First row, last row, mean and type of the region the skew was measured on.
    const std::array<int, 4>& SkewRegion() const { return m_skewRegion; }
    void SetSkewRegion(const std::array<int, 4>& region) { m_skewRegion = region; }
    void SetRegionRows(int firstRow, int lastRow);
    // (0, first row, page width, last row) in image pixels.
    Rect RegionRect() const;
    // atan(skew / page width) in radians, and back.
    long double SkewAngle() const;
    void SetSkewFromAngle(long double radians);

    // ---- Spread factor and thresholds ----
    double SpreadFactor() const { return m_spreadFactor; }
    // The measured spread factor; marks it computed.
    void SetSpreadFactor(double spreadFactor);
    // The spread factor and thresholds of the thresholds dialog.
    double EditedSpreadFactor() const { return m_editedSpreadFactor; }
    void SetEditedSpreadFactor(double spreadFactor) { m_editedSpreadFactor = spreadFactor; }
    const SmoothingThresholds& Thresholds() const { return m_thresholds; }
    void SetThresholds(const SmoothingThresholds& thresholds) { m_thresholds = thresholds; }

    // ---- The reduced page ----
    // The reduced page while it belongs to the page image, else nullptr.
    CReducedBitmap* ReducedPage() const { return m_flags.reducedPage ? m_reduced.get() : nullptr; }
    void SetReducedPage(std::unique_ptr<CReducedBitmap> reduced);
    void DropReducedPage();

    // ---- Basic blocks ----
    CLevelLay* BasicBlocks() const { return m_basicBlocks.get(); }
    void SetBasicBlocks(std::unique_ptr<CLevelLay> blocks);
    std::unique_ptr<CLevelLay> TakeBasicBlocks();
    // The page bits as they are now, for a Cancel of the editing (throws std::bad_alloc).
    void SavePageBits();
    bool HasSavedPageBits() const { return !m_savedPageBits.empty(); }
    // Puts the saved bits back when they fit the page image.
    void RestorePageBits();
    void ForgetPageBits();

    // ---- The current layout ----
    // The current layout while it is valid, else nullptr.
    CLayout* Layout() const { return m_flags.layoutExists ? m_layout.get() : nullptr; }
    // Makes `layout` the current one, valid when not null.
    void SetLayout(std::unique_ptr<CLayout> layout);
    // The layout no longer holds; the object stays for the views that still point into it.
    void InvalidateLayout() { m_flags.layoutExists = false; }
    // The layout no longer fits the page.
    void DropLayout();

private:
    PageFlags m_flags;
    std::unique_ptr<CPageImage> m_image;
    int m_skew = 0;
    std::array<int, 4> m_skewRegion{0, 0, 0, 1};
    double m_spreadFactor = 0.0;
    double m_editedSpreadFactor = 0.0;
    SmoothingThresholds m_thresholds{0, 0, 0};
    std::unique_ptr<CReducedBitmap> m_reduced;
    std::unique_ptr<CLevelLay> m_basicBlocks;
    std::vector<std::uint8_t> m_savedPageBits;
    std::unique_ptr<CLayout> m_layout;
};
