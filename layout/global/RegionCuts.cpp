// Global analysis: recursive projection cuts of the basic blocks into columns and of each
// column into sections; a large, complex section of a column with three or more sections
// is cut again into columns, which replace the column it came from. Across a gutter that
// runs through most of a column, interrupted only by blocks that span it (a heading, a
// picture, a rule), the spanning blocks become sections of their own and the bands between
// them are cut into columns. Where the spanning blocks only stand over or under the columns,
// just the runs of rows they share with the columns' lines are cut so; the other runs are
// cut as the plain cuts cut them. A column cut so goes on as one column past a short break
// in its gutter where its lines go on beside the break at their own spacing. A strip of
// labels beside the lines of a column (a list's hanging numbers) is part of that column.
#include "layout/global/GlobalAnalysis.h"
#include "layout/global/GutterSections.h"
#include "layout/global/Projection.h"
#include "layout/model/Layout.h"
#include "layout/model/PageMeasures.h"
#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace GlobalCuts;

namespace {

// Sizes of the page region: the projections hold 16-bit capacities.
constexpr int kMaxRegionExtent = 32767;
// A section of at most this area (layout units squared) is never cut again.
constexpr long long kMaxUncutSectionArea = 20000;

// Whether a block reaches into `column` from outside it (a picture jutting into the text,
// whose area a column's area would otherwise take in). A piece of one of `passable` (pictures
// the local analysis keeps apart from text set round them) does not, when the column takes in
// less than half of that picture's box and every block inside the column keeps clear of it.
bool Intruded(const Rect& column, const CBlockList& blocks, const std::vector<PageMeasures::Picture>& passable = {})
{
    const auto setRound = [&](const CBlock* b) {
        const Rect r = b->GetRect();
        return std::any_of(passable.begin(), passable.end(), [&](const PageMeasures::Picture& p) {
            const bool piece = std::find(p.pieces.begin(), p.pieces.end(), r) != p.pieces.end();
            return piece && 2 * Rect::OverlapArea(p.box, column) < p.box.Area() &&
                   std::none_of(blocks.begin(), blocks.end(), [&](const CBlock* other) {
                       return column.ContainsClosed(other->GetRect()) && Rect::OverlapArea(other->GetRect(), p.box) > 0;
                   });
        });
    };
    return std::any_of(blocks.begin(), blocks.end(), [&](const CBlock* b) {
        const bool meets = b->GetLeft() <= column.right && b->GetRight() >= column.left &&
                           b->GetTop() <= column.bottom && b->GetBottom() >= column.top;
        return meets && !column.ContainsClosed(b->GetRect()) && !setRound(b);
    });
}


// The basic blocks of a page by their tops, so that an area looks only at the blocks whose
// tops lie in its rows (and at any whose top lies below its bottom) for those lying in it;
// they come in level order, as a look at every block finds them.
class BlocksByRows {
public:
    BlocksByRows(const CLevelLay& level, int count)
    {
        for (int i = 0; i < count; ++i) {
            const CBlock* b = level.GetAt(i);
            if (!b) continue;
            (b->GetTop() > b->GetBottom() ? m_upsideDown : m_byTop).push_back({b->GetRect(), i});
        }
        std::sort(m_byTop.begin(), m_byTop.end(), [](const Entry& a, const Entry& b) {
            return std::pair{a.rect.top, a.index} < std::pair{b.rect.top, b.index};
        });
        m_level = &level;
    }

    // The blocks of `area` lying in its rectangle. The rectangles are read from the table,
    // not from each block, so only the blocks that lie in it are visited.
    void Collect(CAreaBitmap& area) const
    {
        const Rect r = area.GetRect();
        const auto inside = [&r](const Rect& b) {
            return b.left >= r.left && b.top >= r.top && b.right <= r.right && b.bottom <= r.bottom;
        };
        std::vector<int> indices;
        for (const Entry& e : m_upsideDown)
            if (inside(e.rect)) indices.push_back(e.index);
        for (auto it = std::lower_bound(m_byTop.begin(), m_byTop.end(), r.top,
                                        [](const Entry& e, int top) { return e.rect.top < top; });
             it != m_byTop.end() && it->rect.top <= r.bottom; ++it)
            if (inside(it->rect)) indices.push_back(it->index);
        std::sort(indices.begin(), indices.end());
        CBlockList blocks;
        blocks.reserve(indices.size());
        for (int i : indices) blocks.push_back(m_level->GetAt(i));
        area.SetBlocks(std::move(blocks));
    }

private:
    struct Entry {
        Rect rect;
        int index;
    };
    const CLevelLay* m_level = nullptr;
    std::vector<Entry> m_byTop;  // by top, then level index
    std::vector<Entry> m_upsideDown;
};

// One run of the cuts over a layout's basic blocks, appending to its columns and sections.
// `topLevel` starts 1 and `replace` 0, and both are shared by the whole run.
class RegionCutter {
public:
    RegionCutter(CLayout& layout, const GlobalAnalysisRules& rules)
        : m_layout(layout),
          m_rules(rules),
          m_columns(layout.GetColumns()),
          m_sections(layout.GetSections()),
          m_basicBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks))
    {
    }

    void CutVertically(const CBlockList& blocks, int left, int top, int right, int bottom, int regionNumber,
                       int& topLevel, int rows, int cols, int& cutFlag, int& replace);

private:
    void AddColumns(const CIntervalList& intervals, const CBlockList& blocks, int top, int bottom, int regionNumber,
                    const QString& regionName, int& topLevel, int rows, int cols, int& replace,
                    bool labelledColumn = false);
    void CutHorizontally(CColumn* column, const QString& name, int& topLevel, int rows, int cols, int& replace);
    // Cuts a region's blocks into the columns on either side of an empty strip, when both
    // sides hold blocks; sets cutFlag then.
    void CutAtGutter(const CBlockList& blocks, const Rect& region, int regionNumber, int stripLeft, int stripRight,
                     int& topLevel, int rows, int cols, int& cutFlag, int& replace);
    // The columns made from one column cut at its gutter that stand one over another on one
    // side of it, where that side's lines go on beside what interrupts the gutter between
    // them, become one column: its text runs on there.
    void JoinColumnsCarryingOn(int lastNumberBefore, const CBlockList& blocks, const Gutter& gutter);
    // A block of `blocks` that no section from index `firstSection` on holds (a rule down a
    // gutter, which lies beside the columns and across none of them) gets a column and a
    // section of its own, so nothing on the page is lost to the cuts.
    void AddLeftOutBlocks(const CBlockList& blocks, size_t firstSection, int parentNumber, const QString& parentName);

    // The page's pictures, found at the first need: the cuts leave the basic blocks as they are.
    const std::vector<PageMeasures::Picture>& PagePictures();

    CLayout& m_layout;
    const GlobalAnalysisRules m_rules;
    CColumnList& m_columns;
    CSectionList& m_sections;
    const BlocksByRows m_basicBlocks;
    std::optional<std::vector<PageMeasures::Picture>> m_pictures;
};

const std::vector<PageMeasures::Picture>& RegionCutter::PagePictures()
{
    if (!m_pictures) m_pictures = PageMeasures::Pictures(m_layout);
    return *m_pictures;
}

void RegionCutter::CutVertically(const CBlockList& blocks, int left, int top, int right, int bottom, int regionNumber,
                                 int& topLevel, int rows, int cols, int& cutFlag, int& replace)
{
    // The profile spans the whole page width though only these blocks contribute.
    const CVerticalProjection profile(blocks, cols);
    CIntervalList intervals(0);  // grown by the cut to its intervals
    profile.GetIntervals(intervals, cols);
    if (m_rules.wordSpaceChannelsUncut) JoinWordSpaceChannels(intervals, blocks);
    const int cutAt = intervals.GetCount();
    if (m_rules.lineLabelsInTheirColumn) JoinLineLabels(intervals, blocks);
    // Labels taken into their column leave the cut round that column standing.
    const bool labelledColumn = cutAt > 1 && intervals.GetCount() == 1;
    if (intervals.GetCount() > 1 || labelledColumn) cutFlag = 1;

    const QString regionName = RegionName(Rect(left, top, right, bottom));
    AddColumns(intervals, blocks, top, bottom, regionNumber, regionName, topLevel, rows, cols, replace,
               labelledColumn);
}

void RegionCutter::AddColumns(const CIntervalList& intervals, const CBlockList& blocks, int top, int bottom,
                              int regionNumber, const QString& regionName, int& topLevel, int rows, int cols,
                              int& replace, bool labelledColumn)
{
    const int n = intervals.GetCount();
    if (n <= 1 && topLevel == 0 && !labelledColumn) return;

    // The last column is the one whose section is being recut: its sub-columns replace it,
    // and its number is not given again.
    int skippedNumber = 0;
    if (topLevel == 0 && replace == 1 && !m_columns.empty()) {
        m_columns.pop_back();
        skippedNumber = 1;
    }

    for (int i = 0; i < n; ++i) {
        replace = 1;
        const int number = (m_columns.empty() ? 1 : m_columns.back()->GetNumber() + 1) + skippedNumber;
        skippedNumber = 0;

        auto column = std::make_unique<CColumn>(static_cast<int>(intervals.GetStarts()[i]), top,
                                                static_cast<int>(intervals.GetEnds()[i]), bottom);
        column->SetNumber(number);
        column->MakeName();
        column->SetParentNumber(regionNumber);
        column->SetParentName(regionName);
        column->CollectBlocks(blocks);
        CColumn* added = column.get();
        m_columns.push_back(std::move(column));

        if (n > 1 || topLevel == 1 || labelledColumn)
            CutHorizontally(added, added->GetName(), topLevel, rows, cols, replace);
    }
    replace = 0;
}

void RegionCutter::CutHorizontally(CColumn* column, const QString& name, int& topLevel, int rows, int cols,
                                   int& replace)
{
    // A recut of one of its sections may release the column: keep what is needed of it.
    const Rect columnRect = column->GetRect();
    const int columnNumber = column->GetNumber();
    const QString columnName = name;
    const int columnParentNumber = column->GetParentNumber();
    const QString columnParentName = column->GetParentName();
    const CBlockList columnBlocks = column->GetBlocks();
    const size_t sectionsBefore = m_sections.size();
    // The columns cut from this one are numbered after every column listed before.
    int lastNumberBefore = 0;
    for (const auto& c : m_columns) lastNumberBefore = std::max(lastNumberBefore, c->GetNumber());

    const CHorizontalProjection profile(column->GetBlocks(), rows);
    CIntervalList intervals(0);  // grown by the cut to its intervals
    profile.GetMergedIntervals(intervals, rows);
    const int lastInterval = intervals.GetCount();

    std::vector<SectionRows> sectionRows;
    const Gutter gutter =
        m_rules.acrossGutters ? FindInterruptedGutter(column->GetBlocks(), m_rules.gutters) : Gutter{};
    if (gutter.found) {
        sectionRows = SplitAtSpanningBands(intervals, column->GetBlocks(), gutter, m_rules.columnsCarryOn);
    } else {
        for (int i = 0; i <= lastInterval; ++i)
            sectionRows.push_back({static_cast<int>(intervals.GetStarts()[i]),
                                   static_cast<int>(intervals.GetEnds()[i]), false});
    }

    for (const SectionRows& rowsOfSection : sectionRows) {
        auto section = std::make_unique<CSection>(columnRect.left, rowsOfSection.start, columnRect.right,
                                                  rowsOfSection.end);
        section->SetNumber(m_sections.empty() ? 1 : m_sections.back()->GetNumber() + 1);
        section->MakeName();
        section->SetParentName(columnName);
        const bool columnStillListed = !m_columns.empty() && m_columns.back()->GetNumber() == columnNumber;
        section->SetParentNumber(columnStillListed ? columnNumber : 0);
        m_basicBlocks.Collect(*section);
        CSection* added = section.get();
        m_sections.push_back(std::move(section));

        const Rect r = added->GetRect();
        const long long area = static_cast<long long>(r.Width()) * r.Height();
        int cutFlag = 0;
        const bool plainRecut = area > kMaxUncutSectionArea && !added->IsSimple() && lastInterval > 1;
        if (gutter.found && !rowsOfSection.plain) {
            // The band of a spanning block stays whole; the rest is cut at the gutter only,
            // not at every gap of its lines.
            if (rowsOfSection.flanked) {
                // The columns beside the spanning blocks, and those blocks between them.
                topLevel = 0;
                const CBlockList sectionBlocks = added->GetBlocks();
                CutVertically(sectionBlocks, r.left, r.top, r.right, r.bottom, added->GetNumber(), topLevel, rows,
                              cols, cutFlag, replace);
            } else if (rowsOfSection.acrossGutter) {
                topLevel = 0;
                const CBlockList sectionBlocks = added->GetBlocks();
                CutAtGutter(sectionBlocks, r, added->GetNumber(), gutter.stripLeft, gutter.stripRight, topLevel,
                            rows, cols, cutFlag, replace);
            }
        } else if (plainRecut) {
            topLevel = 0;
            const CBlockList sectionBlocks = added->GetBlocks();
            CutVertically(sectionBlocks, r.left, r.top, r.right, r.bottom, added->GetNumber(), topLevel, rows, cols,
                          cutFlag, replace);
        }
        if (cutFlag == 1) {
            // Its blocks now lie in the sections of the new sub-columns.
            auto it = std::find_if(m_sections.begin(), m_sections.end(),
                                   [added](const auto& s) { return s.get() == added; });
            if (it != m_sections.end()) m_sections.erase(it);
        }
    }
    if (gutter.found && m_rules.columnsCarryOn) JoinColumnsCarryingOn(lastNumberBefore, columnBlocks, gutter);
    if (gutter.found && m_rules.keepLeftOutBlocks)
        AddLeftOutBlocks(columnBlocks, sectionsBefore, columnParentNumber, columnParentName);
}

void RegionCutter::JoinColumnsCarryingOn(int lastNumberBefore, const CBlockList& blocks, const Gutter& gutter)
{
    const int apartGap = ApartLineGap(blocks, gutter);
    if (apartGap == 0) return;
    static const std::vector<PageMeasures::Picture> kNone;
    const std::vector<PageMeasures::Picture>& passable = m_rules.columnsCarryPastPictures ? PagePictures() : kNone;
    for (const bool leftSide : {true, false}) {
        const auto onSide = [&](const Rect& r) {
            return leftSide ? r.left < gutter.stripLeft && r.right <= gutter.stripRight
                            : r.right > gutter.stripRight && r.left >= gutter.stripLeft;
        };
        std::vector<CColumn*> side;
        for (const auto& c : m_columns)
            if (c->GetNumber() > lastNumberBefore && onSide(c->GetRect()))
                side.push_back(c.get());
        std::stable_sort(side.begin(), side.end(),
                         [](const CColumn* a, const CColumn* b) { return a->GetRect().top < b->GetRect().top; });
        CBlockList sideBlocks;
        for (CBlock* b : blocks)
            if (leftSide ? b->GetRight() < gutter.stripLeft : b->GetLeft() > gutter.stripRight)
                sideBlocks.push_back(b);
        // Whether the side's lines go on from the last line of `upper` to the first of
        // `lower` with no gap wider than its lines stand apart.
        const auto carriesOn = [&](const Rect& upper, const Rect& lower) {
            const auto lines = LineRows(sideBlocks, upper.top, lower.bottom);
            bool inUpper = false;
            bool inLower = false;
            for (size_t k = 0; k < lines.size(); ++k) {
                inUpper = inUpper || lines[k].second <= upper.bottom;
                inLower = inLower || lines[k].first >= lower.top;
                if (k == 0 || lines[k].second <= upper.bottom || lines[k - 1].first >= lower.top) continue;
                if (lines[k].first - lines[k - 1].second > apartGap) return false;
            }
            return inUpper && inLower;
        };
        // The pictures the upper column was carried past: each stood in the stretch between
        // two of its columns, where it interrupts the gutter, with the side's text set round it.
        std::vector<PageMeasures::Picture> carriedPast;
        for (size_t k = 1; k < side.size(); ++k) {
            CColumn* upper = side[k - 1];
            CColumn* lower = side[k];
            const Rect u = upper->GetRect();
            const Rect l = lower->GetRect();
            const Rect joined(std::min(u.left, l.left), u.top, std::max(u.right, l.right), l.bottom);
            std::vector<PageMeasures::Picture> past = carriedPast;
            for (const auto& picture : passable)
                if (picture.box.top >= u.bottom && picture.box.bottom <= l.top) past.push_back(picture);
            if (u.bottom >= l.top || !carriesOn(u, l) || Intruded(joined, blocks, past)) {
                carriedPast.clear();
                continue;
            }
            carriedPast = std::move(past);
            const int lowerNumber = lower->GetNumber();
            const int upperNumber = upper->GetNumber();
            upper->SetRect(joined.left, joined.top, joined.right, joined.bottom);
            upper->MakeName();
            upper->CollectBlocks(blocks);
            for (const auto& section : m_sections)
                if (section->GetParentNumber() == lowerNumber || section->GetParentNumber() == upperNumber) {
                    section->SetParentNumber(upperNumber);
                    section->SetParentName(upper->GetName());
                }
            side[k] = upper;
            m_columns.erase(std::find_if(m_columns.begin(), m_columns.end(),
                                         [lower](const auto& c) { return c.get() == lower; }));
        }
    }
}

void RegionCutter::AddLeftOutBlocks(const CBlockList& blocks, size_t firstSection, int parentNumber,
                                    const QString& parentName)
{
    std::vector<const CBlock*> held;
    for (size_t k = firstSection; k < m_sections.size(); ++k)
        for (const CBlock* b : m_sections[k]->GetBlocks()) held.push_back(b);
    std::sort(held.begin(), held.end());
    for (CBlock* b : blocks) {
        if (std::binary_search(held.begin(), held.end(), b)) continue;
        const Rect r = b->GetRect();
        auto column = std::make_unique<CColumn>(r);
        column->SetNumber(m_columns.empty() ? 1 : m_columns.back()->GetNumber() + 1);
        column->MakeName();
        column->SetParentNumber(parentNumber);
        column->SetParentName(parentName);
        column->CollectBlocks(blocks);
        auto section = std::make_unique<CSection>(r);
        section->SetNumber(m_sections.empty() ? 1 : m_sections.back()->GetNumber() + 1);
        section->MakeName();
        section->SetParentNumber(column->GetNumber());
        section->SetParentName(column->GetName());
        m_basicBlocks.Collect(*section);
        for (const CBlock* inside : section->GetBlocks()) held.insert(std::upper_bound(held.begin(), held.end(), inside), inside);
        m_columns.push_back(std::move(column));
        m_sections.push_back(std::move(section));
    }
}

void RegionCutter::CutAtGutter(const CBlockList& blocks, const Rect& region, int regionNumber, int stripLeft,
                               int stripRight, int& topLevel, int rows, int cols, int& cutFlag, int& replace)
{
    CIntervalList intervals(2);
    std::array<bool, 2> found{false, false};
    for (const CBlock* b : blocks) {
        const int side = b->GetRight() < stripLeft ? 0 : b->GetLeft() > stripRight ? 1 : -1;
        if (side < 0) continue;
        auto& start = intervals.GetStarts()[static_cast<size_t>(side)];
        auto& end = intervals.GetEnds()[static_cast<size_t>(side)];
        const auto left = static_cast<uint32_t>(b->GetLeft());
        const auto right = static_cast<uint32_t>(b->GetRight());
        start = found[static_cast<size_t>(side)] ? std::min(start, left) : left;
        end = found[static_cast<size_t>(side)] ? std::max(end, right) : right;
        found[static_cast<size_t>(side)] = true;
    }
    if (!found[0] || !found[1]) return;
    intervals.SetCount(2);
    cutFlag = 1;
    AddColumns(intervals, blocks, region.top, region.bottom, regionNumber, RegionName(region), topLevel, rows, cols,
               replace);
}

}  // namespace

void GlobalAnalysis(CLayout& layout, int rows, int cols, const GlobalAnalysisRules& rules)
{
    if (rows < 1 || rows > kMaxRegionExtent || cols < 1 || cols > kMaxRegionExtent) {
        throw VeltraError(QStringLiteral("The page region of %1 rows and %2 columns cannot be "
                                         "analysed: both must lie between 1 and 32767.")
                              .arg(rows)
                              .arg(cols));
    }
    CAreaBitmap page(0, 0, cols, rows);
    page.CollectBlocks(*layout.GetLevel(kLevelBasicBlocks), layout.GetBlockCount(kLevelBasicBlocks));

    int topLevel = 1;
    int replace = 0;
    int cutFlag = 0;
    RegionCutter(layout, rules)
        .CutVertically(page.GetBlocks(), 0, 0, cols, rows, 0, topLevel, rows, cols, cutFlag, replace);
}

