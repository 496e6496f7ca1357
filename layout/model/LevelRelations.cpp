// How the blocks of a level relate to one another: orderings, the merge of overlapping
// blocks, the label reset and the on-top, to-right and alignment matrices. Every loop runs
// in the order the block numbers of stored layouts and learner files were made with.
#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Bounds inclusive.
bool Within(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Differ by less than 5 in absolute value.
bool Close(int a, int b)
{
    return std::abs(a - b) < 5;
}

}  // namespace

void CLevelLay::Swap(int i, int j)
{
    std::swap(m_entries[static_cast<std::size_t>(i)], m_entries[static_cast<std::size_t>(j)]);
}

namespace {

template <typename ComesBefore> void ExchangeSort(CLevelLay& level, ComesBefore comesBefore)
{
    const int count = std::min(level.GetCount(), level.GetSize());
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const CBlock* atI = level.GetAt(i);
            const CBlock* atJ = level.GetAt(j);
            if (atI && atJ && comesBefore(*atJ, *atI)) level.Swap(i, j);
        }
    }
}

}  // namespace

void CLevelLay::SortByTopLeft()
{
    ExchangeSort(*this, [](const CBlock& a, const CBlock& b) {
        return a.GetTop() < b.GetTop() || (a.GetTop() == b.GetTop() && a.GetLeft() < b.GetLeft());
    });
}

void CLevelLay::SortByLeftTop()
{
    ExchangeSort(*this, [](const CBlock& a, const CBlock& b) {
        return a.GetLeft() < b.GetLeft() || (a.GetLeft() == b.GetLeft() && a.GetTop() < b.GetTop());
    });
}

void CLevelLay::SortByNumber()
{
    ExchangeSort(*this, [](const CBlock& a, const CBlock& b) { return a.GetNumber() < b.GetNumber(); });
}

namespace {

// The rectangles of a level's blocks, edge by edge, kept in step with its entries: the search
// for a partner reads them far more often than a merge changes them. A missing block's
// rectangle runs from INT_MAX to INT_MIN and meets none.
struct LevelRects {
    std::vector<int> left;
    std::vector<int> top;
    std::vector<int> right;
    std::vector<int> bottom;
    // The rectangle around each group of kGroup neighbouring entries: the search passes over
    // the groups far from what it looks for, and neighbours in scan order lie close together.
    static constexpr int kGroup = 64;
    struct Box {
        int left = INT_MAX;
        int top = INT_MAX;
        int right = INT_MIN;
        int bottom = INT_MIN;
    };
    std::vector<Box> groups;

    void Set(int i, const Rect& r)
    {
        left[static_cast<std::size_t>(i)] = r.left;
        top[static_cast<std::size_t>(i)] = r.top;
        right[static_cast<std::size_t>(i)] = r.right;
        bottom[static_cast<std::size_t>(i)] = r.bottom;
        if (const auto g = static_cast<std::size_t>(i / kGroup); g < groups.size()) Widen(groups[g], r);
    }
    void Erase(int i)
    {
        for (std::vector<int>* edge : {&left, &top, &right, &bottom}) edge->erase(edge->begin() + i);
        Regroup(i);
    }
    // The groups' rectangles again, from the group of entry `from` on.
    void Regroup(int from)
    {
        const auto n = static_cast<int>(left.size());
        groups.resize(static_cast<std::size_t>((n + kGroup - 1) / kGroup));
        for (int g = from / kGroup; g < static_cast<int>(groups.size()); ++g) {
            Box box;
            for (int j = g * kGroup; j < std::min(n, (g + 1) * kGroup); ++j) {
                const auto k = static_cast<std::size_t>(j);
                Widen(box, Rect(left[k], top[k], right[k], bottom[k]));
            }
            groups[static_cast<std::size_t>(g)] = box;
        }
    }
    static void Widen(Box& box, const Rect& r)
    {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    // Whether rectangle j shares an area with `r` (Rect::Intersects).
    bool Meets(const Rect& r, std::size_t j) const
    {
        return std::max(r.left, left[j]) < std::min(r.right, right[j]) &&
               std::max(r.top, top[j]) < std::min(r.bottom, bottom[j]);
    }
    // The first rectangle of from..n-1 but `skip` that shares an area with `r`, or n. Within
    // a group, eight at a time, without a branch among them.
    int FirstMeeting(const Rect& r, int n, int skip, int from = 0) const
    {
        for (int g = from / kGroup; g * kGroup < n; ++g) {
            const Box& box = groups[static_cast<std::size_t>(g)];
            if (std::max(r.left, box.left) >= std::min(r.right, box.right) ||
                std::max(r.top, box.top) >= std::min(r.bottom, box.bottom))
                continue;
            const int end = std::min(n, (g + 1) * kGroup);
            int j = std::max(g * kGroup, from);
            for (; j + 8 <= end; j += 8) {
                unsigned hits = 0;
                for (int k = 0; k < 8; ++k)
                    hits |= static_cast<unsigned>(Meets(r, static_cast<std::size_t>(j + k))) << k;
                if (skip >= j && skip < j + 8) hits &= ~(1u << (skip - j));
                if (hits) return j + std::countr_zero(hits);
            }
            for (; j < end; ++j)
                if (j != skip && Meets(r, static_cast<std::size_t>(j))) return j;
        }
        return n;
    }
};

}  // namespace

int CLevelLay::MergeOverlapping(int mode)
{
    return MergeOverlapping(mode, {});
}

int CLevelLay::MergeOverlapping(int mode, const std::function<bool(const CBlock&, const CBlock&)>& apart)
{
    int n = std::min(m_count, GetSize());
    LevelRects rects;
    for (std::vector<int>* edge : {&rects.left, &rects.top}) edge->assign(static_cast<std::size_t>(n), INT_MAX);
    for (std::vector<int>* edge : {&rects.right, &rects.bottom}) edge->assign(static_cast<std::size_t>(n), INT_MIN);
    std::vector<char> present(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        if (const CBlock* block = GetAt(i)) {
            rects.Set(i, block->GetRect());
            present[i] = 1;
        }
    rects.Regroup(0);
    int start = 0;
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = start; i < n && !merged; ++i) {
            if (!present[i]) {
                start = i + 1;
                continue;
            }
            const Rect a = GetAt(i)->GetRect();
            int j = rects.FirstMeeting(a, n, i);
            while (apart && j < n && apart(*GetAt(i), *GetAt(j))) j = rects.FirstMeeting(a, n, i, j + 1);
            if (j < n) {
                const int keptAt = std::min(i, j);
                const int droppedAt = std::max(i, j);
                CBlock* kept = GetAt(keptAt);
                const CBlock* dropped = GetAt(droppedAt);
                const Rect k = kept->GetRect();
                const Rect d = dropped->GetRect();
                kept->SetRect(std::min(k.left, d.left), std::min(k.top, d.top), std::max(k.right, d.right),
                              std::max(k.bottom, d.bottom));
                kept->SetNumber(keptAt);
                if (mode == 1) {
                    if (kept->GetType() != dropped->GetType()) kept->SetType(kBlockMixed);
                    for (int sub : dropped->GetSubBlocks()) kept->AddSubBlock(sub);
                }
                kept->SetWBTrans(kept->GetWBTrans() + dropped->GetWBTrans());
                kept->SetBlackPix(kept->GetBlackPix() + dropped->GetBlackPix());
                rects.Set(keptAt, kept->GetRect());

                m_entries.erase(m_entries.begin() + droppedAt);
                rects.Erase(droppedAt);
                present.erase(present.begin() + droppedAt);
                --n;
                for (int p = droppedAt; p < n; ++p) {
                    if (CBlock* behind = GetAt(p)) behind->SetNumber(behind->GetNumber() - 1);
                }
                // A survivor that moved scans again from its own place. One found before it
                // grew: the blocks before it met nothing else when they were scanned, so the
                // scan goes on from the first of them it now meets, else from itself.
                if (keptAt == i) {
                    start = i;
                } else {
                    const int before = rects.FirstMeeting(kept->GetRect(), keptAt, -1);
                    start = before < keptAt ? before : keptAt;
                }
                merged = true;
            }
            if (!merged) start = i + 1;
        }
    }
    return n;
}

void CLevelLay::ResetLabels()
{
    const int count = std::min(m_count, GetSize());
    for (int i = 0; i < count; ++i) {
        if (CBlock* block = GetAt(i)) block->SetLabel(kUndefinedLabel);
    }
}

int CLevelLay::IsOnTop(int i, int j) const
{
    const CBlock& a = *GetAt(i);
    const CBlock& b = *GetAt(j);
    if (b.GetTop() <= a.GetBottom()) return -1;
    if (b.GetTop() - a.GetBottom() > 50) return -2;
    if (Within(b.GetCenterX(), a.GetLeft(), a.GetRight()) || Within(a.GetCenterX(), b.GetLeft(), b.GetRight()))
        return 1;
    return 0;
}

int CLevelLay::BuildOnTopMatrix(OnTopMatrix& matrix) const
{
    const int count = m_count;
    matrix.Reset(count);
    int pairs = 0;
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const int answer = IsOnTop(i, j);
            if (answer == 1) {
                matrix(i, j) = 1;
                ++pairs;
            } else if (answer == -2) {
                break;  // sorted by top: later blocks lie further below
            }
        }
    }
    return pairs;
}

int CLevelLay::IsToRight(int i, int j) const
{
    const CBlock& a = *GetAt(i);
    const CBlock& b = *GetAt(j);
    if (b.GetLeft() < a.GetRight()) return -1;
    if (b.GetLeft() - a.GetRight() > 100) return -2;
    if (Within(b.GetCenterY(), a.GetTop(), a.GetBottom()) || Within(a.GetCenterY(), b.GetTop(), b.GetBottom()))
        return 1;
    return 0;
}

void CLevelLay::BuildToRightMatrix(ToRightMatrix& matrix) const
{
    const int count = m_count;
    matrix.Reset(count);
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const int answer = IsToRight(i, j);
            if (answer == 1) {
                matrix(i, j) = 1;
            } else if (answer == -2) {
                break;  // sorted by left: later blocks lie further right
            }
        }
    }
}

bool CLevelLay::IsLeftAligned(int i, int j) const
{
    return Close(GetAt(i)->GetLeft(), GetAt(j)->GetLeft());
}

bool CLevelLay::IsRightAligned(int i, int j) const
{
    return Close(GetAt(i)->GetRight(), GetAt(j)->GetRight());
}

bool CLevelLay::IsCentreXAligned(int i, int j) const
{
    return Close(GetAt(i)->GetCenterX(), GetAt(j)->GetCenterX());
}

bool CLevelLay::IsTopAligned(int i, int j) const
{
    return Close(GetAt(i)->GetTop(), GetAt(j)->GetTop());
}

bool CLevelLay::IsBottomAligned(int i, int j) const
{
    return Close(GetAt(i)->GetBottom(), GetAt(j)->GetBottom());
}

bool CLevelLay::IsCentreYAligned(int i, int j) const
{
    return Close(GetAt(i)->GetCenterY(), GetAt(j)->GetCenterY());
}

namespace {

using AlignedTest = bool (CLevelLay::*)(int, int) const;

// Position of the first block after i that passes the test, 0 when none.
int FirstPartner(const CLevelLay& level, int i, int count, AlignedTest aligned)
{
    for (int j = i + 1; j < count; ++j) {
        if ((level.*aligned)(i, j)) return j;
    }
    return 0;
}

void FindAlignments(const CLevelLay& level, AlignedTest firstTest, AlignedTest secondTest, AlignedTest centreTest,
                    std::vector<int>& first, std::vector<int>& second, std::vector<int>& centre, std::vector<int>& both)
{
    const int count = level.GetCount();
    const auto size = static_cast<std::size_t>(count > 0 ? count : 0);
    first.assign(size, 0);
    second.assign(size, 0);
    centre.assign(size, 0);
    both.assign(size, 0);
    for (int i = 0; i < count - 1; ++i) {
        first[i] = FirstPartner(level, i, count, firstTest);
        second[i] = FirstPartner(level, i, count, secondTest);
    }
    for (int i = 0; i < count; ++i) {
        if (first[i] != 0 && first[i] == second[i]) {
            both[i] = first[i];
            first[i] = 0;
            second[i] = 0;
        }
    }
    for (int i = 0; i < count - 1; ++i) {
        if (first[i] == 0 && second[i] == 0 && both[i] == 0) centre[i] = FirstPartner(level, i, count, centreTest);
    }
}

}  // namespace

void CLevelLay::FindColumnAlignments(std::vector<int>& first, std::vector<int>& second, std::vector<int>& centre,
                                     std::vector<int>& both) const
{
    FindAlignments(*this, &CLevelLay::IsLeftAligned, &CLevelLay::IsRightAligned, &CLevelLay::IsCentreXAligned, first,
                   second, centre, both);
}

void CLevelLay::FindRowAlignments(std::vector<int>& first, std::vector<int>& second, std::vector<int>& centre,
                                  std::vector<int>& both) const
{
    FindAlignments(*this, &CLevelLay::IsTopAligned, &CLevelLay::IsBottomAligned, &CLevelLay::IsCentreYAligned, first,
                   second, centre, both);
}

void CLevelLay::BuildAlignmentMatrix(char kind, AlignmentMatrix& matrix) const
{
    const int count = m_count;
    matrix.Reset(count);
    std::vector<int> first, second, centre, both;
    if (kind == 'c')
        FindColumnAlignments(first, second, centre, both);
    else
        FindRowAlignments(first, second, centre, both);
    for (int i = 0; i < count - 1; ++i) {
        if (first[i]) matrix(i, first[i]) = kAlignFirstEdge;
        if (second[i]) matrix(i, second[i]) = kAlignSecondEdge;
        if (centre[i]) matrix(i, centre[i]) = kAlignCentre;
        if (both[i]) matrix(i, both[i]) = kAlignBothEdges;
    }
}
