// The page being worked on and everything computed on it: the page image, its skew and
// the rows it was measured on, the spread factor and the thresholds the user chose, the
// reduced page, the basic blocks (and the page bits as they were when their editing began),
// the current layout, and what the user did with that layout.
//
// Each result made from the image (the spread factor, the reduced page, the basic blocks, the
// layout) is kept with what it was made from (ResultSource): the revision of the image, and
// where they had a part in it, the thresholds of the segmentation and the stored version of
// the analysis rules. Loading an image or changing its pixels (a rotation) makes a new
// revision; a result whose source no longer holds is stale, and the page answers it as
// absent, so nobody drops it by hand.
#pragma once

#include "layout/image/ReducedBitmap.h"
#include "layout/segmentation/SmoothingThresholds.h"
#include "platform/Rect.h"
#include "shell/PageViewDocument.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CPageImage;
class CLayout;
class CLevelLay;

// What a result was made from.
struct ResultSource {
    std::uint64_t imageRevision = 0;  // none
    // The thresholds of the segmentation it came from.
    std::optional<SmoothingThresholds> thresholds;
    // The stored version of the analysis rules (the region cuts mark) it was cut by.
    std::optional<int> rulesMark;

    bool operator==(const ResultSource&) const = default;
};

class CPageState : public IPageViewDocument {
public:
    CPageState();
    ~CPageState() override;
    CPageState(const CPageState&) = delete;
    CPageState& operator=(const CPageState&) = delete;

    // The page and what was computed on it go. The layout object stays, only stale, since
    // a view may still point into it; whether labels show and what a click does stay too.
    void Clear();

    // ---- The page image ----
    CPageImage* Image() const { return m_image.get(); }
    void SetImage(std::unique_ptr<CPageImage> image);
    // The image's pixels were replaced in place (a rotation): what was made from them is stale.
    void ImagePixelsChanged() { ++m_imageRevision; }
    bool IsImageLoaded() const override { return m_image != nullptr; }
    // The image's rows, or nullptr without one.
    std::uint8_t* ImageBits() const override;
    int ImageBytesPerRow() const override;
    // The page size the views draw: the image's, else the valid layout's image header.
    int PageWidth() const override;
    int PageHeight() const override;

    // ---- Skew ----
    int Skew() const { return m_skew; }
    void SetSkew(int skew) { m_skew = skew; }
    // First row, last row, mean and type of the region the skew was measured on.
    const std::array<int, 4>& SkewRegion() const { return m_skewRegion; }
    void SetSkewRegion(const std::array<int, 4>& region) { m_skewRegion = region; }
    void SetRegionRows(int firstRow, int lastRow) override;
    // (0, first row, page width, last row) in image pixels.
    Rect RegionRect() const override;
    // atan(skew / page width) in radians, and back.
    long double SkewAngle() const override;
    void SetSkewFromAngle(long double radians) override;

    // ---- Spread factor and thresholds ----
    // The last spread factor measured (0 before any), whether or not it is stale.
    double SpreadFactor() const { return m_spreadFactor; }
    // A spread factor was measured on the image as it is now.
    bool HasSpreadFactor() const { return Holds(m_spreadSource); }
    // The spread factor measured on the image as it is now.
    void SetSpreadFactor(double spreadFactor);
    // The spread factor and thresholds of the thresholds dialog.
    double EditedSpreadFactor() const { return m_editedSpreadFactor; }
    void SetEditedSpreadFactor(double spreadFactor) { m_editedSpreadFactor = spreadFactor; }
    const SmoothingThresholds& Thresholds() const { return m_thresholds; }
    void SetThresholds(const SmoothingThresholds& thresholds) { m_thresholds = thresholds; }

    // ---- The reduced page ----
    // The reduced page while it belongs to the page image as it is, else nullptr.
    CReducedBitmap* ReducedPage() const { return Holds(m_reducedSource) ? m_reduced.get() : nullptr; }
    // The reduced page made from the image as it is now.
    void SetReducedPage(std::unique_ptr<CReducedBitmap> reduced);
    void DropReducedPage();

    // ---- Basic blocks ----
    // The basic blocks while they were segmented from the image as it is with the page's
    // thresholds, else nullptr.
    CLevelLay* BasicBlocks() const override { return Holds(m_blocksSource) ? m_basicBlocks.get() : nullptr; }
    // The basic blocks segmented from the image as it is with the page's thresholds.
    void SetBasicBlocks(std::unique_ptr<CLevelLay> blocks);
    // The basic blocks while they hold (else nullptr), which the page no longer keeps.
    std::unique_ptr<CLevelLay> TakeBasicBlocks();
    // Editing the basic blocks begins: the page bits as they are now are kept for a Cancel
    // of the editing (throws std::bad_alloc, and then no editing has begun);
    // `imageChanged`: the page already differs from its file.
    void BeginBlockEditing(bool imageChanged = false);
    // The basic blocks are being edited.
    bool IsEditingBlocks() const { return m_editingBlocks; }
    // The page bits as they are now become those a Cancel returns to (the page was saved).
    void SavePageBits();
    // The bits a Cancel returns to differ from the page's file.
    bool SavedBitsChanged() const { return m_savedBitsChanged; }
    bool HasSavedPageBits() const { return !m_savedPageBits.empty(); }
    // Puts the saved bits back when they fit the page image.
    void RestorePageBits();
    // The editing ends; the saved bits go.
    void EndBlockEditing();

    // ---- The current layout ----
    // The current layout while it holds for the page image as it is and the rules of its mark
    // are those it was cut by, else nullptr.
    CLayout* Layout() const override;
    bool IsLayoutPresent() const override { return Layout() != nullptr; }
    // Makes `layout` the current one, made from the image as it is now; `analysed`: built
    // by the analysis here, so its blocks have their textural features.
    void SetLayout(std::unique_ptr<CLayout> layout, bool analysed = false);
    // The layout no longer holds; the object stays for the views that still point into it.
    void InvalidateLayout() { m_layoutSource = {}; }
    // What the current layout was made from: for a layout analysed here, the thresholds of its
    // basic blocks too.
    const ResultSource& LayoutSource() const { return m_layoutSource; }
    // An analysis of the page gave the current layout its blocks' textural features.
    bool FeaturesComputed() const { return m_featuresComputed; }

    // ---- What the user did with the layout ----
    // The layout differs from its stored copy.
    bool LayoutModified() const { return m_layoutModified; }
    void SetLayoutModified(bool modified) { m_layoutModified = modified; }
    // The frame2 areas of the layout are labelled.
    bool Understood() const { return m_understood; }
    void SetUnderstood(bool understood) { m_understood = understood; }
    // The layout view shows the labels of the frame2 areas.
    bool ShowLabels() const override { return m_showLabels; }
    void SetShowLabels(bool show) { m_showLabels = show; }
    // The next click in the layout view returns to the image.
    bool ReturnOnClick() const override { return m_returnOnClick; }
    void SetReturnOnClick(bool returnOnClick) override { m_returnOnClick = returnOnClick; }

private:
    static constexpr std::uint64_t kNoRevision = 0;

    // The image and the thresholds a result was made from are the page's.
    bool Holds(const ResultSource& source) const;

    // Starts above kNoRevision, so nothing counts as made from an image before it is made.
    std::uint64_t m_imageRevision = 1;
    std::unique_ptr<CPageImage> m_image;
    int m_skew = 0;
    std::array<int, 4> m_skewRegion{0, 0, 0, 1};
    double m_spreadFactor = 0.0;
    ResultSource m_spreadSource;
    double m_editedSpreadFactor = 0.0;
    SmoothingThresholds m_thresholds{0, 0, 0};
    std::unique_ptr<CReducedBitmap> m_reduced;
    ResultSource m_reducedSource;
    std::unique_ptr<CLevelLay> m_basicBlocks;
    ResultSource m_blocksSource;
    bool m_editingBlocks = false;
    std::vector<std::uint8_t> m_savedPageBits;
    bool m_savedBitsChanged = false;
    std::unique_ptr<CLayout> m_layout;
    ResultSource m_layoutSource;
    bool m_featuresComputed = false;
    bool m_layoutModified = false;
    bool m_understood = false;
    bool m_showLabels = false;
    bool m_returnOnClick = false;
};
