#include "layout/global/Projection.h"

#include "layout/model/Block.h"

#include <algorithm>
#include <map>
#include <tuple>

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

// The profile of n entries where each block adds its amount to its entries first .. last,
// those outside 0 .. n - 1 left out.
template <typename Range> ProfileSpan MakeProfile(const CBlockList& blocks, int n, Range range)
{
    ProfileSpan profile;
    profile.n = std::max(n, 0);
    int from = profile.n;
    int to = -1;
    for (const CBlock* block : blocks) {
        if (!block) continue;
        const auto [first, last, amount] = range(*block);
        if (std::max(first, 0) > std::min(last, profile.n - 1)) continue;
        from = std::min(from, std::max(first, 0));
        to = std::max(to, std::min(last, profile.n - 1));
    }
    if (from > to) return profile;
    profile.from = from;
    profile.values.assign(static_cast<std::size_t>(to - from + 1), 0);
    for (const CBlock* block : blocks) {
        if (!block) continue;
        const auto [first, last, amount] = range(*block);
        const int end = std::min(last, to);
        for (int i = std::max(first, from); i <= end; ++i) profile.values[static_cast<std::size_t>(i - from)] += static_cast<uint32_t>(amount);
    }
    return profile;
}

struct Run {
    int start;
    int end;
};

std::vector<Run> PlainRuns(const ProfileSpan& profile, int n)
{
    std::vector<Run> runs;
    const int entries = profile.End(n);
    int y = profile.from;
    while (y < entries) {
        if (profile.At(y) == 0) {
            ++y;
            continue;
        }
        const int start = y;
        while (y < entries && profile.At(y) > 0) ++y;
        runs.push_back({start, y - 1});
    }
    return runs;
}

}  // namespace

CIntervalList::CIntervalList(int n) : m_starts(std::max(n, 0), 0), m_ends(std::max(n, 0), 0) {}

std::vector<uint32_t> ProfileSpan::Whole() const
{
    std::vector<uint32_t> whole(static_cast<std::size_t>(n), 0);
    std::copy(values.begin(), values.end(), whole.begin() + from);
    return whole;
}

CVerticalProjection::CVerticalProjection(const CBlockList& blocks, int n)
    : m_profile(MakeProfile(blocks, n, [](const CBlock& b) {
          return std::tuple{b.GetLeft(), b.GetRight(), b.GetBottom() - b.GetTop()};
      }))
{
}

void CVerticalProjection::GetIntervals(CIntervalList& list, int n) const
{
    // Past the kept entries every column is empty, so the last run ends at the first of them.
    const int entries = m_profile.End(n);
    PutInterval(list, 0, 0, 0);
    int count = 0;
    // The page edge counts as an empty column on both sides, so ink reaching the edge of a
    // scan still makes a column.
    int previousEmpty = m_profile.from - 1;
    for (int x = m_profile.from; x <= entries; ++x) {
        if (x < entries && m_profile.At(x) != 0) continue;
        if (x - previousEmpty > 2) {
            PutInterval(list, count, previousEmpty + 1, x - 1);
            ++count;
        }
        previousEmpty = x;
    }
    list.SetCount(count);
}

CHorizontalProjection::CHorizontalProjection(const CBlockList& blocks, int n)
    : m_profile(MakeProfile(blocks, n, [](const CBlock& b) {
          return std::tuple{b.GetTop(), b.GetBottom(), b.GetRight() - b.GetLeft()};
      }))
{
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
