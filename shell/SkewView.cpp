/*
 * Shows the page with the skew sample band inverted in a tint and the skew line in red, and lets
 * the user drag either one. On each paint the band and line are rebuilt from the document unless
 * that shape is being dragged; then the tracker's moved copy is drawn dotted over the one drawn
 * before the drag. A press picks the shape under the pointer, moves feed vertical steps to its
 * tracker, and the release writes the band's rows or the line's angle back to the document. Zoom
 * and resize rescale the line's points so it stays on the page.
 */
#include "shell/SkewView.h"

#include "shell/CommandIds.h"
#include "shell/PageViewDocument.h"
#include "shell/ViewMapping.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

const QColor kRegionTint(0, 0, 100);
const QColor kLineColour(255, 0, 0);

QRect ToQRect(const Rect& r)
{
    // Rect's right and bottom are taken as one past the last pixel, so (0,0,10,10) becomes the
    // QRect from 0,0 to 9,9.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void DrawOutline(QPainter& painter, const Rect& r)
{
    // drawPolygon closes the outline, so four corners give all four sides.
    const QPoint corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    painter.drawPolygon(corners, 4);
}

// The band is inverted with the tint, as a pattern inversion would: a second inversion
// restores the page under it.
void InvertWith(QPainter& painter, const Rect& r, const QColor& colour)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(ToQRect(r), colour);
    painter.restore();
}

}  // namespace

CSkewView::CSkewView(IPageViewDocument& document, QWidget* parent) : CTiffView(document, parent)
{
    setObjectName(QStringLiteral("CSkewView"));
    // Move events then arrive without a button held, so the cursor can change over the band before
    // any press.
    viewport()->setMouseTracking(true);
}

CSkewView::~CSkewView() = default;

void CSkewView::OnInitialUpdate()
{
    // Every edit and drag flag is cleared, and the line is placed again from the band on the next
    // paint.
    m_dragging = 0;
    m_editingLine = 0;
    m_editingRegion = 0;
    m_resetLine = 1;
    m_lastPoint = QPoint(0, 0);
}

void CSkewView::RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y)
{
    CTiffView::RestoreZoomAndScroll(zoomedSize, level, x, y);
    // Restoring zoom ends any edit and resets the line, as a fresh view would.
    OnInitialUpdate();
}

void CSkewView::RescaleLine(bool zoomedIn)
{
    CSkewLineTracker::Points points = m_lineTracker.GetPoints();
    for (QPoint& p : points) {
        int x = p.x(), y = p.y();
        // The level is read after the base class changed it.
        RescalePointForZoom(x, y, GetZoomLevel(), zoomedIn);
        p = QPoint(x, y);
    }
    // SetPoints also moves the handles to the new points.
    m_lineTracker.SetPoints(points);
}

int CSkewView::OnZoomIn()
{
    const int changed = CTiffView::OnZoomIn();
    // Only a zoom that took effect rescales, so a refused zoom leaves the line in place.
    if (changed) RescaleLine(true);
    return changed;
}

int CSkewView::OnZoomOut()
{
    const int changed = CTiffView::OnZoomOut();
    if (changed) RescaleLine(false);
    return changed;
}

void CSkewView::OnEditRegion()
{
    m_editingRegion = 1;
    m_editingLine = 0;
    viewport()->update();  // the handles go
}

void CSkewView::OnEditSkewLine()
{
    m_editingLine = 1;
    m_editingRegion = 0;
    viewport()->update();  // the handles show
}

bool CSkewView::ViewCommandState(int id, bool& enabled) const
{
    switch (id) {
    case kViewSections:
    case kViewColumns:
    case kHideColumnsSections:
        // The View menu's area commands mean nothing over the skew line.
        enabled = false;
        return true;
    default: return CTiffView::ViewCommandState(id, enabled);
    }
}

bool CSkewView::RunViewCommand(int id)
{
    switch (id) {
    case kViewSections:
    case kViewColumns:
    // Swallowed here so the base view does not act on them.
    case kHideColumnsSections: return true;
    default: return CTiffView::RunViewCommand(id);
    }
}

QMenu* CSkewView::CreatePopupMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Skew_PopUp"), parent);
    menu->setObjectName(QStringLiteral("Skew_PopUp"));
    auto add = [menu](QMenu* into, const QString& text, int id, bool enabled, auto run) {
        QAction* action = into->addAction(text);
        action->setObjectName(QString::number(id));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, run);
    };
    // The document's entries are the program's commands, from the table the window that
    // shows the menu owns; Evaluate Region goes by its own number, as this view keeps the
    // columns number its popup entry carries disabled.
    CCommandTable* commands = WindowCommands(parent);
    auto addCommand = [&add, commands, menu](const QString& text, int id, int command) {
        // Without a command table every command entry is disabled, so Run is reached only through
        // a table that exists.
        add(menu, text, id, commands && commands->State(command).enabled,
            [commands, command] { commands->Run(command); });
    };
    addCommand(QStringLiteral("Evaluate Region"), kViewColumns, Cmd::EvaluateRegion);
    add(menu, QStringLiteral("Edit Region"), kEditRegion, !m_editingRegion, [this] { OnEditRegion(); });
    add(menu, QStringLiteral("Edit Skew Line"), kEditSkewLine, !m_editingLine, [this] { OnEditSkewLine(); });
    QMenu* zoom = menu->addMenu(QStringLiteral("Zoom"));
    bool in = false, out = false;
    // The base view is asked directly, so the zoom entries follow its enabling.
    CTiffView::ViewCommandState(kZoomIn, in);
    CTiffView::ViewCommandState(kZoomOut, out);
    add(zoom, QStringLiteral("In"), kSkewPopupZoomIn, in, [this] { OnZoomIn(); });
    add(zoom, QStringLiteral("Out"), kSkewPopupZoomOut, out, [this] { OnZoomOut(); });
    menu->addSeparator();
    addCommand(QStringLiteral("Skew Info"), Cmd::SkewInfo, Cmd::SkewInfo);
    addCommand(QStringLiteral("Accept Values"), Cmd::AcceptValues, Cmd::AcceptValues);
    addCommand(QStringLiteral("System Default"), Cmd::SystemDefault, Cmd::SystemDefault);
    return menu;
}

void CSkewView::OnDraw(QPainter& painter)
{
    IPageViewDocument& doc = Document();
    if (!doc.IsImageLoaded()) {
        SetScrollSizes(QSize(0, 0));
        return;
    }
    const QSize zoomed = GetZoomedSize();
    const bool draggingRegion = m_dragging && m_editingRegion;
    const bool draggingLine = m_dragging && m_editingLine;
    // While the band is dragged the tracker holds the moved rectangle and must not be reset from
    // the document; m_regionDrawn keeps the band as it stood when the drag began.
    if (!draggingRegion) {
        Rect region = doc.RegionRect();
        ScaleRectToZoom(region);
        m_regionTracker.SetRect(region);
        m_regionDrawn = region;
    }
    DrawPage(painter);

    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    DrawOutline(painter, m_regionDrawn);
    // The outline is drawn first, then the band is xored with the tint, so it shows as a tinted
    // negative of the page.
    InvertWith(painter, m_regionDrawn, kRegionTint);
    if (draggingRegion) {
        // The drag feedback: the band's new place as a dotted frame.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
        DrawOutline(painter, m_regionTracker.GetRect());
        painter.restore();
    }

    const long double angle = doc.SkewAngle();
    if (!draggingLine) {
        QPoint first = m_lineTracker.GetPoints()[0];
        // After a reset the line starts at x 0 on the band's top for a positive angle and on its
        // bottom otherwise; later paints keep the first point, so a move of the whole line
        // survives repaints.
        if (m_resetLine) {
            first = QPoint(0, angle > 0 ? m_regionDrawn.top : m_regionDrawn.bottom);
            m_resetLine = 0;
        }
        // The page width scaled to the zoom, computed in 64 bits so the product cannot overflow
        // int; a page exactly the nominal width gives the zoomed width.
        const int width =
            static_cast<int>(static_cast<long long>(doc.PageWidth()) * zoomed.width() / kNominalPageWidth);
        m_lineTracker.SetFromAngle(first, angle, width);
        m_lineDrawn = m_lineTracker.GetPoints();
    }
    painter.setPen(QPen(kLineColour, 1));
    painter.drawLine(m_lineDrawn[0], m_lineDrawn[1]);
    if (draggingLine) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        const CSkewLineTracker::Points now = m_lineTracker.GetPoints();
        painter.drawLine(now[0], now[1]);
        painter.restore();
    }
    // Handles are drawn only while the line is being edited, so a hit can only land on visible
    // handles.
    if (m_editingLine) {
        Rect first, second;
        m_lineTracker.GetHandleRects(first, second);
        painter.fillRect(ToQRect(first), kLineColour);
        painter.fillRect(ToQRect(second), kLineColour);
    }
}

void CSkewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CTiffView::mousePressEvent(event);
        return;
    }
    // The press point is kept in window coordinates, as Drag expects, while hits are tested in
    // view coordinates.
    const QPoint window = event->position().toPoint();
    const QPoint p = ToViewPoint(window);
    if (m_editingRegion) {
        m_lastPoint = window;
        // Edges give the vertical-resize cursor and the inside the cross; a press elsewhere starts
        // no drag.
        if (m_regionTracker.OnTopEdge(p.x(), p.y()) || m_regionTracker.OnBottomEdge(p.x(), p.y())) {
            m_dragging = 1;
            viewport()->setCursor(Qt::SizeVerCursor);
        } else if (m_regionTracker.HitInside(p.x(), p.y())) {
            m_dragging = 1;
            viewport()->setCursor(Qt::CrossCursor);
        }
    } else if (m_editingLine) {
        m_lastPoint = window;
        // HitFirstHandle is tried first; each hit sets whether the whole line moves, and a press
        // on neither starts no drag.
        if (m_lineTracker.HitFirstHandle(p.x(), p.y()) || m_lineTracker.HitSecondHandle(p.x(), p.y())) {
            m_dragging = 1;
            viewport()->setCursor(Qt::CrossCursor);
        }
    }
}

void CSkewView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint window = event->position().toPoint();
    // Only the vertical motion drags.
    const QPoint current(m_lastPoint.x(), window.y());
    if (m_editingRegion) {
        if (!m_dragging) {
            const QPoint p = ToViewPoint(window);
            if (m_regionTracker.HitInside(p.x(), p.y()))
                viewport()->setCursor(Qt::CrossCursor);
            else if (m_regionTracker.OnTopEdge(p.x(), p.y()) || m_regionTracker.OnBottomEdge(p.x(), p.y()))
                viewport()->setCursor(Qt::SizeVerCursor);
            else
                viewport()->unsetCursor();
        } else if (m_regionTracker.Drag(GetScrollPosition(), GetZoomedSize(), m_lastPoint, current)) {
            viewport()->update();
        }
    } else if (m_editingLine && m_dragging) {
        if (m_lineTracker.Drag(GetZoomedSize(), m_lastPoint, current)) viewport()->update();
    }
}

void CSkewView::EndRegionEdit()
{
    IPageViewDocument& doc = Document();
    const QSize zoomed = GetZoomedSize();
    const Rect stored = doc.RegionRect();
    const Rect storedZoomed = ::ScaleRectToZoom(stored, zoomed);
    const Rect moved = m_regionTracker.GetRect();
    // An edge left where it was keeps its exact row; a moved edge maps back through the
    // inverse of the mapping it was drawn with.
    Rect rows(0, moved.top == storedZoomed.top ? stored.top : ViewYToImageRow(moved.top, zoomed), doc.PageWidth(),
              moved.bottom == storedZoomed.bottom ? stored.bottom : ViewYToImageRow(moved.bottom, zoomed));
    // The tracker holds image rows until the next paint rescales it from the document, which
    // happens once m_dragging is cleared.
    m_regionTracker.SetRect(rows);
    doc.SetRegionRows(rows.top, rows.bottom);
    m_editingRegion = 0;
}

void CSkewView::EndLineEdit()
{
    // Only a turn of the second end changes the skew; moving the whole line keeps its angle, so
    // nothing is stored.
    if (m_lineTracker.IsTurning()) Document().SetSkewFromAngle(m_lineTracker.GetAngle());
    m_editingLine = 0;
}

void CSkewView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no drag leaves the edit mode on, so the user can press again.
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    if (m_editingRegion)
        EndRegionEdit();
    else if (m_editingLine)
        EndLineEdit();
    m_dragging = 0;
    viewport()->unsetCursor();
    // The repaint redraws both shapes from the document.
    viewport()->update();
}

void CSkewView::resizeEvent(QResizeEvent* event)
{
    const QSize before = GetZoomedSize();
    // The points are taken before the base resize so they still match the old zoomed size.
    CSkewLineTracker::Points points = m_lineTracker.GetPoints();
    CTiffView::resizeEvent(event);
    const QSize after = GetZoomedSize();
    // A zero size before skips the rescale, which would divide by zero; x 300 in a view 600 wide
    // that becomes 900 moves to 450.
    if (before.width() != 0 && before.height() != 0) {
        for (QPoint& p : points)
            p = QPoint(static_cast<int>(static_cast<double>(p.x()) / before.width() * after.width()),
                       static_cast<int>(static_cast<double>(p.y()) / before.height() * after.height()));
        m_lineTracker.SetPoints(points);
    }
}
