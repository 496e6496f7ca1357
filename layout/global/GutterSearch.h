// The gutter search's parts the other files of the global analysis share (GutterSections.cpp,
// RegionCuts.cpp): a gutter through a column's blocks, the search for it, the lines beside
// it, and the strips of a plain cut that make no column.
#pragma once

#include "layout/global/GlobalAnalysis.h"
#include "layout/global/Projection.h"

#include <utility>
#include <vector>

namespace GlobalCuts {

// A gutter through a column's blocks.
struct Gutter {
    bool found = false;
    CBlockList spanning;                      // the blocks that cross it
    std::vector<std::pair<int, int>> bands;  // the rows they take, grown
    std::vector<char> flanked;  // for each band: several lines lie beside it on both sides
    int stripLeft = 0;  // the empty strip, whole between its sides
    int stripRight = 0;
    int width = 0;
    int spannedRows = 0;
    long long openRows = 0;  // rows of its stretches between several lines on each side
    bool interrupted = false;  // spanning blocks lie between two such stretches
};

// The gutter of a column's blocks that runs through most rows (on a tie, the one fewest
// blocks interrupt when found past insets, then the widest), if any.
Gutter FindInterruptedGutter(const CBlockList& blocks, const GutterRules& rules);

// The rows of the lines (runs of rows joined by overlapping blocks) of the blocks lying
// within rows [top, bottom], top first.
std::vector<std::pair<int, int>> LineRows(const CBlockList& blocks, int top, int bottom);
// The number of those lines of the blocks of `side`.
int LinesWithin(const CBlockList& side, int top, int bottom);
// Whether the blocks of one line lie on both sides of the strip.
bool OnBothSides(const CBlockList& blocks, const std::pair<int, int>& line, int stripLeft, int stripRight);

// The intervals of a plain cut of `blocks` with every strip between two of them that is a
// channel of word spaces taken back: the two intervals become one.
void JoinWordSpaceChannels(CIntervalList& intervals, const CBlockList& blocks);
// The intervals of a plain cut with each strip of labels taken into the column whose lines
// they label, the one after it first: a list's hanging numbers are no column of their own.
void JoinLineLabels(CIntervalList& intervals, const CBlockList& blocks);

}  // namespace GlobalCuts
