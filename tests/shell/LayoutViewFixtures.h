// A document for the layout view: a layout built in memory (blocks of every level, columns
// and sections from global analysis), an optional white page image, and a record of what
// the view hands back.
#pragma once

#include "layout/model/Layout.h"
#include "shell/LayoutViewDocument.h"
#include "shell/PageViewDocument.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class FakeLayoutDocument : public IPageViewDocument, public ILayoutViewDocument {
public:
    FakeLayoutDocument() : m_bits(static_cast<std::size_t>(kWidth / 8) * kHeight, 0xFF) {}

    static constexpr int kWidth = 2304;
    static constexpr int kHeight = 3400;

    // Adds a block to a level (layout units) and answers its index.
    int AddBlock(int level, Rect r, int type = kBlockText, QStringList labels = {})
    {
        CLevelLay* lay = layout->GetLevel(level);
        const int n = lay->GetCount();
        auto block = std::make_unique<CBlock>(n, r.left, r.top, r.right, r.bottom, type);
        block->GetLabelList() = labels;
        lay->SetAtGrow(n, std::move(block));
        lay->SetCount(n + 1);
        return n;
    }

    // IPageViewDocument
    std::uint8_t* ImageBits() const override { return imageLoaded ? m_bits.data() : nullptr; }
    int PageWidth() const override { return imageLoaded ? kWidth : layout->GetImageWidth(); }
    int PageHeight() const override { return imageLoaded ? kHeight : layout->GetImageLength(); }
    int ImageBytesPerRow() const override { return kWidth / 8; }
    bool IsImageLoaded() const override { return imageLoaded; }
    bool IsLayoutPresent() const override { return layout != nullptr; }
    Rect RegionRect() const override { return {}; }
    void SetRegionRows(int, int) override {}
    long double SkewAngle() const override { return 0; }
    void SetSkewFromAngle(long double) override {}
    CLevelLay* BasicBlocks() const override { return nullptr; }
    CLayout* Layout() const override { return layout.get(); }
    bool ShowLabels() const override { return showLabels; }
    bool ReturnOnClick() const override { return returnOnClick; }
    void SetReturnOnClick(bool flag) override { returnOnClick = flag; }

    // ILayoutViewDocument
    ViewMode GetViewMode() const override { return viewMode; }
    void SetViewMode(ViewMode mode) override { viewMode = mode; }
    int GetLevel() const override { return level; }
    void SetLevel(int l) override { level = l; }
    int GetBlockTypeFilter() const override { return filter; }
    void SetBlockTypeFilter(int f) override { filter = f; }
    void SetLayoutModified(bool m) override { modified = m; }
    void AddCorrection(const QString& operation) override
    {
        corrections.append(operation);
        layout->AddCorrection(operation);
        layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
        modified = 1;
    }
    void SetStatusPane(int id, const QString& text) override { panes[id] = text; }

    std::unique_ptr<CLayout> layout = std::make_unique<CLayout>();
    int imageLoaded = 0;
    ViewMode viewMode = ViewMode::Layout;
    int level = 0;
    int filter = 7;
    int showLabels = 0;
    int returnOnClick = 0;
    int modified = 0;
    QStringList corrections;
    QHash<int, QString> panes;

private:
    mutable std::vector<std::uint8_t> m_bits;  // handed out for writing, as the page hands out its image
};
