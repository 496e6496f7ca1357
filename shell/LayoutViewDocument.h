// What the layout view reads from and hands back to the document beyond the page itself
// (IPageViewDocument): the view mode, the level and type filter the document keeps for the
// next layout view, the correction entry point and the status panes. The document
// implements it.
#pragma once

#include "shell/ViewMode.h"

#include <QString>

class ILayoutViewDocument {
public:
    virtual ~ILayoutViewDocument() = default;

    virtual ViewMode GetViewMode() const = 0;
    virtual void SetViewMode(ViewMode mode) = 0;
    // The level and filter the next layout view starts with.
    virtual int GetLevel() const = 0;
    virtual void SetLevel(int level) = 0;
    virtual int GetBlockTypeFilter() const = 0;
    virtual void SetBlockTypeFilter(int filter) = 0;
    virtual void SetLayoutModified(bool modified) = 0;
    // Appends and applies a tested correction operation, marks the layout modified and
    // refreshes the views.
    virtual void AddCorrection(const QString& operation) = 0;
    // Writes a status-bar pane of the main window (101 level, 102 block type).
    virtual void SetStatusPane(int paneId, const QString& text) = 0;
    // The OCR of one block, which the block dialog's Recognize asks for: whether the
    // document can read a block's text now, and the reading of block `index` of `level`.
    // A document without an OCR engine keeps these defaults.
    virtual bool IsBlockOcrAvailable() const { return false; }
    virtual void OcrBlock(int level, int index)
    {
        (void)level;
        (void)index;
    }
};
