// Local analysis: the four builds over the layout's sections and columns, in turn: lines,
// sets of lines, frame1 areas, frame2 areas.
#pragma once

#include "layout/stored/LayoutRules.h"
#include "platform/Problem.h"

// Rebuilds levels 1 to 4 of the layout by the rules given. Each build runs to its end; an
// allocation failure keeps the blocks built so far and adds "Out of memory." to the problems
// handed back (none for a complete analysis).
Problems LocalAnalysis(CLayout& layout, const LayoutRules& rules);
