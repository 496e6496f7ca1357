// Global analysis: recursive projection cuts of the basic blocks into columns and of each
// column into sections; a large, complex section of a column with three or more sections
// is cut again into columns, which replace the column it came from.
#include "layout/Layout.h"
#include "layout/Projection.h"
#include "platform/Errors.h"

#include <algorithm>

namespace {

// Sizes of the page region: the projections hold 16-bit capacities.
constexpr int kMaxRegionExtent = 32767;
// A section of at most this area (layout units squared) is never cut again.
constexpr long long kMaxUncutSectionArea = 20000;

}  // namespace

void CLayout::GlobalAnalysis(int rows, int cols)
{
    if (rows < 1 || rows > kMaxRegionExtent || cols < 1 || cols > kMaxRegionExtent) {
        throw VeltraError(QStringLiteral("The page region of %1 rows and %2 columns cannot be "
                                         "analysed: both must lie between 1 and 32767.")
                              .arg(rows)
                              .arg(cols));
    }
    CAreaBitmap page(0, 0, cols, rows);
    page.CollectBlocks(*GetLevel(kLevelBasicBlocks), GetBlockCount(kLevelBasicBlocks));

    int topLevel = 1;
    int replace = 0;
    int cutFlag = 0;
    CutVertically(page.GetBlocks(), 0, 0, cols, rows, 0, topLevel, rows, cols, cutFlag, replace);
}

void CLayout::CutVertically(const CBlockList& blocks, int left, int top, int right, int bottom, int regionNumber,
                            int& topLevel, int rows, int cols, int& cutFlag, int& replace)
{
    // The profile spans the whole page width though only these blocks contribute.
    const CVerticalProjection profile(blocks, cols);
    CIntervalList intervals(cols);
    profile.GetIntervals(intervals, cols);
    if (intervals.GetCount() > 1) cutFlag = 1;

    const QString regionName = RegionName(Rect(left, top, right, bottom));
    AddColumns(intervals, blocks, top, bottom, regionNumber, regionName, topLevel, rows, cols, replace);
}

void CLayout::AddColumns(const CIntervalList& intervals, const CBlockList& blocks, int top, int bottom,
                         int regionNumber, const QString& regionName, int& topLevel, int rows, int cols, int& replace)
{
    const int n = intervals.GetCount();
    if (n <= 1 && topLevel == 0) return;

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

        if (n > 1 || topLevel == 1) CutHorizontally(added, added->GetName(), topLevel, rows, cols, replace);
    }
    replace = 0;
}

void CLayout::CutHorizontally(CColumn* column, const QString& name, int& topLevel, int rows, int cols, int& replace)
{
    // A recut of one of its sections may release the column: keep what is needed of it.
    const Rect columnRect = column->GetRect();
    const int columnNumber = column->GetNumber();
    const QString columnName = name;

    const CHorizontalProjection profile(column->GetBlocks(), rows);
    CIntervalList intervals(rows);
    profile.GetMergedIntervals(intervals, rows);
    const int lastInterval = intervals.GetCount();

    for (int i = 0; i <= lastInterval; ++i) {
        auto section = std::make_unique<CSection>(columnRect.left, static_cast<int>(intervals.GetStarts()[i]),
                                                  columnRect.right, static_cast<int>(intervals.GetEnds()[i]));
        section->SetNumber(m_sections.empty() ? 1 : m_sections.back()->GetNumber() + 1);
        section->MakeName();
        section->SetParentName(columnName);
        const bool columnStillListed = !m_columns.empty() && m_columns.back()->GetNumber() == columnNumber;
        section->SetParentNumber(columnStillListed ? columnNumber : 0);
        section->CollectBlocks(*GetLevel(kLevelBasicBlocks), GetBlockCount(kLevelBasicBlocks));
        CSection* added = section.get();
        m_sections.push_back(std::move(section));

        const Rect r = added->GetRect();
        const long long area = static_cast<long long>(r.Width()) * r.Height();
        if (area > kMaxUncutSectionArea && added->IsSimple() == 0 && lastInterval > 1) {
            topLevel = 0;
            int cutFlag = 0;
            const CBlockList sectionBlocks = added->GetBlocks();
            CutVertically(sectionBlocks, r.left, r.top, r.right, r.bottom, added->GetNumber(), topLevel, rows, cols,
                          cutFlag, replace);
            if (cutFlag == 1) {
                // Its blocks now lie in the sections of the new sub-columns.
                auto it = std::find_if(m_sections.begin(), m_sections.end(),
                                       [added](const auto& s) { return s.get() == added; });
                if (it != m_sections.end()) m_sections.erase(it);
            }
        }
    }
}
