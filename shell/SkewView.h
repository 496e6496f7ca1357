// The skew view (ViewMode::Skew): the page with the sample region as a tinted band and the
// estimated skew as a red line from a corner of the region. Edit Region and Edit Skew
// Line each allow one drag; the release hands the new rows or angle to the document.
// The popup is the view's own (its ids clash with the View menu's sections and columns
// commands, which the skew view disables); its document entries run the window's commands.
#pragma once

#include "shell/SkewTrackers.h"
#include "shell/TiffView.h"

class QMenu;

class CSkewView : public CTiffView {
    Q_OBJECT
public:
    static constexpr int kEditRegion = 32844;
    static constexpr int kEditSkewLine = 32842;
    static constexpr int kSkewPopupZoomIn = 32840;
    static constexpr int kSkewPopupZoomOut = 32839;
    // The View menu's entries that share ids with the skew popup.
    static constexpr int kViewSections = 32840;
    static constexpr int kViewColumns = 32841;
    static constexpr int kHideColumnsSections = 32842;

    explicit CSkewView(IPageViewDocument& document, QWidget* parent = nullptr);
    ~CSkewView() override;

    void OnInitialUpdate() override;
    void RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y) override;
    int OnZoomIn() override;
    int OnZoomOut() override;

    void OnEditRegion();
    void OnEditSkewLine();

    bool ViewCommandState(int id, bool& enabled) const override;
    bool RunViewCommand(int id) override;
    int PopupSubMenu() const override { return kSkewPopup; }

    // The view's popup ("Skew_PopUp"), its entries enabled for now; the document's entries
    // run the commands of `parent`'s command table, and are off without one.
    QMenu* CreatePopupMenu(QWidget* parent) override;

    bool IsEditingRegion() const { return m_editingRegion; }
    bool IsEditingLine() const { return m_editingLine; }
    bool IsDragging() const { return m_dragging; }
    const CRegionTracker& GetRegionTracker() const { return m_regionTracker; }
    const CSkewLineTracker& GetLineTracker() const { return m_lineTracker; }

protected:
    void OnDraw(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RescaleLine(bool zoomedIn);
    void EndRegionEdit();
    void EndLineEdit();

    int m_resetLine = 1;
    int m_editingLine = 0;
    int m_editingRegion = 0;
    int m_dragging = 0;
    QPoint m_lastPoint;
    CRegionTracker m_regionTracker;
    Rect m_regionDrawn;
    CSkewLineTracker m_lineTracker;
    // The line as drawn before a drag began: shown solid while the drag shows the new one.
    CSkewLineTracker::Points m_lineDrawn{};
};
