// A document for the page views: a page built in memory, a region, a skew and basic
// blocks, recording what the views hand back.
#pragma once

#include "layout/Block.h"
#include "layout/LevelLay.h"
#include "pipeline/SkewValues.h"
#include "shell/PageViewDocument.h"

#include <memory>
#include <vector>

class FakePageDocument : public IPageViewDocument {
public:
    // A white page of `width` (a multiple of 32) by `height` pixels.
    FakePageDocument(int width = 2304, int height = 3400)
        : width_(width),
          height_(height),
          bits_(static_cast<std::size_t>(width / 8) * height, 0xFF)
    {
    }

    void Ink(int left, int top, int right, int bottom)  // right, bottom exclusive
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) bits_[y * BytesPerRow() + x / 8] &= ~(0x80 >> (x % 8));
    }
    bool IsBlack(int x, int y) const { return !(bits_[y * BytesPerRow() + x / 8] & (0x80 >> (x % 8))); }
    int BytesPerRow() const { return width_ / 8; }

    std::uint8_t* GetImageBits() override { return imageLoaded ? bits_.data() : nullptr; }
    int GetPageWidth() const override { return width_; }
    int GetPageHeight() const override { return height_; }
    int GetImageBytesPerRow() const override { return BytesPerRow(); }
    bool IsImageLoaded() const override { return imageLoaded; }
    bool IsLayoutPresent() const override { return layoutPresent; }

    Rect GetRegionRect() const override { return Rect(0, firstRow, width_, lastRow); }
    void SetRegionRows(const Rect& r) override
    {
        firstRow = r.top;
        lastRow = r.bottom;
    }
    long double GetSkewAngle() const override { return SkewAngleRadians(skew, width_); }
    void SetSkewFromAngle(long double radians) override { skew = SkewFromAngle(radians, width_); }

    CLevelLay* GetBasicBlocks() override { return blocks.get(); }
    void SetModifiedFlag(bool m) override { modified = m; }
    void ContinueLayoutAnalysis() override { ++continued; }
    void RestoreBasicBlocks() override { ++restored; }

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

    int imageLoaded = 1;
    int layoutPresent = 0;
    int firstRow = 100, lastRow = 200;
    int skew = 0;
    std::unique_ptr<CLevelLay> blocks;
    bool modified = false;
    int continued = 0, restored = 0;

private:
    int width_, height_;
    std::vector<std::uint8_t> bits_;
};
