// A document for the page views: a page built in memory, a region, a skew and basic
// blocks, recording what the views hand back.
#pragma once

#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "pipeline/SkewValues.h"
#include "shell/PageViewDocument.h"

#include <memory>
#include <vector>

// Keeps a 1-bit page, packed most significant bit first, where a set bit is white and a cleared
// bit is ink. Its public fields let a test set what the views see and read back what they changed.
class FakePageDocument : public IPageViewDocument, public IBlockEditing {
public:
    // A white page of `width` (a multiple of 32) by `height` pixels.
    FakePageDocument(int width = 2304, int height = 3400)
        : m_width(width),
          m_height(height),
          m_bits(static_cast<std::size_t>(width / 8) * height, 0xFF)
    {
    }

    // Clears one bit per pixel. For example, x = 10 lands in byte 1 of its row with mask `0x80 >>
    // 2`, which is 0x20.
    void Ink(int left, int top, int right, int bottom)  // right, bottom exclusive
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) m_bits[y * BytesPerRow() + x / 8] &= ~(0x80 >> (x % 8));
    }
    bool IsBlack(int x, int y) const { return !(m_bits[y * BytesPerRow() + x / 8] & (0x80 >> (x % 8))); }
    // No row padding: with the default width of 2304, each row takes 288 bytes.
    int BytesPerRow() const { return m_width / 8; }

    // Returns null while `imageLoaded` is 0, so views act as if no image is loaded. `m_bits` is
    // mutable, so this const method can hand out writable bits.
    std::uint8_t* ImageBits() const override { return imageLoaded ? m_bits.data() : nullptr; }
    int PageWidth() const override { return m_width; }
    int PageHeight() const override { return m_height; }
    int ImageBytesPerRow() const override { return BytesPerRow(); }
    bool IsImageLoaded() const override { return imageLoaded; }
    bool IsLayoutPresent() const override { return layoutPresent; }

    // The region spans the whole page width, from `firstRow` down to `lastRow`.
    Rect RegionRect() const override { return Rect(0, firstRow, m_width, lastRow); }
    void SetRegionRows(int first, int last) override
    {
        firstRow = first;
        lastRow = last;
    }
    // The skew is kept as the integer SkewFromAngle gives for this page width and turned back into
    // radians on each read.
    long double SkewAngle() const override { return SkewAngleRadians(skew, m_width); }
    void SetSkewFromAngle(long double radians) override { skew = SkewFromAngle(radians, m_width); }

    // Null until the first AddBlock.
    CLevelLay* BasicBlocks() const override { return blocks.get(); }
    CLayout* Layout() const override { return nullptr; }
    bool ShowLabels() const override { return false; }
    bool ReturnOnClick() const override { return false; }
    void SetReturnOnClick(bool) override {}

    void PageEdited() override { modified = true; }
    // Counts calls so a test can check how often the views asked for this.
    void ContinueLayoutAnalysis() override { ++continued; }
    void RestoreBasicBlocks() override { ++restored; }

    // Creates the level on first use and numbers each block by its position, so the third block
    // gets number 2. SetCount then makes GetCount grow by one.
    void AddBlock(int left, int top, int right, int bottom)  // layout units
    {
        if (!blocks) blocks = std::make_unique<CLevelLay>();
        const int n = blocks->GetCount();
        auto block = std::make_unique<CBlock>();
        block->SetRect(left, top, right, bottom);
        block->SetNumber(n);
        blocks->SetAtGrow(n, std::move(block));
        blocks->SetCount(n + 1);
    }

    // Kept as an int so tests can switch the image off by setting 0.
    int imageLoaded = 1;
    int layoutPresent = 0;
    int firstRow = 100, lastRow = 200;
    int skew = 0;
    std::unique_ptr<CLevelLay> blocks;
    bool modified = false;
    int continued = 0, restored = 0;

private:
    int m_width, m_height;
    mutable std::vector<std::uint8_t> m_bits;  // handed out for writing, as the page hands out its image
};
