/*
 * Implements the base page view. A base size taken from the viewport height, the zoom level and
 * the zoomed size derived from both set the scroll extents, which UpdateScrollBars turns into
 * ranges for the current window size. paintEvent fills the grey ground, moves the painter by the
 * scroll position and calls the virtual OnDraw, which derived views override and which draws the
 * page through DrawPage. DrawPage keeps a scaled one-bit copy of the page, keyed on the bits
 * pointer and the size. UpdateCommand and RunCommand pass through the virtual ViewCommandState and
 * RunViewCommand, which return false for ids left to the window.
 */
#include "shell/TiffView.h"

#include "shell/PageViewDocument.h"
#include "shell/ViewMapping.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
// The one ground colour, used both for the viewport palette and for the fill in paintEvent.
const QColor kGroundColour(128, 128, 128);
}

CTiffView::CTiffView(IPageViewDocument& document, QWidget* parent) : QAbstractScrollArea(parent), m_document(document)
{
    setObjectName(QStringLiteral("CTiffView"));
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, kGroundColour);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // The base size is set here already, so zoom steps taken before OnInitialUpdate have a size to
    // scale.
    m_baseSize = BaseSizeForClientHeight(viewport()->height());
    m_zoomedSize = m_baseSize;
}

CTiffView::~CTiffView() = default;

bool CTiffView::HasPageOrLayout() const
{
    // A layout without an image still counts as something to show.
    return m_document.IsImageLoaded() || m_document.IsLayoutPresent();
}

QPoint CTiffView::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CTiffView::SetScrollSizes(const QSize& extents)
{
    m_scrollSizes = extents;
    UpdateScrollBars();
}

QSize CTiffView::GetScaledPageSize() const
{
    if (!HasPageOrLayout()) return QSize(0, 0);
    Rect page(0, 0, m_document.PageWidth(), m_document.PageHeight());
    ScaleRectToZoom(page);
    // The scaled rect starts at (0, 0), so its right and bottom are the scaled width and height.
    return QSize(std::max(0, page.right), std::max(0, page.bottom));
}

void CTiffView::UpdateScrollBars()
{
    // The extents the zoom asks for, widened to a page that is larger than the nominal one;
    // a view with nothing to show has nothing to scroll, whatever a resize asked for.
    QSize extents = HasPageOrLayout() ? m_scrollSizes : QSize(0, 0);
    // expandedTo keeps the larger value in each dimension: extents of 900×1200 and a scaled page
    // of 1000×1100 give 1000×1200. Empty extents are left empty.
    if (!extents.isEmpty()) extents = extents.expandedTo(GetScaledPageSize());
    const QSize client = viewport()->size();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    // A wheel notch (three steps) moves the page by a few percent of the window.
    horizontalScrollBar()->setSingleStep(std::max(20, client.width() / 20));
    verticalScrollBar()->setSingleStep(std::max(20, client.height() / 20));
    // The range ends where the window's right or bottom edge meets the extent: an extent of 1200
    // in an 800-pixel window scrolls 0 to 400, and a window wider than the extent gets a range of
    // 0.
    horizontalScrollBar()->setRange(0, std::max(0, extents.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, extents.height() - client.height()));
}

void CTiffView::OnInitialUpdate()
{
    m_level = 1;
    m_baseSize = BaseSizeForClientHeight(viewport()->height());
    m_zoomedSize = m_baseSize;
    // A first showing adds 100 to the zoomed width, as OnZoomIn and OnUpdate do; OnZoomOut and
    // resizeEvent set the plain zoomed size.
    SetScrollSizes(HasPageOrLayout() ? QSize(m_zoomedSize.width() + 100, m_zoomedSize.height()) : QSize(0, 0));
}

void CTiffView::RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y)
{
    m_zoomedSize = zoomedSize;
    m_level = level;
    m_baseSize = BaseSizeForClientHeight(viewport()->height());
    SetScrollSizes(HasPageOrLayout() ? m_zoomedSize : QSize(0, 0));
    // The extents are set before the positions, since QScrollBar clamps a value to its range.
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    viewport()->update();
}

void CTiffView::OnUpdate()
{
    // The cache is dropped even when the bits pointer is the same, because DrawPage's key would
    // not see bits changed in place.
    InvalidatePageCache();
    // A page shown after the view stood empty gets the extents of a first showing.
    if (!HasPageOrLayout())
        SetScrollSizes(QSize(0, 0));
    else if (m_scrollSizes.isEmpty())
        SetScrollSizes(QSize(m_zoomedSize.width() + 100, m_zoomedSize.height()));
    else
        UpdateScrollBars();
    viewport()->update();
}

int CTiffView::OnZoomIn()
{
    // At the end of the range nothing changes: no new extents and no repaint.
    if (m_level >= kLargestZoomLevel) return 0;
    m_level = ZoomLevelIn(m_level);
    m_zoomedSize = ZoomedSizeFor(m_baseSize, m_level);
    SetScrollSizes(QSize(m_zoomedSize.width() + 100, m_zoomedSize.height()));
    viewport()->update();
    return 1;
}

int CTiffView::OnZoomOut()
{
    if (m_level <= kSmallestZoomLevel) return 0;
    m_level = ZoomLevelOut(m_level);
    m_zoomedSize = ZoomedSizeFor(m_baseSize, m_level);
    SetScrollSizes(m_zoomedSize);
    viewport()->update();
    return 1;
}

void CTiffView::ScaleRectToZoom(Rect& rect) const
{
    if (!HasPageOrLayout()) return;
    // Without a page or layout the rect is left in image pixels.
    rect = ::ScaleRectToZoom(rect, m_zoomedSize);
}

bool CTiffView::ViewCommandState(int id, bool& enabled) const
{
    switch (id) {
    case kZoomIn:
    // Zoom in is enabled only with something shown and below the largest level.
    case kPopupZoomIn: enabled = HasPageOrLayout() && m_level < kLargestZoomLevel; return true;
    case kZoomOut:
    case kPopupZoomOut: enabled = HasPageOrLayout() && m_level >= -1; return true;
    default: return false;
    }
}

bool CTiffView::RunViewCommand(int id)
{
    switch (id) {
    case kZoomIn:
    case kPopupZoomIn: OnZoomIn(); return true;
    case kZoomOut:
    case kPopupZoomOut: OnZoomOut(); return true;
    default: return false;
    }
}

bool CTiffView::UpdateCommand(int id, CommandState& state)
{
    bool enabled = false;
    // Ids the view does not handle return false and leave the state untouched, so the window's
    // table decides them.
    if (!ViewCommandState(id, enabled)) return false;
    state.enabled = enabled;
    return true;
}

QMenu* CTiffView::CreatePopupMenu(QWidget*)
{
    // The base view has no popup of its own; the window builds it from the sub-menu PopupSubMenu
    // names.
    return nullptr;
}

CCommandTable* CTiffView::WindowCommands(QWidget* window)
{
    // Only direct children of the window are searched, and the first command table found is
    // returned.
    return window ? window->findChild<CCommandTable*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int CTiffView::PopupSubMenu() const
{
    // An image without a layout gives the image popup; any layout gives the layout popup, with or
    // without an image; neither gives the main frame's.
    if (m_document.IsImageLoaded() && !m_document.IsLayoutPresent()) return kImagePopup;
    if (m_document.IsLayoutPresent()) return kLayoutPopup;
    return kMainFramePopup;
}

void CTiffView::OnDraw(QPainter& painter)
{
    if (!HasPageOrLayout()) {
        // A view left empty resets its extents at each paint, so nothing stays scrollable.
        SetScrollSizes(QSize(0, 0));
        return;
    }
    // At the largest level each paint sets the extents again, with the extra 100 in width.
    if (m_level == kLargestZoomLevel) SetScrollSizes(QSize(m_zoomedSize.width() + 100, m_zoomedSize.height()));
    DrawPage(painter);
}

void CTiffView::DrawPage(QPainter& painter)
{
    const std::uint8_t* bits = m_document.ImageBits();
    // A layout without image bits draws nothing here, so only the ground shows.
    if (!m_document.IsImageLoaded() || !bits) return;
    Rect target(0, 0, m_document.PageWidth(), m_document.PageHeight());
    ScaleRectToZoom(target);
    if (target.IsRectEmpty()) return;
    const QSize size(target.Width(), target.Height());
    // The scaled page is rebuilt only when there is none or the bits pointer or target size
    // changed, so scrolling reuses it.
    if (m_pageCache.isNull() || m_cachedBits != bits || m_cachedSize != size) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QImage page =
            MonoPageImage(bits, m_document.PageWidth(), m_document.PageHeight(), m_document.ImageBytesPerRow());
        // Nearest pixels, colour on colour: the page keeps pure black and white.
        m_pageCache = page.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_cachedBits = bits;
        m_cachedSize = size;
        QGuiApplication::restoreOverrideCursor();
    }
    // Only the part of the page inside the window is drawn.
    const QRect pageRect(target.left, target.top, size.width(), size.height());
    // For a 1000×1400 page in an 800×600 window scrolled to (300, 200), the visible part is x
    // 300–1000 and y 200–800, that is 700×600.
    const QRect visible = pageRect.intersected(QRect(GetScrollPosition(), viewport()->size()));
    if (visible.isEmpty()) return;
    // The visible part is cut out in page-local coordinates and only that piece is converted to
    // 32-bit colour.
    painter.drawImage(visible.topLeft(),
                      m_pageCache.copy(visible.translated(-pageRect.topLeft())).convertToFormat(QImage::Format_RGB32));
}

void CTiffView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The fill runs before the translate, so it covers the whole window whatever the scroll
    // position.
    painter.fillRect(viewport()->rect(), kGroundColour);
    painter.translate(-GetScrollPosition());
    OnDraw(painter);
}

void CTiffView::resizeEvent(QResizeEvent* event)
{
    // A resize takes a new base size from the new height and keeps the level, so the page stays at
    // the same zoom step relative to the window.
    m_baseSize = BaseSizeForClientHeight(viewport()->height());
    m_zoomedSize = ZoomedSizeFor(m_baseSize, m_level);
    SetScrollSizes(m_zoomedSize);
    QAbstractScrollArea::resizeEvent(event);
}

void CTiffView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right press only asks for the popup; it is not passed to the scroll area.
        emit PopupRequested(PopupSubMenu(), event->globalPosition().toPoint());
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CTiffView::scrollContentsBy(int, int)
{
    // The whole viewport repaints instead of moving pixels, because painting reads the scroll
    // position straight from the bars.
    viewport()->update();
}
