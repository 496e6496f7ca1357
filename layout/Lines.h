// Local analysis, first build: the basic blocks of each section joined into lines.
#pragma once

#include "layout/GlobalAnalysis.h"

struct LineRules {
    // The gutters between columns that share a section, which no line runs across.
    GutterRules gutters;

    bool operator==(const LineRules&) const = default;
};
