// The layout view (ViewMode Layout, LayoutOverImage, ImageInLayoutView and
// CorrectGlobalAnalysis): the blocks of one level of the current
// layout, filtered by physical type, outlined over a white page (3) or the page image (4,
// 7), or the page image alone (5); the sections or columns of global analysis on request
// and always in the correction mode (CorrectGlobalAnalysis), where double clicks select them and make group
// operations. Holding the left button on a block shows its information.
//
// Every mark (a highlighted block, the shown areas, a selected area) is an overlay painted
// with the page, and every hit test works in content coordinates (window point plus scroll
// position), so marks and hits stay right when the view is scrolled.
#pragma once

#include "layout/correction/LayoutSelection.h"
#include "platform/Rect.h"
#include "relational/dialogs/ClassificationDlgs.h"
#include "shell/BlockInfoDlg.h"
#include "shell/TiffView.h"
#include "shell/ViewMode.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QToolBar>

class CBlock;
class CLayout;
class CRegionArea;
class ILayoutViewDocument;
class QAction;
class QFont;

class CLayoutView : public CTiffView, public ILayoutSelection {
    Q_OBJECT
public:
    // Command ids the view handles itself.
    enum Command : int {
        kLevelBasicBlocks = 105,
        kLevelLine = 106,
        kLevelSetOfLines = 107,
        kLevelFrame1 = 108,
        kLevelFrame2 = 109,
        kTypeAll = 110,
        kTypeText = 111,
        kTypeHorizontalLine = 112,
        kTypeVerticalLine = 113,
        kTypeImage = 114,
        kTypeGraphic = 115,
        kTypeMixed = 116,
        kLayoutZoomIn = 117,
        kLayoutZoomOut = 118,
        kLayoutToolBar = 120,
        kToolBarResource = 124,
        kViewSections = 32840,
        kViewColumns = 32841,
        kHideColumnsSections = 32842,
    };
    enum StatusPane : int {
        kLevelPane = 101,
        kBlockTypePane = 102
    };
    enum AreaDisplay : int {
        kAreasNone = 0,
        kAreasColumns = 1,
        kAreasSections = 2
    };

    CLayoutView(IPageViewDocument& page, ILayoutViewDocument& document, QWidget* parent = nullptr);
    ~CLayoutView() override;

    void OnInitialUpdate() override;
    void RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y) override;
    bool ViewCommandState(int id, bool& enabled) const override;
    bool RunViewCommand(int id) override;
    // Adds the checked state of the layout toolbar command.
    bool UpdateCommand(int id, CommandState& state) override;
    bool IsCommandChecked(int id) const;
    // The layout popup (sub-menu "Layout_PopUp"): the view's own commands and the main
    // window's, which run through its command table.
    QMenu* CreatePopupMenu(QWidget* parent) override;
    // Its toolbar goes at once, with the view.
    void LeaveWindow() override { SetToolBarVisible(false); }

    static QString TypeName(int type);
    static QString LevelName(int level);

    int GetDisplayedLevel() const { return m_level; }
    int GetTypeFilter() const { return m_filter; }
    int GetAreaDisplay() const { return m_areaDisplay; }
    // Changes what areas are shown (0, 1 columns, 2 sections).
    void SetAreaDisplay(int display);
    void ShowFrame2Level();
    int GetSelectedNumber() const { return m_selectedNumber; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    void SetToolBarVisible(bool visible);
    // The block information window while the button is held on a block, else nullptr.
    CBlockInfoDlg* GetBlockInfo() const { return m_infoShown ? m_blockInfo.data() : nullptr; }
    // The document class window while the button is held on the page, else nullptr.
    CDocumentClassDlg* GetDocumentClassWindow() const { return m_classDlg.data(); }
    // The rectangles marked now, in content coordinates.
    const QList<Rect>& GetHighlights() const { return m_highlights; }

    // ILayoutSelection
    int GetSelectionActive() const override { return m_selectedNumber != 0; }
    void SetSelectionActive(int active) override;
    int GetRegionKind() const override { return m_areaDisplay; }
    QString GetSelectedName() const override { return m_selectedName; }
    int GetGroupMode() const override { return m_groupMode; }
    void SetGroupMode(int groupMode) override { m_groupMode = groupMode; }
    int GetGroupFirstPosition() const override { return m_selectedPosition; }
    int GetGroupFirstNumber() const override;
    void Repaint() override;

    static int LabelsDiffer(const QStringList& a, const QStringList& b);

    // A text written over the page and the box it covers (content coordinates).
    struct PlacedName {
        QRect box;
        QString text;
    };
    // Names placed where they cover no print, no other name and nothing off the page, and
    // those that found no such room, each with its area's box.
    struct PlacedNames {
        QList<PlacedName> placed;
        QList<PlacedName> dropped;
    };
    // The names of the shown areas that the correction mode writes, in list order. Empty
    // outside the correction mode.
    QList<PlacedName> AreaNames() const;
    // The labels written beside the frame2 blocks while labels are shown, in block order.
    // Empty at the other levels.
    QList<PlacedName> BlockLabels() const;
    // The labels and names that found no room: the tooltip over their areas shows them.
    QList<PlacedName> NameTips() const;
    // The page as drawn (content coordinates), and the part of it the window shows, in screen
    // coordinates.
    QRect PageRect() const;
    QRect PageOnScreen() const;
    // The basic blocks as drawn: where the print is.
    QList<QRect> PrintRects(const CLayout& layout) const;

protected:
    void OnDraw(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void CreateLayoutToolBar();
    void UpdateToolBar();
    void FollowImageMode(ViewMode mode);
    void SetLevelCommand(int level);
    void SetFilterCommand(int filter);
    QFont LabelFont() const;
    PlacedNames PlaceBlockLabels() const;
    PlacedNames PlaceAreaNames() const;
    void UpdateStatusPanes(const QString& levelName, const QString& typeName);
    void DrawBlocks(QPainter& painter, const CLayout& layout);
    void DrawAreas(QPainter& painter, const CLayout& layout);
    // Red on a light ground, so that a text reads where it lies over the page's own print.
    void DrawNames(QPainter& painter, const QList<PlacedName>& names) const;
    void DrawMarks(QPainter& painter);

    // The test rectangle of a block or area in content coordinates.
    Rect TestRect(const Rect& layoutRect) const;
    bool Hits(const Rect& layoutRect, const QPoint& contentPoint) const;
    bool PassesFilter(const CBlock& block) const;
    // Marks the hit; false when the rectangle is too small to mark.
    bool Highlight(const Rect& testRect, bool isBlock);
    void ClearHighlights();

    void OnLButtonDown(const QPoint& contentPoint);
    void OnLButtonUp();
    void OnLButtonDblClk(const QPoint& contentPoint);
    // The block understanding dialog of block `index` of the displayed level; the changes it
    // reports go into the block.
    void UnderstandBlock(int index);
    // The classification result dialog of the page; a new class resets the frame2 labels.
    void ChangeDocumentClass();
    // Whether the point lies on the page as drawn at the current zoom.
    bool OnPage(const QPoint& contentPoint) const;
    // The area double click of the correction mode over the columns (kind 1) or sections (kind 2).
    template <typename AreaList> void AreaDoubleClick(const AreaList& areas, int kind, const QPoint& contentPoint);

    ILayoutViewDocument& m_doc;
    int m_selectedNumber = 0;
    QString m_selectedName;
    int m_areaDisplay = kAreasNone;
    int m_level = 4;
    int m_filter = 7;
    QPointer<QToolBar> m_toolBar;
    QList<QAction*> m_toolBarActions;
    bool m_hiddenForImage = false;
    QList<Rect> m_highlights;
    QPointer<CBlockInfoDlg> m_blockInfo;
    QPointer<CDocumentClassDlg> m_classDlg;
    int m_infoShown = 0;
    int m_groupMode = 0;
    int m_selectedPosition = 0;
    // The selected area (and the first area of a pending group), content coordinates.
    Rect m_selectionMark;
};
