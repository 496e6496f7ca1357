// The image view (ViewMode::Image) and the base of every page view: a scrolling view that owns
// the zoom state and the page-to-view mapping (shell/ViewMapping.h), draws the one-bit page
// stretched to the zoom on a mid-grey ground, and asks for the right-button popup.
//
// Derived views draw in OnDraw with a painter already moved by the scroll position, so
// they paint in view coordinates; transient marks are painted there as overlays.
//
// A page larger than the nominal page keeps the nominal scale: it simply reaches beyond
// the zoomed size, and the scroll extents grow to take all of it in.
#pragma once

#include "platform/Rect.h"
#include "shell/CommandTable.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>

class IPageViewDocument;
class QMenu;

// Popup sub-menus of the views' popup menu.
enum ViewPopup : int {
    kImagePopup = 0,
    kSkewPopup = 1,
    kLayoutPopup = 2,
    kMainFramePopup = 3,
    kModifyBasicBlocksPopup = 4,
};

class CTiffView : public QAbstractScrollArea, public IViewCommands {
    Q_OBJECT
public:
    // Command ids the view handles itself.
    static constexpr int kZoomIn = 32825;
    static constexpr int kZoomOut = 32827;
    static constexpr int kPopupZoomIn = 32834;
    static constexpr int kPopupZoomOut = 32835;

    explicit CTiffView(IPageViewDocument& document, QWidget* parent = nullptr);
    ~CTiffView() override;

    // Level 1, base size from the client height, scroll sizes from the document.
    virtual void OnInitialUpdate();
    // Gives a new view the zoom and scroll state of the view it replaces; the zoomed size
    // is taken as passed. Derived views then run their own initial update.
    virtual void RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y);

    // The document changed what the view shows (another page, a rotation, a close): the
    // page is scaled again, the scroll extents follow the page and the view repaints.
    virtual void OnUpdate();

    // One zoom step; 1 when the level changed, 0 at the end of the range.
    virtual int OnZoomIn();
    virtual int OnZoomOut();

    int GetZoomLevel() const { return m_level; }
    void SetZoomLevel(int level) { m_level = level; }
    QSize GetZoomedSize() const { return m_zoomedSize; }
    void SetZoomedSize(const QSize& size) { m_zoomedSize = size; }
    QSize GetBaseSize() const { return m_baseSize; }
    // The scroll extents as last set (width, height).
    QSize GetScrollSizes() const { return m_scrollSizes; }
    // The page (image, or the layout's page without one) in view coordinates at the
    // current zoom: (0, 0) to its scaled right and bottom; empty when there is none.
    QSize GetScaledPageSize() const;
    QPoint GetScrollPosition() const;

    // Image pixels to view coordinates, in place; nothing when the document has neither a
    // page image nor a layout.
    void ScaleRectToZoom(Rect& rect) const;

    // The state and the handling of the commands this view takes before the document:
    // false when the view does not handle `id`.
    virtual bool ViewCommandState(int id, bool& enabled) const;
    virtual bool RunViewCommand(int id);
    // The main window's command table asks the view first.
    bool UpdateCommand(int id, CommandState& state) override;
    void RunCommand(int id) override { RunViewCommand(id); }
    // The popup menu of the view, or nullptr when the main window builds it from its
    // commands (PopupSubMenu names which).
    virtual QMenu* CreatePopupMenu(QWidget* parent);

    // The popup sub-menu a right click shows now.
    virtual int PopupSubMenu() const;

    // The view leaves the window: what it put into the window beside itself goes with it.
    virtual void LeaveWindow() {}

    // Drops the scaled page kept for painting (after the page bits changed in place).
    void InvalidatePageCache() { m_pageCache = QImage(); }

    IPageViewDocument& Document() const { return m_document; }
    // The command table of the window a popup is shown in, or nullptr.
    static CCommandTable* WindowCommands(QWidget* window);

signals:
    // A right click asks for a sub-menu of the popup menu at a global position.
    void PopupRequested(int subMenu, const QPoint& globalPos);

protected:
    // Paints in view coordinates (the painter is moved by minus the scroll position).
    virtual void OnDraw(QPainter& painter);
    // The page image stretched to the zoom; nothing without a page image.
    void DrawPage(QPainter& painter);
    void SetScrollSizes(const QSize& extents);
    bool HasPageOrLayout() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The point of a mouse event in view coordinates (window point + scroll position).
    QPoint ToViewPoint(const QPoint& windowPoint) const { return windowPoint + GetScrollPosition(); }

private:
    void UpdateScrollBars();

    IPageViewDocument& m_document;
    int m_level = 1;
    QSize m_baseSize;
    QSize m_zoomedSize;
    QSize m_scrollSizes;
    // The page scaled to the zoom, still one bit deep: a large page at a high zoom stays
    // small in memory, and only the part on screen is converted for painting.
    QImage m_pageCache;
    const void* m_cachedBits = nullptr;
    QSize m_cachedSize;
};
