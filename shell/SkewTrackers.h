// The two shapes of the skew view, in view coordinates at the current zoom: the sample
// region (a band across the page) and the skew line with its two end handles. The
// trackers keep the geometry and the drag rules; the view paints them.
#pragma once

#include "platform/Rect.h"

#include <QPoint>
#include <QSize>
#include <array>

class CRegionTracker {
public:
    virtual ~CRegionTracker() = default;

    void SetRect(const Rect& rect) { m_rect = rect; }
    Rect GetRect() const { return m_rect; }
    // Inside the rectangle shrunk by one pixel on every side.
    int HitInside(int x, int y) const;
    // On the top (bottom) edge: y equals the edge, x between left and right inclusive.
    int OnTopEdge(int x, int y) const;
    int OnBottomEdge(int x, int y) const;
    // One drag step from `last` to `current` (window coordinates; only the vertical motion
    // counts). Moves the top edge, the bottom edge or the whole band depending on where the
    // last point lies; refuses a step that would turn the band over or leave 0 .. zoomed
    // height. Answers whether the step was taken (`last` then becomes `current`).
    bool Drag(const QPoint& scroll, const QSize& zoomed, QPoint& last, const QPoint& current);

private:
    Rect m_rect;
};

class CSkewLineTracker {
public:
    static constexpr int kHandleSize = 4;
    using Points = std::array<QPoint, 2>;

    virtual ~CSkewLineTracker() = default;

    // First point kept; second point (width, y1 + trunc(tan(angle) x width)).
    void SetFromAngle(const QPoint& first, long double angle, int width);
    Points GetPoints() const { return m_points; }
    void SetPoints(const Points& points);
    void GetHandleRects(Rect& first, Rect& second) const
    {
        first = m_firstHandle;
        second = m_secondHandle;
    }
    // Hits set the move-whole flag: 1 for the first handle, 0 for the second.
    int HitFirstHandle(int x, int y);
    int HitSecondHandle(int x, int y);
    // One drag step (vertical motion only): the whole line with the first handle, the
    // second end alone with the second. Accepted only when both ends stay strictly inside
    // 0 .. zoomed height. The handles stay where they were until the points are set again.
    bool Drag(const QSize& zoomed, QPoint& last, const QPoint& current);
    // atan((y2 - y1) / (x2 - x1)); 0 for a line without width.
    double GetAngle() const;
    bool IsTurning() const { return !m_moveWhole; }

private:
    void ComputeHandles();

    int m_moveWhole = 1;
    Rect m_secondHandle;
    Rect m_firstHandle;
    Points m_points{};
};
