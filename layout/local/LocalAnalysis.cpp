#include "layout/local/LocalAnalysis.h"
#include "layout/model/Layout.h"

#include <vector>

namespace {

// Takes the frame2 areas marked in `areas` out of the levels, with every block of the levels
// below that they group; the basic blocks stay. The numbers of the blocks left, and the
// sub-block lists that name them, close up; nothing else of any level changes.
void TakeOutAreas(CLayout& layout, const std::vector<char>& areas)
{
    std::vector<std::vector<char>> marks(kLevelFrame2 + 1);
    marks[kLevelFrame2] = areas;
    for (int level = kLevelFrame2; level > kLevelLines; --level) {
        marks[level - 1].assign(static_cast<size_t>(layout.GetBlockCount(level - 1)), 0);
        for (int i = 0; i < layout.GetBlockCount(level); ++i) {
            if (!marks[level][static_cast<size_t>(i)]) continue;
            for (const int member : layout.GetBlock(level, i)->GetSubBlocks())
                if (member >= 0 && member < layout.GetBlockCount(level - 1))
                    marks[level - 1][static_cast<size_t>(member)] = 1;
        }
    }
    for (int level = kLevelLines; level <= kLevelFrame2; ++level) {
        const std::vector<char>& out = marks[level];
        std::vector<int> renumbered(out.size(), -1);
        int next = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (!out[i]) renumbered[i] = next++;
        for (int i = static_cast<int>(out.size()) - 1; i >= 0; --i)
            if (out[static_cast<size_t>(i)]) layout.RemoveBlock(level, i);
        if (level == kLevelFrame2) break;
        for (int i = 0; i < layout.GetBlockCount(level + 1); ++i) {
            std::vector<int>& members = layout.GetBlock(level + 1, i)->GetSubBlocks();
            std::vector<int> kept;
            for (const int member : members)
                if (member >= 0 && member < static_cast<int>(renumbered.size()) &&
                    renumbered[static_cast<size_t>(member)] >= 0)
                    kept.push_back(renumbered[static_cast<size_t>(member)]);
            members = kept;
        }
    }
}

}  // namespace

Problems LocalAnalysis(CLayout& layout, const LineRules& lines, const SetsOfLinesRules& setsOfLines,
                       const Frame1Rules& frame1, const Frame2Rules& frame2)
{
    SectionGutterStrips gutters;
    Problems problems = BuildLines(layout, lines, &gutters);
    for (const Problems& more : {BuildSetsOfLines(layout, setsOfLines), BuildFrame1(layout, frame1),
                                 BuildFrame2(layout, frame2, gutters)})
        problems.insert(problems.end(), more.begin(), more.end());
    // What a reader sees nothing in is known once the areas are built.
    if (frame2.marginInkLeftOut && problems.empty()) TakeOutAreas(layout, MarginInkAreas(layout));
    return problems;
}
