// The model's rectangle: {left, top, right, bottom} with width = right - left and
// height = bottom - top. Two rectangles intersect only when the overlap has positive
// area. QRect counts right and bottom inclusively, so it is used only when painting.
#pragma once

#include <algorithm>

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    // Closed containment: both bounds belong to the rectangle.
    constexpr bool ContainsClosed(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    constexpr bool ContainsClosed(const Rect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    // Half-open containment of a point: left and top included, right and bottom excluded.
    constexpr bool PtInRect(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    // Whether a comes before b in the order a scan of the page meets them: by top, then left.
    static constexpr bool InScanOrder(const Rect& a, const Rect& b)
    {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    }

    // Area in wide arithmetic; an empty rectangle has none.
    constexpr long long Area() const { return IsRectEmpty() ? 0 : static_cast<long long>(Width()) * Height(); }
    // Area that two rectangles share.
    static constexpr long long OverlapArea(const Rect& a, const Rect& b)
    {
        Rect r;
        return r.Intersect(a, b) ? r.Area() : 0;
    }

    // Intersection with positive area; returns false and an empty rectangle otherwise.
    constexpr bool Intersect(const Rect& a, const Rect& b)
    {
        Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
        if (r.IsRectEmpty()) {
            *this = Rect{};
            return false;
        }
        *this = r;
        return true;
    }
    static constexpr bool Intersects(const Rect& a, const Rect& b)
    {
        Rect r;
        return r.Intersect(a, b);
    }
    // Bounding rectangle of both; an empty operand adds nothing, so a union can start from an empty one.
    constexpr void Union(const Rect& a, const Rect& b)
    {
        if (a.IsRectEmpty()) {
            *this = b;
            return;
        }
        if (b.IsRectEmpty()) {
            *this = a;
            return;
        }
        *this = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
    }
    constexpr void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
