// One rectangle of a page layout with its physical type, its number within its level,
// its text and labels, the blocks of the level below that it groups, and the counts the
// block classifier reads. All coordinates are layout units (a quarter of an image pixel).
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Rect.h"

#include <QString>
#include <QStringList>
#include <vector>

// Physical block types. The layout view's type filter uses 7 for "all"; no block carries it.
enum BlockType : int {
    kBlockUnclassified = 0,
    kBlockText = 1,
    kBlockHorizontalLine = 2,
    kBlockImage = 3,
    kBlockVerticalLine = 4,
    kBlockGraphic = 5,
    kBlockMixed = 6,
};

// Whether a block of this type is a picture's ink.
inline bool IsPictureType(int type)
{
    return type == kBlockImage || type == kBlockGraphic;
}

// The label a frame2 area starts with and every label reset gives.
inline const QString kUndefinedLabel = ClassLabelName::Undefined().Stored();

class CBlock {
public:
    CBlock() = default;
    CBlock(int number, int left, int top, int right, int bottom, int type);
    // A copy keeps rectangle, text, number and type and exactly one label (the first, or ""
    // when there is none); sub-blocks, counters and features start at 0. Assignment
    // leaves those uncopied fields of the target as they were.
    CBlock(const CBlock& other);
    CBlock& operator=(const CBlock& other);
    // Moves keep every field, so containers that relocate blocks lose nothing.
    CBlock(CBlock&&) noexcept = default;
    CBlock& operator=(CBlock&&) noexcept = default;
    ~CBlock() = default;

    static const char* GetRuntimeClassName() { return "CBlock"; }

    Rect GetRect() const { return m_rect; }
    void SetRect(int left, int top, int right, int bottom) { m_rect = Rect(left, top, right, bottom); }
    void SetRect(const Rect& rect) { m_rect = rect; }
    int GetLeft() const { return m_rect.left; }
    void SetLeft(int v) { m_rect.left = v; }
    int GetTop() const { return m_rect.top; }
    void SetTop(int v) { m_rect.top = v; }
    int GetRight() const { return m_rect.right; }
    void SetRight(int v) { m_rect.right = v; }
    int GetBottom() const { return m_rect.bottom; }
    void SetBottom(int v) { m_rect.bottom = v; }

    int GetNumber() const { return m_number; }
    void SetNumber(int v) { m_number = v; }
    int GetType() const { return m_type; }
    void SetType(int v) { m_type = v; }
    QString GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    int GetBlackPix() const { return m_blackPix; }
    void SetBlackPix(int v) { m_blackPix = v; }
    int GetWBTrans() const { return m_wbTrans; }
    void SetWBTrans(int v) { m_wbTrans = v; }
    float GetF1() const { return m_f1; }
    void SetF1(float v) { m_f1 = v; }
    float GetF2() const { return m_f2; }
    void SetF2(float v) { m_f2 = v; }
    float GetF3() const { return m_f3; }
    void SetF3(float v) { m_f3 = v; }

    // The lists themselves; callers read and edit them in place.
    QStringList& GetLabelList() { return m_labels; }
    const QStringList& GetLabelList() const { return m_labels; }
    std::vector<int>& GetSubBlocks() { return m_subBlocks; }
    const std::vector<int>& GetSubBlocks() const { return m_subBlocks; }

    void AddLabel(const QString& label) { m_labels.append(label); }
    void SetLabel(const QString& label) { m_labels = QStringList{label}; }
    // The first label, "" when there is none.
    QString GetLabel() const { return m_labels.isEmpty() ? QString() : m_labels.first(); }
    // Appends every label to `labels` (which is not emptied first).
    void GetLabels(QStringList& labels) const { labels.append(m_labels); }
    void SetLabels(const QStringList& labels) { m_labels = labels; }
    // A recognised label replaces "undefined", else joins the list unless already there.
    void MergeLabel(const QString& label);
    void AddSubBlock(int number) { m_subBlocks.push_back(number); }

    int GetCenterX() const { return (m_rect.left + m_rect.right) / 2; }
    int GetCenterY() const { return (m_rect.top + m_rect.bottom) / 2; }

    // Segmentation filter: more than kMostSpeckPixels black pixels and area / black pixels
    // below 20.
    static constexpr int kMostSpeckPixels = 6;
    bool IsValid() const;
    // 1 when the block lies within the bounds, bounds included.
    bool IsInside(int left, int top, int right, int bottom) const
    {
        return m_rect.left >= left && m_rect.top >= top && m_rect.right <= right && m_rect.bottom <= bottom;
    }
    // 1 when the horizontal (vertical) extents overlap strictly; 0 for no block.
    int OverlapsHorizontally(const CBlock* other) const;
    int OverlapsVertically(const CBlock* other) const;
    // Exchanges the fields a copy carries (rectangle, text, labels, number, type).
    void Swap(CBlock& other);

private:
    Rect m_rect;
    int m_type = 0;
    int m_number = 0;
    QStringList m_labels;
    std::vector<int> m_subBlocks;
    QString m_text;
    int m_blackPix = 0;
    int m_wbTrans = 0;
    float m_f1 = 0.0f;
    float m_f2 = 0.0f;
    float m_f3 = 0.0f;
};
