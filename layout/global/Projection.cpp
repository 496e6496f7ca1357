#include "layout/global/Projection.h"

#include "layout/model/Block.h"

#include <algorithm>
#include <map>

namespace {

// Stores interval `index`, growing the arrays if a caller gave a list smaller than n.
void PutInterval(CIntervalList& list, int index, uint32_t start, uint32_t end)
{
    auto& starts = list.GetStarts();
    auto& ends = list.GetEnds();
    if (static_cast<size_t>(index) >= starts.size()) {
        starts.resize(index + 1, 0);
        ends.resize(index + 1, 0);
    }
    starts[index] = start;
    ends[index] = end;
}

int ProfileEntries(const std::vector<uint32_t>& profile, int n)
{
    return std::clamp(n, 0, static_cast<int>(profile.size()));
}

// Adds `amount` to entries first .. last of the profile, those outside it left out.
void AddToProfile(std::vector<uint32_t>& profile, int first, int last, int amount)
{
    const int from = std::max(first, 0);
    const int to = std::min(last, static_cast<int>(profile.size()) - 1);
    for (int i = from; i <= to; ++i) profile[i] += static_cast<uint32_t>(amount);
}

struct Run {
    int start;
    int end;
};

std::vector<Run> PlainRuns(const std::vector<uint32_t>& profile, int n)
{
    std::vector<Run> runs;
    const int entries = ProfileEntries(profile, n);
    int y = 0;
    while (y < entries) {
        if (profile[y] == 0) {
            ++y;
            continue;
        }
        const int start = y;
        while (y < entries && profile[y] > 0) ++y;
        runs.push_back({start, y - 1});
    }
    return runs;
}

}  // namespace

CIntervalList::CIntervalList(int n) : m_starts(std::max(n, 0), 0), m_ends(std::max(n, 0), 0) {}

CVerticalProjection::CVerticalProjection(const CBlockList& blocks, int n) : m_profile(std::max(n, 0), 0)
{
    for (const CBlock* block : blocks)
        if (block) AddToProfile(m_profile, block->GetLeft(), block->GetRight(), block->GetBottom() - block->GetTop());
}

void CVerticalProjection::GetIntervals(CIntervalList& list, int n) const
{
    const int entries = ProfileEntries(m_profile, n);
    PutInterval(list, 0, 0, 0);
    int count = 0;
    // The page edge counts as an empty column on both sides, so ink reaching the edge of a
    // scan still makes a column.
    int previousEmpty = -1;
    for (int x = 0; x <= entries; ++x) {
        if (x < entries && m_profile[x] != 0) continue;
        if (x - previousEmpty > 2) {
            PutInterval(list, count, previousEmpty + 1, x - 1);
            ++count;
        }
        previousEmpty = x;
    }
    list.SetCount(count);
}

CHorizontalProjection::CHorizontalProjection(const CBlockList& blocks, int n) : m_profile(std::max(n, 0), 0)
{
    for (const CBlock* block : blocks)
        if (block) AddToProfile(m_profile, block->GetTop(), block->GetBottom(), block->GetRight() - block->GetLeft());
}

void CHorizontalProjection::GetIntervals(CIntervalList& list, int n) const
{
    std::fill(list.GetStarts().begin(), list.GetStarts().end(), 0);
    std::fill(list.GetEnds().begin(), list.GetEnds().end(), 0);
    const std::vector<Run> runs = PlainRuns(m_profile, n);
    for (size_t j = 0; j < runs.size(); ++j) PutInterval(list, static_cast<int>(j), runs[j].start, runs[j].end);
    list.SetCount(static_cast<int>(runs.size()));
}

void CHorizontalProjection::GetMergedIntervals(CIntervalList& list, int n) const
{
    const std::vector<Run> runs = PlainRuns(m_profile, n);
    if (runs.empty()) {
        PutInterval(list, 0, 0, 0);
        list.SetCount(0);
        return;
    }

    // The usual gap: the most frequent number of empty rows before a run, the smaller
    // value on a tie (the map walks values in increasing order).
    std::map<int, int> gapCounts;
    for (size_t k = 0; k < runs.size(); ++k) {
        const int gap = k == 0 ? runs[0].start : runs[k].start - (runs[k - 1].end + 1);
        ++gapCounts[gap];
    }
    int usualGap = 0;
    int bestCount = 0;
    for (const auto& [gap, count] : gapCounts) {
        if (count > bestCount) {
            usualGap = gap;
            bestCount = count;
        }
    }
    const int threshold = usualGap + usualGap / 10 + 3;

    int count = 0;
    int start = runs[0].start;
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
        if (runs[k + 1].start - runs[k].end > threshold) {
            PutInterval(list, count, start, runs[k].end);
            ++count;
            start = runs[k + 1].start;
        }
    }
    PutInterval(list, count, start, runs.back().end);
    list.SetCount(count);
}
