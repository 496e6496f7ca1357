// The search for the shear of a band of rows that scores highest, and the row distances its
// callers give for a resolution scale of 1: the row histogram (Histogram.h) and the text-line
// measure (TextSkew.h) both search by it.
#pragma once

#include <cstdint>
#include <functional>

// Steps of the coarse shear search.
inline constexpr int kShearCoarseStep = 20;
// The shear of the highest score in -w..w: a coarse search in steps of 20, a walk in steps
// of 10 up to the peak from its far side, and parabolas through the walk's last three
// points; 0 when no coarse shear scores above 0.
int SearchShearPeak(int w, const std::function<std::int64_t(int)>& score);

// A row distance given for a resolution scale of 1 divided by the scale, truncated; scales
// of 0 or below count as 1.
int ScaledRows(double rows, float scale);
