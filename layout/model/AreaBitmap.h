// Areas of a page: a rectangle with the blocks that lie inside it. Global analysis makes
// two kinds, columns and sections, which add a number, a region name and the region they
// were cut from. An area only refers to its blocks; the levels of the layout own them.
#pragma once

#include "platform/Rect.h"

#include <QString>
#include <vector>

class CBlock;
class CLevelLay;

// Blocks an area refers to, in area order; never owning.
using CBlockList = std::vector<CBlock*>;

// "_" + left + "_" + top + "_" + right + "_" + bottom, in decimal: the identity of a region
// in correction operations, layout comparison and learner descriptions.
QString RegionName(const Rect& rect);

class CAreaBitmap {
public:
    CAreaBitmap() = default;
    CAreaBitmap(int left, int top, int right, int bottom) : m_rect(left, top, right, bottom) {}
    explicit CAreaBitmap(const Rect& rect) : m_rect(rect) {}
    virtual ~CAreaBitmap() = default;

    // Columns and sections report the area's class name too.
    static const char* GetRuntimeClassName() { return "CAreaBitmap"; }

    Rect& GetRect() { return m_rect; }
    const Rect& GetRect() const { return m_rect; }
    void SetRect(int left, int top, int right, int bottom) { m_rect = Rect(left, top, right, bottom); }

    CBlockList& GetBlocks() { return m_blocks; }
    const CBlockList& GetBlocks() const { return m_blocks; }
    void SetBlocks(CBlockList blocks) { m_blocks = std::move(blocks); }

    // Refills the block list with the blocks of the source that lie inside the area
    // (closed bounds), in source order: the first n entries of a level, or a list (taken
    // by value, so an area may collect from its own list). Returns the new list.
    CBlockList& CollectBlocks(const CLevelLay& level, int n);
    CBlockList& CollectBlocks(CBlockList source);

    // Mean of the positive vertical gaps between consecutive blocks; 0 when there is none.
    virtual int GetMeanGap() const;
    // Square root of the mean squared difference of every consecutive gap from `meanGap`
    // (integer arithmetic); 0 with fewer than two blocks.
    int GetGapDeviation(int meanGap) const;

protected:
    // The mean of the positive gaps not above `limit`.
    int MeanGapUpTo(int limit) const;

private:
    Rect m_rect;
    CBlockList m_blocks;
};

// What columns and sections share: their numbers and names.
class CRegionArea : public CAreaBitmap {
public:
    using CAreaBitmap::CAreaBitmap;

    int GetNumber() const { return m_number; }
    void SetNumber(int v) { m_number = v; }
    int GetParentNumber() const { return m_parentNumber; }
    void SetParentNumber(int v) { m_parentNumber = v; }
    QString GetName() const { return m_name; }
    QString GetParentName() const { return m_parentName; }
    void SetParentName(const QString& name) { m_parentName = name; }
    // The name follows the rectangle only when this is called.
    void MakeName() { m_name = RegionName(GetRect()); }
    // (right - left) / 5 of the area.
    int GetMaxHorizontalGap() const { return GetRect().Width() / 5; }

private:
    int m_number = 0;
    int m_parentNumber = 0;
    QString m_name;
    QString m_parentName;
};

class CColumn : public CRegionArea {
public:
    using CRegionArea::CRegionArea;

    // (largest bottom - smallest top) / 15 over the column's blocks; 0 without blocks.
    int GetMaxGap() const;
    // Counts only the positive gaps not above GetMaxGap().
    int GetMeanGap() const override;
};

class CSection : public CRegionArea {
public:
    using CRegionArea::CRegionArea;

    // 1 when the blocks, in list order, form at most three horizontal bands.
    bool IsSimple() const;
    // Orders the blocks into reading order within lines by repeated exchange passes.
    void SortBlocksByLeft();
};
