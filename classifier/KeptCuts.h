// The tables the kept cuts' sums are made of, shared by the choice of a test, which scores
// the cuts, and the variable list, which counts instances into them.
#pragma once

#include "classifier/Stores.h"

#include <cstdint>
#include <vector>

// x ln x for the counts a node can hold (0 for 0).
const std::vector<double>& X_Log_X_Table();

// The same in whole units of kFixedUnit (below 2^60 for every entry), so that sums of
// entries are exact in any order.
constexpr double kFixedUnit = 0x1p-40;
const std::vector<int64_t>& Fixed_X_Log_X_Table();

// What one more count at x adds: fixed x ln x at x + 1 less at x.
const std::vector<int64_t>& Fixed_Step_Table();

// The kept sums made from the counts: every class at the first cut, then from one cut to
// the next only the classes of the value between them change sides.
void Fill_Sums(Kept_Cuts& cuts);
