/*
 * Keeps the geometry of the skew view's region band and skew line and applies one vertical drag
 * step at a time. Each Drag works on a copy and commits it, and the new last point, only when the
 * copy passes its bounds, so a refused step leaves both the shape and last unchanged. The line's
 * handle rectangles are derived from its points in SetPoints, not in Drag.
 */
#include "shell/SkewTrackers.h"

#include <cmath>

int CRegionTracker::HitInside(int x, int y) const
{
    // With top 10 the inner rectangle starts at 11, so row 10 answers only OnTopEdge.
    const Rect inner(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.bottom - 1);
    return inner.PtInRect(x, y) ? 1 : 0;
}

int CRegionTracker::OnTopEdge(int x, int y) const
{
    return y == m_rect.top && x >= m_rect.left && x <= m_rect.right ? 1 : 0;
}

int CRegionTracker::OnBottomEdge(int x, int y) const
{
    return y == m_rect.bottom && x >= m_rect.left && x <= m_rect.right ? 1 : 0;
}

bool CRegionTracker::Drag(const QPoint& scroll, const QSize& zoomed, QPoint& last, const QPoint& current)
{
    const int dy = current.y() - last.y();
    // The last point is in window coordinates, so the scroll offset brings it to view coordinates
    // before it is compared with the edges; a point outside the band moves nothing, yet the step
    // is still accepted when in bounds.
    const int lastY = last.y() + scroll.y();
    Rect moved = m_rect;
    if (lastY == m_rect.top) {
        moved.top += dy;
        if (moved.top >= moved.bottom) return false;
    } else if (lastY == m_rect.bottom) {
        moved.bottom += dy;
        if (moved.top >= moved.bottom) return false;
    } else if (lastY > m_rect.top && lastY < m_rect.bottom) {
        moved.top += dy;
        moved.bottom += dy;
    }
    if (moved.top < 0 || moved.bottom > zoomed.height()) return false;
    last = current;
    m_rect = moved;
    return true;
}

void CSkewLineTracker::ComputeHandles()
{
    const QPoint& a = m_points[0];
    const QPoint& b = m_points[1];
    // The first handle lies right of its point and the second left of its own, so both stay over
    // the line's span, each reaching 4 pixels above and below.
    m_firstHandle = Rect(a.x(), a.y() - kHandleSize, a.x() + kHandleSize, a.y() + kHandleSize);
    m_secondHandle = Rect(b.x() - kHandleSize, b.y() - kHandleSize, b.x(), b.y() + kHandleSize);
}

void CSkewLineTracker::SetPoints(const Points& points)
{
    m_points = points;
    ComputeHandles();
}

void CSkewLineTracker::SetFromAngle(const QPoint& first, long double angle, int width)
{
    // Angle 0.01 and width 800 give a rise of 8.0003, stored as 8; a negative rise truncates
    // toward zero.
    const long double rise = std::tan(angle) * width;
    SetPoints({first, QPoint(width, first.y() + static_cast<int>(std::trunc(rise)))});
}

int CSkewLineTracker::HitFirstHandle(int x, int y)
{
    if (!m_firstHandle.PtInRect(x, y)) return 0;
    // The first handle moves the whole line; the second turns it about the first.
    m_moveWhole = 1;
    return 1;
}

int CSkewLineTracker::HitSecondHandle(int x, int y)
{
    if (!m_secondHandle.PtInRect(x, y)) return 0;
    m_moveWhole = 0;
    return 1;
}

bool CSkewLineTracker::Drag(const QSize& zoomed, QPoint& last, const QPoint& current)
{
    const QPoint delta(0, current.y() - last.y());
    Points moved = m_points;
    if (m_moveWhole) moved[0] += delta;
    moved[1] += delta;
    for (const QPoint& p : moved)
        if (p.y() <= 0 || p.y() >= zoomed.height()) return false;
    last = current;
    m_points = moved;
    return true;
}

double CSkewLineTracker::GetAngle() const
{
    const int dx = m_points[1].x() - m_points[0].x();
    // A line without width counts as no skew rather than dividing by zero.
    if (dx == 0) return 0.0;
    return std::atan(static_cast<double>(m_points[1].y() - m_points[0].y()) / dx);
}
