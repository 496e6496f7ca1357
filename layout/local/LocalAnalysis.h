// Local analysis: the four builds over the layout's sections and columns, in turn: lines,
// sets of lines, frame1 areas, frame2 areas.
#pragma once

#include "layout/local/Frame1.h"
#include "layout/local/Frame2.h"
#include "layout/local/Lines.h"
#include "layout/local/SetsOfLines.h"
#include "platform/Problem.h"

class CLayout;

// Rebuilds levels 1 to 4 of the layout by the rules given. Each build runs to its end; an
// allocation failure keeps the blocks built so far and adds "Out of memory." to the problems
// handed back (none for a complete analysis).
Problems LocalAnalysis(CLayout& layout, const LineRules& lines, const SetsOfLinesRules& setsOfLines,
                       const Frame1Rules& frame1, const Frame2Rules& frame2);
