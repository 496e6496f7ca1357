// Projection profiles of a list of blocks and the interval lists cut from them: the
// tools of global analysis, also used by the split operations of the corrections.
// Rectangles are closed here: a block covers every column from left to right and every
// row from top to bottom, both bounds included.
#pragma once

#include "layout/model/AreaBitmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The result of a cut: intervals [start, end] (end inclusive) in entries 0 .. count.
// What count means depends on the operation that filled the list.
class CIntervalList {
public:
    // Room for n intervals (a negative n counts as 0), all (0, 0), count 0.
    explicit CIntervalList(int n);

    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    std::vector<uint32_t>& GetStarts() { return m_starts; }
    std::vector<uint32_t>& GetEnds() { return m_ends; }
    const std::vector<uint32_t>& GetStarts() const { return m_starts; }
    const std::vector<uint32_t>& GetEnds() const { return m_ends; }

private:
    int m_count = 0;
    std::vector<uint32_t> m_starts;
    std::vector<uint32_t> m_ends;
};

// A profile of n entries kept only over the entries its blocks reach: every other entry is 0,
// so a region's profile costs what its blocks span, not the page.
struct ProfileSpan {
    int n = 0;
    int from = 0;                  // the first entry kept
    std::vector<uint32_t> values;  // entries from .. from + size - 1
    // Entries from .. end - 1 of the first `entries` are all that may be non-zero.
    int End(int entries) const { return std::min(from + static_cast<int>(values.size()), std::clamp(entries, 0, n)); }
    uint32_t At(int i) const { return values[static_cast<std::size_t>(i - from)]; }
    std::vector<uint32_t> Whole() const;
};

// Column profile: entry x is the sum of the heights of the blocks with left <= x <= right.
// Entries outside 0 .. n - 1 are ignored, so a block reaching the page's edge is safe.
class CVerticalProjection {
public:
    CVerticalProjection(const CBlockList& blocks, int n);

    // Runs of at least two non-empty columns with an empty column on each side, the page
    // edges (entries -1 and n) counting as empty; count = number of intervals.
    void GetIntervals(CIntervalList& list, int n) const;
    std::vector<uint32_t> Profile() const { return m_profile.Whole(); }

private:
    ProfileSpan m_profile;
};

// Row profile: entry y is the sum of the widths of the blocks with top <= y <= bottom.
class CHorizontalProjection {
public:
    CHorizontalProjection(const CBlockList& blocks, int n);

    // Maximal runs of non-empty rows; count = number of runs.
    void GetIntervals(CIntervalList& list, int n) const;
    // Runs joined unless at least T empty rows part them, T = m + m / 10 + 3 with m the
    // most frequent gap (the smaller one on a tie). count = index of the last interval;
    // with no run the single interval (0, 0) and count 0.
    void GetMergedIntervals(CIntervalList& list, int n) const;
    std::vector<uint32_t> Profile() const { return m_profile.Whole(); }

private:
    ProfileSpan m_profile;
};
