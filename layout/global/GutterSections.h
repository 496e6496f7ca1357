// The sections a gutter's spanning blocks cut a column into, and the line gap past which a
// line stands apart from the columns beside the gutter: the region cuts' (RegionCuts.cpp)
// use of a gutter the search (GutterSearch.h) found.
#pragma once

#include "layout/global/GutterSearch.h"

#include <vector>

namespace GlobalCuts {

// One section to be made: its rows, and whether its blocks lie on both sides of a gutter
// and so are to be cut into columns.
struct SectionRows {
    int start = 0;
    int end = 0;
    bool acrossGutter = false;
    bool plain = false;  // a section of the plain cuts, recut as they recut
    bool flanked = false;  // a band with columns of lines beside its spanning blocks
    bool fewLines = false;  // rows with lines on both sides of the gutter, too few to cut alone
};

// The merged runs split where blocks cross the gutter: each band of spanning blocks (grown
// by the blocks beside it, so no block is cut) is a section of its own.
std::vector<SectionRows> SplitAtSpanningBands(const CIntervalList& merged, const CBlockList& blocks,
                                              const Gutter& gutter, bool columnsCarryOn);

// The gap between two lines of the sides of the gutter past which they stand apart: this many
// times the sides' usual line gap; 0 where the sides hold fewer than two lines.
int ApartLineGap(const CBlockList& blocks, const Gutter& gutter);

}  // namespace GlobalCuts
