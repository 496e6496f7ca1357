// Pages for the correction tests: columns made by global analysis whose lower section has
// two blocks side by side, so it splits vertically, while the column splits horizontally.
#pragma once

#include "AnalysisFixtures.h"
#include "layout/local/LocalAnalysis.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"

#include <QStringList>
#include <memory>

namespace CorrectionFixtures {

inline constexpr int kPageRows = 401;  // image length 1600

inline int ColumnLeft(int k)
{
    return 10 + 200 * k;
}

// `columns` columns 180 units wide: a heading across each (rows 10-20) and two blocks side
// by side (rows 100-110), analysed globally and locally.
inline std::unique_ptr<CLayout> PageOfColumns(int columns)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetImageWidth(static_cast<short>((columns * 200 + 20) * 4));
    layout->SetImageLength(static_cast<short>((kPageRows - 1) * 4));
    for (int k = 0; k < columns; ++k) {
        const int x = ColumnLeft(k);
        AnalysisFixtures::Add(*layout, kLevelBasicBlocks, {x, 10, x + 180, 20});
        AnalysisFixtures::Add(*layout, kLevelBasicBlocks, {x, 100, x + 80, 110});
        AnalysisFixtures::Add(*layout, kLevelBasicBlocks, {x + 100, 100, x + 180, 110});
    }
    GlobalAnalysis(*layout, layout->GetRegionRows(), layout->GetRegionCols(), StoredRules::OfLayout(*layout).global);
    LocalAnalysis(*layout, StoredRules::OfLayout(*layout));
    return layout;
}

inline QString ColumnName(int k)
{
    return RegionName(Rect(ColumnLeft(k), 0, ColumnLeft(k) + 180, kPageRows));
}
inline QString LowerSectionName(int k)
{
    return RegionName(Rect(ColumnLeft(k), 100, ColumnLeft(k) + 180, 110));
}
// The vertical split of column k's lower section.
inline QString SplitLowerSection(int k)
{
    return SplitCorrectionText(kRegionSections, LowerSectionName(k), true);
}

template <typename List> QStringList Names(const List& regions)
{
    QStringList names;
    for (const auto& region : regions) names.append(region->GetName());
    return names;
}

}  // namespace CorrectionFixtures
