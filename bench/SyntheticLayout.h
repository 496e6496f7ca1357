// What the store and document-open benches share: thread and wall clocks, the summary of a
// series of times, and the making of a layout of nested blocks block by block.
#pragma once

#include "layout/model/Block.h"
#include "layout/model/Layout.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace bench {

inline double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min/median/max" of a series.
inline QString Range(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1/%2/%3").arg(v.front(), 0, 'f', 1).arg(v[v.size() / 2], 0, 'f', 1).arg(v.back(), 0, 'f', 1);
}

// Appends a block to a level of the layout.
inline void AppendBlock(CLayout& layout, int level, const Rect& r, int type, const QString& text, std::vector<int> subs,
                        const QStringList& labels)
{
    const int n = layout.GetBlockCount(level);
    auto block = std::make_unique<CBlock>(n, r.left, r.top, r.right, r.bottom, type);
    block->SetText(text);
    block->GetSubBlocks() = std::move(subs);
    block->SetLabels(labels);
    layout.SetBlock(level, n, std::move(block));
    layout.SetBlockCount(level, n + 1);
}

// The rectangle around some blocks of a level.
inline Rect UnionOf(const CLayout& layout, int level, const std::vector<int>& members)
{
    Rect u = layout.GetBlock(level, members.front())->GetRect();
    for (int m : members) {
        const Rect r = layout.GetBlock(level, m)->GetRect();
        u = Rect(std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                 std::max(u.bottom, r.bottom));
    }
    return u;
}

// The numbers 0..count-1 in groups of `size`.
inline std::vector<std::vector<int>> Chunks(int count, int size)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i) {
        if (i % size == 0) out.emplace_back();
        out.back().push_back(i);
    }
    return out;
}

}  // namespace bench
