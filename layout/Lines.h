// Local analysis, first build: the basic blocks of each section joined into lines.
#pragma once

#include "layout/GlobalAnalysis.h"

struct LineRules {
    // The gutters between columns that share a section, which no line runs across.
    GutterRules gutters;
    // Pieces of a row at least four times its height and its word space apart (a running
    // head and its page number) are lines of their own.
    bool farPiecesApart = false;

    bool operator==(const LineRules&) const = default;
};
