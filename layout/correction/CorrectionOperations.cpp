// Correction operations on the columns and sections of a layout: applying an operation
// text, testing whether it applies, the split and group operations themselves and the gap
// tests between regions that the learner descriptions use.
//
// Splits and groups replace the regions they touch with new objects, so nobody may keep a
// pointer to a region across an operation: callers hold a region's kind and name instead.
#include "layout/global/Projection.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"

#include <algorithm>
#include <optional>

namespace {

// Operation texts are matched by substring, so these words may appear anywhere in the text; the
// order of the tests in ApplyCorrection decides what happens when several do.
const QString kVertical = QStringLiteral("vertical");
const QString kHorizontal = QStringLiteral("horizontal");
const QString kGroup = QStringLiteral("group");

// Bounding rectangle of both, zero-sized operands included.
Rect Bounding(const Rect& a, const Rect& b)
{
    return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// The intervals of a region's blocks a split would cut between: column intervals of the
// column profile (vertical) or plain runs of the row profile (horizontal).
CIntervalList SplitIntervals(const CBlockList& blocks, bool vertical, int n)
{
    CIntervalList intervals(n);
    if (vertical)
        CVerticalProjection(blocks, n).GetIntervals(intervals, n);
    else
        CHorizontalProjection(blocks, n).GetIntervals(intervals, n);
    return intervals;
}

// Index of the interval after the first widest gap (at least 1), or 0 with fewer than two
// intervals.
int WidestGapAfter(const CIntervalList& intervals)
{
    // The first gap met wins ties: intervals [0,10], [20,30], [50,60] have gaps 10 and 20, giving
    // 2, and with gaps 20 and 20 it would give 1.
    int widest = 0;
    long long widestGap = 0;
    for (int i = 1; i < intervals.GetCount(); ++i) {
        const long long gap =
            static_cast<long long>(intervals.GetStarts()[i]) - static_cast<long long>(intervals.GetEnds()[i - 1]);
        if (widest == 0 || gap > widestGap) {
            widest = i;
            widestGap = gap;
        }
    }
    return widest;
}

// Returns the first region with the name, still owned by the list; the cast gives the not-found
// return the same pointer type for deduction.
template <typename List> auto* FindByName(const List& list, const QString& name)
{
    for (const auto& region : list)
        if (region->GetName() == name) return region.get();
    return static_cast<decltype(list.front().get())>(nullptr);
}

// Compares addresses, so a region replaced by an earlier split or group gives -1 even if a region
// of the same name took its place.
template <typename List> int PositionOf(const List& list, const void* region)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == region) return static_cast<int>(i);
    return -1;
}

// One past the number of the list's last region, not a search for the largest; 1 for an empty
// list.
template <typename List> int NextNumber(const List& list)
{
    return list.empty() ? 1 : list.back()->GetNumber() + 1;
}

// A region with rectangle `rect`, named from it, with the given numbers and parent name,
// holding the blocks of `source` that lie inside it.
template <typename Region>
std::unique_ptr<Region> MakeRegion(const Rect& rect, int number, int parentNumber, const QString& parentName,
                                   const CBlockList& source)
{
    // Blocks are collected after the rectangle is fixed, since the rectangle decides which blocks
    // of `source` are kept.
    auto region = std::make_unique<Region>(rect);
    region->SetNumber(number);
    region->SetParentNumber(parentNumber);
    region->SetParentName(parentName);
    region->MakeName();
    region->CollectBlocks(source);
    return region;
}

// The near and far parts of a split region, before they take its place.
struct SplitParts {
    Rect nearRect;
    Rect farRect;
};

// Where a split of `rect` cuts; nothing when the blocks form fewer than two intervals.
std::optional<SplitParts> SplitPlan(const Rect& rect, const CBlockList& blocks, bool vertical, int n)
{
    // A vertical split of rectangle (0,0,100,80) whose intervals are [5,40] and [60,95] gives near
    // (0,0,40,80) and far (60,0,100,80); the gap between 40 and 60 is in neither part.
    const CIntervalList intervals = SplitIntervals(blocks, vertical, n);
    const int after = WidestGapAfter(intervals);
    if (after == 0) return std::nullopt;
    const int nearEnd = static_cast<int>(intervals.GetEnds()[after - 1]);
    const int farStart = static_cast<int>(intervals.GetStarts()[after]);
    SplitParts parts{rect, rect};
    if (vertical) {
        parts.nearRect.right = nearEnd;
        parts.farRect.left = farStart;
    } else {
        parts.nearRect.bottom = nearEnd;
        parts.farRect.top = farStart;
    }
    return parts;
}

// Replaces the region at `position` by its near part and appends its far part; returns
// pointers to both (owned by the list).
template <typename List> auto SplitInList(List& list, int position, const SplitParts& parts)
{
    using Region = typename List::value_type::element_type;
    const Region& old = *list[static_cast<size_t>(position)];
    // Held by value: `old` refers into the list and dangles once its slot is overwritten below.
    const CBlockList blocks = old.GetBlocks();
    auto nearPart =
        MakeRegion<Region>(parts.nearRect, old.GetNumber(), old.GetParentNumber(), old.GetParentName(), blocks);
    // Numbered one past the list's last region, taken before the far part is appended.
    auto farPart =
        MakeRegion<Region>(parts.farRect, NextNumber(list), old.GetParentNumber(), old.GetParentName(), blocks);
    Region* nearPtr = nearPart.get();
    Region* farPtr = farPart.get();
    list[static_cast<size_t>(position)] = std::move(nearPart);  // releases the old region
    list.push_back(std::move(farPart));
    // The pointers stay valid while the list owns the parts; a later split or group may release
    // them.
    return std::pair{nearPtr, farPtr};
}

}  // namespace

// ---- Applying ------------------------------------------------------------------------

Problems CLayout::ApplyCorrection(int reanalyse, const QString& operation, int rows, int cols)
{
    // Flags come from substrings of the whole text, so the columns pass below tests them before
    // the sections pass, and a split word wins over the group word for a region named alone.
    const bool vertical = operation.contains(kVertical);
    const bool horizontal = operation.contains(kHorizontal);
    const bool group = operation.contains(kGroup);

    // Both passes run when the text names columns and sections; each ends at its first match
    // because the split or group just done has replaced objects the loop would go on reading.
    if (operation.contains(QStringLiteral("(c"))) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            CColumn* x = m_columns[i].get();
            const QString name = x->GetName();
            const QString single = QStringLiteral("(c") + name + QStringLiteral(")");
            // The closing parenthesis keeps name 1 from matching the text for region 11.
            if (vertical && operation.contains(single)) {
                SplitColumnVertically(x, cols);
                break;
            }
            if (horizontal && operation.contains(single)) {
                SplitColumnHorizontally(x, rows);
                break;
            }
            if (group && operation.contains(QStringLiteral("(c") + name + QStringLiteral(","))) {
                CColumn* y = nullptr;
                // The second region is the first in list order whose name completes the pair after
                // x.
                for (const auto& other : m_columns) {
                    const QString pair =
                        QStringLiteral("(c") + name + QStringLiteral(",c") + other->GetName() + QStringLiteral(")");
                    if (operation.contains(pair)) {
                        y = other.get();
                        break;
                    }
                }
                // A group that names one region twice has nothing to group.
                if (y && y->GetName() != name) {
                    GroupColumns(x, y);
                    break;
                }
            }
        }
    }
    if (operation.contains(QStringLiteral("(s"))) {
        for (size_t i = 0; i < m_sections.size(); ++i) {
            CSection* x = m_sections[i].get();
            const QString name = x->GetName();
            const QString single = QStringLiteral("(s") + name + QStringLiteral(")");
            if (vertical && operation.contains(single)) {
                SplitSectionVertically(x, cols);
                break;
            }
            if (horizontal && operation.contains(single)) {
                SplitSectionHorizontally(x, rows);
                break;
            }
            if (group && operation.contains(QStringLiteral("(s") + name + QStringLiteral(","))) {
                CSection* y = nullptr;
                for (const auto& other : m_sections) {
                    const QString pair =
                        QStringLiteral("(s") + name + QStringLiteral(",s") + other->GetName() + QStringLiteral(")");
                    if (operation.contains(pair)) {
                        y = other.get();
                        break;
                    }
                }
                if (y && y->GetName() != name) {
                    GroupSections(x, y);
                    break;
                }
            }
        }
    }
    // A nonzero reanalyse re-runs the local analysis with the layout's stored rules and returns
    // its problems; otherwise there are none.
    return reanalyse ? LocalAnalysis(*this, StoredRules::OfLayout(*this)) : Problems{};
}

// ---- Testing -------------------------------------------------------------------------

bool CLayout::CanApplyCorrection(const QString& operation) const
{
    // Any text naming a column is judged on columns, and any other text on sections.
    const int kind = operation.contains(QStringLiteral("(c")) ? kRegionColumns : kRegionSections;
    if (operation.contains(kGroup)) {
        // Grouping a region with itself, or with a name the layout lacks, is refused before the
        // gap test.
        const CorrectionNames names = ReadGroupNames(operation);
        if (names.first == names.second) return false;
        Rect a;
        Rect b;
        if (kind == kRegionColumns) {
            const CColumn* first = FindByName(m_columns, names.first);
            const CColumn* second = FindByName(m_columns, names.second);
            if (!first || !second) return false;
            a = first->GetRect();
            b = second->GetRect();
        } else {
            const CSection* first = FindByName(m_sections, names.first);
            const CSection* second = FindByName(m_sections, names.second);
            if (!first || !second) return false;
            a = first->GetRect();
            b = second->GetRect();
        }
        return CanGroup(kind, a, b);
    }
    // Split tests use the layout's own region rows and columns, where ApplyCorrection takes them
    // as arguments.
    const QString name = ReadSplitName(operation);
    if (operation.contains(kVertical)) {
        return kind == kRegionColumns ? CanSplitColumnVertically(name, GetRegionCols())
                                      : CanSplitSectionVertically(name, GetRegionCols());
    }
    if (operation.contains(kHorizontal)) {
        return kind == kRegionColumns ? CanSplitColumnHorizontally(name, GetRegionRows())
                                      : CanSplitSectionHorizontally(name, GetRegionRows());
    }
    // A text with neither a group nor a direction word does not apply.
    return false;
}

// Whether any region of the kind, other than those with rectangle a or b, overlaps `area`.
// An area of no positive area meets nothing.
static bool OtherRegionOverlaps(const CLayout& layout, int kind, const Rect& a, const Rect& b, const Rect& area)
{
    // Regions are skipped by equal rectangle, not identity, so a third region with the same
    // rectangle as a or b is skipped too.
    const auto check = [&](const auto& list) {
        for (const auto& region : list) {
            const Rect& r = region->GetRect();
            if (r == a || r == b) continue;
            if (Rect::Intersects(r, area)) return true;
        }
        return false;
    };
    return kind == kRegionColumns ? check(layout.GetColumns()) : check(layout.GetSections());
}

bool CLayout::CanGroup(int kind, const Rect& a, const Rect& b) const
{
    // Columns (0,0,10,50) and (20,0,30,50) cannot be grouped while another column such as
    // (12,10,18,20) meets their bounding rectangle (0,0,30,50).
    return !OtherRegionOverlaps(*this, kind, a, b, Bounding(a, b));
}

bool CLayout::IsGapFreeOnTop(int kind, const Rect& above, const Rect& below) const
{
    // Over the common horizontal range; ranges that do not overlap leave no gap.
    const Rect gap(std::max(above.left, below.left), above.bottom, std::min(above.right, below.right), below.top);
    // Above (0,0,100,20) and below (50,30,150,60) leave the gap (50,20,100,30), which must meet no
    // other region of the kind.
    return !OtherRegionOverlaps(*this, kind, above, below, gap);
}

bool CLayout::IsGapFreeToRight(int kind, const Rect& right, const Rect& left) const
{
    // The gap runs from the left region's right edge to the right region's left edge over the rows
    // both share: left (0,0,40,80) and right (60,10,100,60) give (40,10,60,60).
    const Rect gap(left.right, std::max(right.top, left.top), right.left, std::min(right.bottom, left.bottom));
    return !OtherRegionOverlaps(*this, kind, right, left, gap);
}

bool CLayout::CanSplitColumnVertically(const QString& name, int cols) const
{
    const CColumn* column = FindByName(m_columns, name);
    // The same test SplitPlan makes: fewer than two intervals leave nothing to cut between.
    return column && SplitIntervals(column->GetBlocks(), true, cols).GetCount() > 1;
}

bool CLayout::CanSplitSectionVertically(const QString& name, int cols) const
{
    const CSection* section = FindByName(m_sections, name);
    return section && SplitIntervals(section->GetBlocks(), true, cols).GetCount() > 1;
}

bool CLayout::CanSplitColumnHorizontally(const QString& name, int rows) const
{
    const CColumn* column = FindByName(m_columns, name);
    return column && SplitIntervals(column->GetBlocks(), false, rows).GetCount() > 1;
}

bool CLayout::CanSplitSectionHorizontally(const QString& name, int rows) const
{
    const CSection* section = FindByName(m_sections, name);
    return section && SplitIntervals(section->GetBlocks(), false, rows).GetCount() > 1;
}

// ---- Splits --------------------------------------------------------------------------

// The sections of a split column follow the cut, each judged by its rectangle before it.
static void CarrySections(CSectionList& sections, int columnNumber, const CColumn& nearPart, const CColumn& farPart,
                          const CBlockList& columnBlocks)
{
    // Counted first so that far pieces appended below are not visited again.
    const size_t existing = sections.size();
    for (size_t i = 0; i < existing; ++i) {
        // A reference to the section object, not its slot, so the push_back below, which may move
        // the slots, leaves it valid.
        CSection& section = *sections[i];
        if (section.GetParentNumber() != columnNumber) continue;
        const Rect before = section.GetRect();

        Rect overlap;
        // A section reaching out of the near part is cut to the overlap, renamed and given the
        // column's blocks inside its new rectangle; either way it now belongs to the near part,
        // which kept the column's number.
        if (overlap.Intersect(before, nearPart.GetRect())) {
            if (!nearPart.GetRect().ContainsClosed(before)) {
                section.GetRect() = overlap;
                section.MakeName();
                section.CollectBlocks(columnBlocks);
            }
            section.SetParentName(nearPart.GetName());
        }
        // A section wholly inside the far part moves to it; one that straddles the cut leaves its
        // far piece as a new section numbered after the last. A section meeting neither part keeps
        // its rectangle and parents.
        if (overlap.Intersect(before, farPart.GetRect())) {
            if (farPart.GetRect().ContainsClosed(before)) {
                section.SetParentNumber(farPart.GetNumber());
                section.SetParentName(farPart.GetName());
            } else {
                sections.push_back(MakeRegion<CSection>(overlap, NextNumber(sections), farPart.GetNumber(),
                                                        farPart.GetName(), columnBlocks));
            }
        }
    }
}

static void SplitColumn(CLayout& layout, CColumn* column, bool vertical, int n)
{
    CColumnList& columns = layout.GetColumns();
    // A column no longer in the list, such as one replaced by an earlier operation, is left alone.
    const int position = PositionOf(columns, column);
    if (position < 0) return;
    const auto parts = SplitPlan(column->GetRect(), column->GetBlocks(), vertical, n);
    if (!parts) return;
    // Number and blocks are taken before SplitInList releases the column they come from.
    const int number = column->GetNumber();
    const CBlockList blocks = column->GetBlocks();
    const auto [nearPart, farPart] = SplitInList(columns, position, *parts);
    CarrySections(layout.GetSections(), number, *nearPart, *farPart, blocks);
}

static void SplitSection(CLayout& layout, CSection* section, bool vertical, int n)
{
    CSectionList& sections = layout.GetSections();
    const int position = PositionOf(sections, section);
    if (position < 0) return;
    const auto parts = SplitPlan(section->GetRect(), section->GetBlocks(), vertical, n);
    // A split section has no child regions to carry, unlike a column.
    if (parts) SplitInList(sections, position, *parts);
}

void CLayout::SplitColumnVertically(CColumn* column, int cols)
{
    SplitColumn(*this, column, true, cols);
}

void CLayout::SplitColumnHorizontally(CColumn* column, int rows)
{
    SplitColumn(*this, column, false, rows);
}

void CLayout::SplitSectionVertically(CSection* section, int cols)
{
    SplitSection(*this, section, true, cols);
}

void CLayout::SplitSectionHorizontally(CSection* section, int rows)
{
    SplitSection(*this, section, false, rows);
}

// ---- Groups --------------------------------------------------------------------------

// The bounding region of x and y takes x's place and numbers, with every basic block
// inside it; y leaves the list. Returns the new region, or nullptr when nothing changed.
template <typename List> static auto* GroupInList(CLayout& layout, List& list, const void* x, const void* y)
{
    using Region = typename List::value_type::element_type;
    // Either region missing from the list, or both the same, changes nothing.
    const int xPosition = PositionOf(list, x);
    const int yPosition = PositionOf(list, y);
    if (xPosition < 0 || yPosition < 0 || xPosition == yPosition) return static_cast<Region*>(nullptr);

    const Region& first = *list[static_cast<size_t>(xPosition)];
    const Region& second = *list[static_cast<size_t>(yPosition)];
    auto grouped = std::make_unique<Region>(Bounding(first.GetRect(), second.GetRect()));
    grouped->SetNumber(first.GetNumber());
    grouped->SetParentNumber(first.GetParentNumber());
    grouped->SetParentName(first.GetParentName());
    grouped->MakeName();
    // Blocks come from every basic block of the layout, so blocks inside the bounding rectangle
    // that belonged to neither region join it.
    grouped->CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));
    Region* result = grouped.get();
    // x's slot is filled before y is erased; erasing may shift x's index, which is why the new
    // region is returned by pointer.
    list[static_cast<size_t>(xPosition)] = std::move(grouped);
    list.erase(list.begin() + yPosition);
    return result;
}

void CLayout::GroupColumns(CColumn* first, CColumn* second)
{
    if (!first || !second) return;
    // Taken before GroupInList releases both columns.
    const int firstNumber = first->GetNumber();
    const int secondNumber = second->GetNumber();
    CColumn* grouped = GroupInList(*this, m_columns, first, second);
    if (!grouped) return;
    // Sections of either column now belong to the grouped one, which keeps the first column's
    // number.
    for (const auto& section : m_sections) {
        if (section->GetParentNumber() == firstNumber || section->GetParentNumber() == secondNumber) {
            section->SetParentNumber(firstNumber);
            section->SetParentName(grouped->GetName());
        }
    }
}

void CLayout::GroupSections(CSection* first, CSection* second)
{
    if (first && second) GroupInList(*this, m_sections, first, second);
}
