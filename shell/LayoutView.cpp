/*
 * A view over the page image, inherited from CTiffView, that draws the layout's block outlines for
 * one level and one block-type filter. At the Frame2 level it can also draw block labels, and in
 * the global-analysis correction mode it draws section or column areas with their names. Names are
 * placed so that they cover no basic block, no earlier name and nothing off the page. Placement is
 * recomputed on each paint and on each tooltip request, so a name with no room shows as a tooltip
 * over its area. A left press shows block information or the document class while the button is
 * held. A double click opens the block-understanding dialog, changes the class, or selects and
 * groups two areas through a correction. The level, filter and area-display state is shared by
 * drawing, hit tests and the enabled states of the commands on the view's own toolbar, which is
 * docked into the main window when the view is shown.
 */
#include "shell/LayoutView.h"

#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "platform/PromptService.h"
#include "relational/dialogs/BlockUnderstandingDlg.h"
#include "relational/dialogs/ClassificationDlgs.h"
#include "shell/BlockInfoDlg.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/LayoutViewDocument.h"
#include "shell/PageViewDocument.h"
#include "shell/ViewMapping.h"

#include <QAction>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>

namespace {

// Area fill and highlight colours are XORed onto the page rather than painted over it.
const QColor kAreaColour(100, 0, 0);
const QColor kHighlightColour(0, 0, 100);
const QColor kLabelColour(255, 0, 0);
// Light enough that print the name must still cover shows through.
const QColor kLabelGround(255, 255, 255, 120);

// Marks are drawn inverted: XOR with the colour, so a mark shows on white and
// black alike.
void InvertRect(QPainter& painter, const Rect& r, const QColor& colour)
{
    // An empty rectangle is skipped.
    if (r.IsRectEmpty()) return;
    painter.save();
    // XOR means a second identical fill restores the pixels. DrawMarks relies on this, so a
    // rectangle must not be inverted twice in the same paint.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), colour);
    painter.restore();
}

// Text with its top, not its baseline, at (x, y).
void DrawTextTopLeft(QPainter& painter, int x, int y, const QString& text)
{
    // drawText places the baseline at y, so the font's ascent is added to bring the top of the
    // text to y.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

// Places the name of the area `r` (as drawn) where it covers no print (`print`, the basic
// blocks as drawn), no name placed before, and nothing outside the page: above the area, else
// beside it at its top, else below it, else inside it where it holds no print. A name with
// room nowhere goes to `dropped`, with the area's box, for the view's tooltip.
void Place(CLayoutView::PlacedNames& names, const QFontMetrics& metrics, const Rect& r, const QString& text,
           const QList<QRect>& print, const QRect& page)
{
    // QRect built from two corner points includes both of them, so the area is right - left + 1
    // pixels wide.
    const QRect area(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    // A box is free only if it lies fully inside the page, crosses no basic block and crosses no
    // name already placed. Areas placed earlier therefore get first choice of room.
    const auto free = [&](const QRect& box) {
        if (!page.contains(box)) return false;
        const auto over = [&box](const QRect& other) { return other.intersects(box); };
        if (std::any_of(print.cbegin(), print.cend(), over)) return false;
        return std::none_of(names.placed.cbegin(), names.placed.cend(),
                            [&](const CLayoutView::PlacedName& placed) { return over(placed.box); });
    };
    // A name keeps to the page: one that would spill over its edge slides back onto it.
    const auto at = [&](int x, int y) {
        // A name is slid back onto the page only when the page is at least as wide as the name.
        // For example, with a page from 0 to 99 and a name 30 wide, x = 85 becomes 70. A page
        // narrower than the name leaves x as it is, and page.contains then rejects the box.
        if (page.width() >= width) x = std::clamp(x, page.left(), page.right() + 1 - width);
        return QRect(x, y, width, height);
    };
    // Above the area the name leaves a 1-pixel gap; below it, the box starts 2 pixels under the
    // bottom edge.
    const int above = r.top - height - 1;
    const int below = r.bottom + 2;
    // Along a row the name starts at the area's left edge, then further right, up to its
    // right edge, so a short name over a heading finds the room the heading leaves.
    std::vector<int> row{r.left};
    // The step is at least the text height, or half the name's width if that is larger. For
    // example, with width 60, height 13, left 0 and right 200, the step is 30 and the row is 0,
    // 30, 60, 90, 120, then 140 as the right-aligned spot.
    const int step = std::max(height, width / 2);
    for (int x = r.left + step; x < r.right - width; x += step) row.push_back(x);
    // The right-aligned spot is added only when the area is wider than the name; otherwise the row
    // holds only the left edge.
    if (r.right - width > r.left) row.push_back(r.right - width);
    std::vector<QRect> candidates;
    for (int x : row) candidates.push_back(at(x, above));
    // Beside the area, the name ends 2 pixels left of the area's left edge or starts 2 pixels
    // right of its right edge, level with the area's top.
    candidates.push_back(at(r.left - width - 2, r.top));
    candidates.push_back(at(r.right + 2, r.top));
    for (int x : row) candidates.push_back(at(x, below));
    // The two boxes inside the area are not passed through at(), so they are never slid. They are
    // still rejected if they leave the page or cover print.
    candidates.push_back(QRect(r.right - width, r.top + 1, width, height));
    candidates.push_back(QRect(r.left + 1, r.top + 1, width, height));
    for (const QRect& box : candidates) {
        if (free(box)) {
            names.placed.append({box, text});
            return;
        }
    }
    // A dropped name keeps the area's own box, so a tooltip shows when the pointer is anywhere
    // over that area.
    names.dropped.append({area, text});
}

}  // namespace

CLayoutView::CLayoutView(IPageViewDocument& page, ILayoutViewDocument& document, QWidget* parent)
    : CTiffView(page, parent),
      m_doc(document)
{
    setObjectName(QStringLiteral("CLayoutView"));
    // Mouse tracking makes mouseMoveEvent arrive without a button held, which is what the cursor
    // change over pickable blocks needs.
    viewport()->setMouseTracking(true);
    CreateLayoutToolBar();
}

CLayoutView::~CLayoutView()
{
    // The toolbar is docked into the main window, not parented to the view, so the view deletes it
    // itself. Each guarded pointer gives null once its widget is gone, and deleting null does
    // nothing.
    delete m_toolBar.data();
    delete m_blockInfo.data();
    delete m_classDlg.data();
}

QString CLayoutView::TypeName(int type)
{
    static const char* const names[] = {"", "Text", "Horiz.Line", "Image", "Vertic.Line", "Graphic", "Mixed", "All"};
    // Index 0 is empty and 1 to 7 name the block types; 7, "All", is the filter value that
    // PassesFilter lets every type through on. Any value outside 0 to 7 gives an empty string.
    return type >= 0 && type <= 7 ? QString::fromLatin1(names[type]) : QString();
}

QString CLayoutView::LevelName(int level)
{
    static const char* const names[] = {"Basic Blocks", "Line", "Set Of Line", "Frame1", "Frame2"};
    // Levels 0 to 4 run from basic blocks to Frame2. Anything outside 0 to kLevelCount - 1 gives
    // an empty string.
    return level >= 0 && level < kLevelCount ? QString::fromLatin1(names[level]) : QString();
}

int CLayoutView::LabelsDiffer(const QStringList& a, const QStringList& b)
{
    // Returns 1 when the lists differ in any entry or in order. Two lists with the same labels in
    // a different order count as different.
    return a != b ? 1 : 0;
}

// ---- Toolbar and commands ------------------------------------------------------------

void CLayoutView::CreateLayoutToolBar()
{
    // The toolbar is made without a parent; showEvent adds it to the main window.
    m_toolBar = new QToolBar(QStringLiteral("Layout"));
    m_toolBar->setObjectName(QString::number(kToolBarResource));
    m_toolBar->setIconSize(QSize(16, 15));
    const struct {
        int id;
        const char* text;
        const char* tip;
    } buttons[] = {
        {kLevelFrame2, "F2", "Shows Frame2 level layout"},
        {kLevelFrame1, "F1", "Shows Frame1 level layout"},
        {kLevelSetOfLines, "SL", "Shows Set of Lines level layout"},
        {kLevelLine, "L", "Shows Line level layout"},
        {kLevelBasicBlocks, "BB", "Shows Basic Blocks level layout"},
        {0, nullptr, nullptr},
        {kTypeText, "T", "Shows Text blocks"},
        {kTypeHorizontalLine, "HL", "Shows Horizontal Line blocks"},
        {kTypeVerticalLine, "VL", "Shows Vertical Line blocks"},
        {kTypeImage, "I", "Shows Image blocks"},
        {kTypeGraphic, "G", "Shows Graphic blocks"},
        {kTypeMixed, "M", "Shows Mixed blocks"},
        {kTypeAll, "A", "Shows All blocks"},
    };
    for (const auto& button : buttons) {
        // An id of 0 in the table stands for a separator, not a button.
        if (button.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QString::fromLatin1(button.text));
        action->setObjectName(QString::number(button.id));
        action->setToolTip(QString::fromLatin1(button.tip));
        action->setStatusTip(QString::fromLatin1(button.tip));
        const int id = button.id;
        // A click checks the command's state again, so an action whose enabled state was not yet
        // refreshed still cannot run a disabled command.
        connect(action, &QAction::triggered, this, [this, id] {
            bool enabled = false;
            if (ViewCommandState(id, enabled) && enabled) RunViewCommand(id);
        });
        // Each action's object name holds its command id, which UpdateToolBar reads back with
        // toInt().
        m_toolBarActions.append(action);
    }
}

void CLayoutView::showEvent(QShowEvent* event)
{
    CTiffView::showEvent(event);
    // The toolbar docks on the right of the main window the view is shown in.
    if (auto* frame = qobject_cast<QMainWindow*>(window()); frame && m_toolBar && m_toolBar->parent() != frame) {
        frame->addToolBar(Qt::RightToolBarArea, m_toolBar);
        m_toolBar->setVisible(m_doc.GetViewMode() != ViewMode::ImageInLayoutView);
    }
    UpdateToolBar();
}

void CLayoutView::SetToolBarVisible(bool visible)
{
    if (m_toolBar) m_toolBar->setVisible(visible);
}

void CLayoutView::UpdateToolBar()
{
    for (QAction* action : m_toolBarActions) {
        bool enabled = false;
        ViewCommandState(action->objectName().toInt(), enabled);
        action->setEnabled(enabled);
    }
}

bool CLayoutView::ViewCommandState(int id, bool& enabled) const
{
    const ViewMode mode = m_doc.GetViewMode();
    const bool layout = Document().IsLayoutPresent() != 0;
    if (id >= kLevelBasicBlocks && id <= kLevelFrame2) {
        // A level command stands for level id - kLevelBasicBlocks. The command of the level
        // already shown is disabled, and every level command is disabled while only the image is
        // viewed.
        enabled = m_level != id - kLevelBasicBlocks && mode != ViewMode::Image && mode != ViewMode::ImageInLayoutView;
        return true;
    }
    if (id >= kTypeAll && id <= kTypeMixed) {
        // Maps the offset of a type command from kTypeAll to the block-type filter value; kTypeAll
        // gives 7, which shows all types. RunViewCommand uses the same table, so the two tables
        // must stay identical.
        static const int filters[] = {7, 1, 2, 4, 3, 5, 6};
        enabled = m_filter != filters[id - kTypeAll] && mode != ViewMode::Image && mode != ViewMode::ImageInLayoutView;
        return true;
    }
    switch (id) {
    case kLayoutZoomIn: enabled = layout && GetZoomLevel() < kLargestZoomLevel; return true;
    // Zoom out is disabled once the zoom level is below -1. Both zoom commands need a layout.
    case kLayoutZoomOut: enabled = layout && GetZoomLevel() >= -1; return true;
    case kLayoutToolBar:
        enabled = mode != ViewMode::ImageInLayoutView && mode != ViewMode::CorrectGlobalAnalysis;
        return true;
    case kViewSections:
    case kViewColumns:
    case kHideColumnsSections: enabled = layout; return true;
    // Ids that are not the view's own go to the base view.
    default: return CTiffView::ViewCommandState(id, enabled);
    }
}

bool CLayoutView::UpdateCommand(int id, CommandState& state)
{
    // The base decides whether the command is handled and enabled. Only the layout toolbar command
    // is additionally shown as checked while the toolbar is visible.
    if (!CTiffView::UpdateCommand(id, state)) return false;
    if (id == kLayoutToolBar) {
        state.checkable = true;
        state.checked = IsCommandChecked(id);
    }
    return true;
}

QMenu* CLayoutView::CreatePopupMenu(QWidget* parent)
{
    // No menu appears without a layout, or while block information is shown, which is while the
    // left button is held.
    if (!Document().Layout() || m_infoShown) return nullptr;
    // The program's commands, from the table the window that shows the menu owns.
    CCommandTable* commands = WindowCommands(parent);
    auto* menu = new QMenu(parent);
    // One of the view's own commands, enabled by its rule now.
    auto addOwn = [this](QMenu* to, int id, const char* text) {
        QAction* action = to->addAction(QString::fromLatin1(text));
        bool enabled = false;
        ViewCommandState(id, enabled);
        action->setEnabled(enabled);
        if (id == kLayoutToolBar) {
            action->setCheckable(true);
            action->setChecked(IsCommandChecked(id));
        }
        connect(action, &QAction::triggered, this, [this, id] {
            bool enabledNow = false;
            if (ViewCommandState(id, enabledNow) && enabledNow) RunViewCommand(id);
        });
    };
    // One of the main window's commands.
    auto addFrame = [commands](QMenu* to, int id) {
        // Main-window commands are added as the table's own shared actions, so they keep the
        // table's enabled state.
        if (QAction* action = commands ? commands->Action(id) : nullptr) to->addAction(action);
    };
    // Refreshing the table first makes the shared actions show current enabled states in this
    // menu.
    if (commands) commands->Update();
    addFrame(menu, Cmd::FileClose);
    menu->addSeparator();
    for (int id : {Cmd::EvaluateSkew, Cmd::Rotate, Cmd::AnalyzeLayout, Cmd::BlockClassifierUpdate, Cmd::Classify,
                   Cmd::Understand, Cmd::CorrectGlobalAnalysis, Cmd::Ocr, Cmd::GenerateXml})
        addFrame(menu, id);
    menu->addSeparator();
    QMenu* view = menu->addMenu(QStringLiteral("View"));
    for (int id : {Cmd::ViewImage, Cmd::ViewLayout, Cmd::ViewBackground}) addFrame(view, id);
    // The two viewers under the popup's own names, run through the command table.
    auto addNamed = [commands](QMenu* to, int id, const char* text) {
        if (!commands) return;
        QAction* action = to->addAction(QString::fromLatin1(text));
        action->setEnabled(commands->State(id).enabled);
        // The command table is the connection's context object, so the connection ends when the
        // table is destroyed.
        connect(action, &QAction::triggered, commands, [commands, id] { commands->Run(id); });
    };
    addNamed(view, Cmd::ViewRuleDescription, "Rules Description");
    addNamed(view, Cmd::ViewDocumentDescription, "Document Description");
    QMenu* levels = menu->addMenu(QStringLiteral("Levels Layout"));
    addOwn(levels, kLevelBasicBlocks, "Basic Blocks");
    addOwn(levels, kLevelLine, "Line");
    addOwn(levels, kLevelSetOfLines, "Set of Lines");
    addOwn(levels, kLevelFrame1, "Frame1");
    addOwn(levels, kLevelFrame2, "Frame2");
    QMenu* types = menu->addMenu(QStringLiteral("Block Type"));
    addOwn(types, kTypeText, "Text");
    addOwn(types, kTypeHorizontalLine, "Horizontal Line");
    addOwn(types, kTypeVerticalLine, "Vertical Line");
    addOwn(types, kTypeImage, "Image");
    addOwn(types, kTypeGraphic, "Graphic");
    addOwn(types, kTypeMixed, "Mixed");
    addOwn(types, kTypeAll, "All");
    QMenu* info = menu->addMenu(QStringLiteral("Read Info"));
    for (int id : {Cmd::ImageInfo, Cmd::LayoutInfo}) addFrame(info, id);
    QMenu* zoom = menu->addMenu(QStringLiteral("Zoom"));
    addOwn(zoom, kLayoutZoomIn, "In");
    addOwn(zoom, kLayoutZoomOut, "Out");
    addOwn(menu, kLayoutToolBar, "Layout Tool Bar");
    return menu;
}

bool CLayoutView::IsCommandChecked(int id) const
{
    // "Checked" here simply means the toolbar is visible.
    return id == kLayoutToolBar && m_toolBar && m_toolBar->isVisible();
}

bool CLayoutView::RunViewCommand(int id)
{
    if (id >= kLevelBasicBlocks && id <= kLevelFrame2) {
        SetLevelCommand(id - kLevelBasicBlocks);
        return true;
    }
    if (id >= kTypeAll && id <= kTypeMixed) {
        static const int filters[] = {7, 1, 2, 4, 3, 5, 6};
        SetFilterCommand(filters[id - kTypeAll]);
        return true;
    }
    switch (id) {
    case kLayoutZoomIn: OnZoomIn(); return true;
    case kLayoutZoomOut: OnZoomOut(); return true;
    // Toggles the toolbar; with no toolbar it asks to show it, and SetToolBarVisible then does
    // nothing.
    case kLayoutToolBar: SetToolBarVisible(!(m_toolBar && m_toolBar->isVisible())); return true;
    case kViewSections: SetAreaDisplay(kAreasSections); return true;
    case kViewColumns: SetAreaDisplay(kAreasColumns); return true;
    case kHideColumnsSections: SetAreaDisplay(kAreasNone); return true;
    default: return CTiffView::RunViewCommand(id);
    }
}

void CLayoutView::SetLevelCommand(int level)
{
    m_level = level;
    // The level is stored in the document too, so OnInitialUpdate can restore it for the next
    // view. The toolbar is then refreshed so the chosen level's button is disabled.
    m_doc.SetLevel(level);
    viewport()->update();
    UpdateToolBar();
}

void CLayoutView::SetFilterCommand(int filter)
{
    m_filter = filter;
    m_doc.SetBlockTypeFilter(filter);
    viewport()->update();
    UpdateToolBar();
}

void CLayoutView::SetAreaDisplay(int display)
{
    // Choosing the display already shown keeps the current selection.
    if (display == m_areaDisplay) return;
    m_areaDisplay = display;
    // A selection belongs to the kind of area it was made on.
    m_selectedNumber = 0;
    m_groupMode = 0;
    m_selectionMark = Rect();
    viewport()->update();
}

void CLayoutView::FollowImageMode(ViewMode mode)
{
    // The image alone (ImageInLayoutView) hides the toolbar; leaving it shows the toolbar again. The
    // change waits until the painting is over.
    const bool hide = mode == ViewMode::ImageInLayoutView && m_toolBar && m_toolBar->isVisible();
    // m_hiddenForImage records that this code hid the toolbar, and only then is it shown again on
    // leaving the image mode. A toolbar the user hid stays hidden.
    const bool show = mode != ViewMode::ImageInLayoutView && m_hiddenForImage;
    if (!hide && !show) return;
    m_hiddenForImage = hide;
    QMetaObject::invokeMethod(
        this, [this, hide] { SetToolBarVisible(!hide); }, Qt::QueuedConnection);
}

void CLayoutView::ShowFrame2Level()
{
    // 4 is the Frame2 entry of LevelName. Only the view's own level and the toolbar states change
    // here.
    m_level = 4;
    UpdateToolBar();
}

// ---- Initial update --------------------------------------------------------------------

void CLayoutView::OnInitialUpdate()
{
    // The zoom and scroll state come from RestoreZoomAndScroll; only this view's own state
    // starts here.
    m_infoShown = 0;
    m_highlights.clear();
    // The level and filter are taken from the document, so a view created again shows what the
    // last one did.
    m_level = m_doc.GetLevel();
    m_filter = m_doc.GetBlockTypeFilter();
    m_areaDisplay = kAreasNone;
    m_groupMode = 0;
    m_selectedNumber = 0;
    m_selectionMark = Rect();
    UpdateToolBar();
}

void CLayoutView::RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y)
{
    CTiffView::RestoreZoomAndScroll(zoomedSize, level, x, y);
    // The base restores zoom and scroll first, and only then is the view's own state reset.
    OnInitialUpdate();
}

// ---- Drawing ---------------------------------------------------------------------------

QFont CLayoutView::LabelFont() const
{
    // Label pixel height by zoom level: 5 at -2, 18 at 2, 23 at 3, and 13 at every other level.
    int height = 13;
    switch (GetZoomLevel()) {
    case -2: height = 5; break;
    case 2: height = 18; break;
    case 3: height = 23; break;
    default: break;
    }
    QFont font(QStringLiteral("MS Sans Serif"));
    // The sans-serif style hint gives a fallback when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(height);
    font.setBold(true);
    return font;
}

void CLayoutView::UpdateStatusPanes(const QString& levelName, const QString& typeName)
{
    // For example, level 1 with filter 7 shows "Level:Line" and "Block Type:All", with no space
    // after the colon.
    m_doc.SetStatusPane(kLevelPane, QStringLiteral("Level:") + levelName);
    m_doc.SetStatusPane(kBlockTypePane, QStringLiteral("Block Type:") + typeName);
}

Rect CLayoutView::TestRect(const Rect& layoutRect) const
{
    // Maps layout coordinates onto the current zoomed page, which is the space in which drawing
    // and hit tests compare points.
    return ScaleLayoutRectToZoom(layoutRect, GetZoomedSize());
}

void CLayoutView::OnDraw(QPainter& painter)
{
    CLayout* layout = Document().Layout();
    if (!layout || !Document().IsLayoutPresent()) {
        // Without a layout nothing is drawn, and the scroll area shrinks to nothing.
        SetScrollSizes(QSize(0, 0));
        return;
    }
    if (GetZoomLevel() == kLargestZoomLevel)
        SetScrollSizes(QSize(GetZoomedSize().width() + 100, GetZoomedSize().height()));
    const ViewMode mode = m_doc.GetViewMode();
    // Layout mode draws a blank white page in place of the image.
    if (mode == ViewMode::Layout) {
        const QRect page = PageRect();
        if (!page.isEmpty()) painter.fillRect(page, Qt::white);
    } else {
        DrawPage(painter);
    }
    // Outlines and block labels are left out in the Image, Skew and EditBasicBlocks modes.
    if (mode != ViewMode::Image && mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks)
        DrawBlocks(painter, *layout);
    // The status panes are rewritten on every paint, so they follow level or filter changes
    // without their own notification.
    UpdateStatusPanes(LevelName(m_level), TypeName(m_filter));
    FollowImageMode(mode);
    // Areas and marks come after the blocks. The XOR marks are last so they invert everything
    // drawn beneath them.
    DrawAreas(painter, *layout);
    DrawMarks(painter);
}

void CLayoutView::DrawBlocks(QPainter& painter, const CLayout& layout)
{
    // A level out of range draws neither outlines nor labels.
    if (m_level < 0 || m_level >= kLevelCount) return;
    const ViewMode mode = m_doc.GetViewMode();
    // A pen width of 0 is Qt's cosmetic one-pixel pen.
    painter.setPen(QPen(Qt::black, 0));
    if (mode != ViewMode::ImageInLayoutView) {
        for (int i = 0; i < layout.GetBlockCount(m_level); ++i) {
            const CBlock* block = layout.GetBlock(m_level, i);
            if (!block || !PassesFilter(*block)) continue;
            const Rect r = TestRect(block->GetRect());
            const QPoint corners[] = {
                {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
            // Five points with the first repeated close the outline.
            painter.drawPolyline(corners, 5);
        }
    }
    // The labels come after every outline, so none is crossed by a line of another block.
    DrawNames(painter, BlockLabels());
}

CLayoutView::PlacedNames CLayoutView::PlaceBlockLabels() const
{
    PlacedNames names;
    const CLayout* layout = Document().Layout();
    // Labels are placed only at level 4 (Frame2), and only when the document asks for them.
    if (!layout || !Document().ShowLabels() || m_level != 4) return names;
    const QFontMetrics metrics(LabelFont());
    const QList<QRect> print = PrintRects(*layout);
    const QRect page = PageRect();
    for (int i = 0; i < layout->GetBlockCount(m_level); ++i) {
        const CBlock* block = layout->GetBlock(m_level, i);
        if (!block) continue;
        QString text;
        // Each label is followed by a space; labels "a" and "b" give "a b ". A block without
        // labels gets an empty text and is skipped.
        for (const QString& label : block->GetLabelList()) text += label + QLatin1Char(' ');
        if (text.isEmpty()) continue;
        const Rect r = TestRect(block->GetRect());
        Place(names, metrics, r, text, print, page);
    }
    return names;
}

QRect CLayoutView::PageOnScreen() const
{
    // The part of the page visible in the viewport, in global screen coordinates. It is empty when
    // the page is scrolled out of view.
    const QRect shown = PageRect().intersected(QRect(GetScrollPosition(), viewport()->size()));
    if (shown.isEmpty()) return {};
    return QRect(viewport()->mapToGlobal(shown.topLeft() - GetScrollPosition()), shown.size());
}

QList<CLayoutView::PlacedName> CLayoutView::BlockLabels() const
{
    // Placement runs again on each call. Because it depends only on the view's state, the drawn
    // names and the tooltips agree.
    return PlaceBlockLabels().placed;
}

QList<CLayoutView::PlacedName> CLayoutView::NameTips() const
{
    // Block names come first, then area names, which is the order their tooltip lines appear in.
    return PlaceBlockLabels().dropped + PlaceAreaNames().dropped;
}

QRect CLayoutView::PageRect() const
{
    Rect page(0, 0, Document().PageWidth(), Document().PageHeight());
    // The page's nominal size is scaled to the current zoom.
    ScaleRectToZoom(page);
    return QRect(page.left, page.top, page.Width(), page.Height());
}

QList<QRect> CLayoutView::PrintRects(const CLayout& layout) const
{
    QList<QRect> print;
    // Level 0, the basic blocks, stands for the print that names must not cover.
    for (int i = 0; i < layout.GetBlockCount(0); ++i) {
        if (const CBlock* block = layout.GetBlock(0, i)) {
            const Rect r = TestRect(block->GetRect());
            print.append(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
        }
    }
    return print;
}

void CLayoutView::DrawNames(QPainter& painter, const QList<PlacedName>& names) const
{
    if (names.isEmpty()) return;
    painter.save();
    painter.setFont(LabelFont());
    painter.setPen(kLabelColour);
    for (const PlacedName& name : names) {
        // The translucent ground under each name keeps it readable over lines while the print
        // still shows through.
        painter.fillRect(name.box, kLabelGround);
        DrawTextTopLeft(painter, name.box.left(), name.box.top(), name.text);
    }
    painter.restore();
}

void CLayoutView::DrawAreas(QPainter& painter, const CLayout& layout)
{
    if (m_areaDisplay == kAreasNone) return;
    auto draw = [&](const auto& areas) {
        for (const auto& area : areas) {
            Rect r = TestRect(area->GetRect());
            // Areas zoomed to less than one pixel across are skipped.
            if (r.Width() < 1 || r.Height() < 1) continue;
            // The inverted box starts one pixel in from the left and top edges.
            const Rect shown(r.left + 1, r.top + 1, r.right, r.bottom);
            InvertRect(painter, shown, kAreaColour);
        }
    };
    // Every display other than sections shows columns.
    if (m_areaDisplay == kAreasSections)
        draw(layout.GetSections());
    else
        draw(layout.GetColumns());
    // Names are drawn after the fill, so they are not inverted by it.
    DrawNames(painter, AreaNames());
}

CLayoutView::PlacedNames CLayoutView::PlaceAreaNames() const
{
    PlacedNames names;
    const CLayout* layout = Document().Layout();
    // Area names are placed only in the global-analysis correction mode. Each name is the kind
    // prefix followed by the area's name, so a section named "3" is labelled "s3".
    if (!layout || m_areaDisplay == kAreasNone || m_doc.GetViewMode() != ViewMode::CorrectGlobalAnalysis) return names;
    const QFontMetrics metrics(LabelFont());
    const QList<QRect> print = PrintRects(*layout);
    const QRect page = PageRect();
    auto place = [&](const auto& areas, const QString& prefix) {
        for (const auto& area : areas) {
            const Rect r = TestRect(area->GetRect());
            Place(names, metrics, r, prefix + area->GetName(), print, page);
        }
    };
    if (m_areaDisplay == kAreasSections)
        place(layout->GetSections(), QStringLiteral("s"));
    else
        place(layout->GetColumns(), QStringLiteral("c"));
    return names;
}

QList<CLayoutView::PlacedName> CLayoutView::AreaNames() const
{
    return PlaceAreaNames().placed;
}

bool CLayoutView::viewportEvent(QEvent* event)
{
    // Only tooltip events are handled here; every other event goes to the base view.
    if (event->type() != QEvent::ToolTip) return CTiffView::viewportEvent(event);
    // The names that found no room on the page show over their areas.
    const auto* help = static_cast<QHelpEvent*>(event);
    // The point is turned into view coordinates, the same space as the placed boxes.
    const QPoint point = ToViewPoint(help->pos());
    QStringList texts;
    for (const PlacedName& name : NameTips())
        if (name.box.contains(point)) texts << name.text.trimmed();
    if (texts.isEmpty()) {
        QToolTip::hideText();
        // With nothing under the pointer, any tooltip shown is hidden and the event is ignored.
        // The method still returns true, so the base view adds no tooltip of its own.
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), texts.join(QLatin1Char('\n')), viewport());
    }
    return true;
}

void CLayoutView::DrawMarks(QPainter& painter)
{
    for (const Rect& r : m_highlights) InvertRect(painter, r, kHighlightColour);
    // The selection mark is skipped when the same rectangle is already highlighted, because a
    // second XOR would erase it.
    if ((m_selectedNumber != 0 || m_groupMode) && !m_highlights.contains(m_selectionMark))
        InvertRect(painter, m_selectionMark, kHighlightColour);
}

// ---- Hit tests and marks ---------------------------------------------------------------

bool CLayoutView::Hits(const Rect& layoutRect, const QPoint& p) const
{
    const Rect r = TestRect(layoutRect);
    // Anything inside the zoomed rectangle counts as a hit.
    if (r.PtInRect(p.x(), p.y())) return true;
    // Blocks of zoomed height or width 0 or 1 (thin lines) are picked on their edges.
    const bool flat =
        r.Height() <= 1 && p.y() >= r.top - 1 && p.y() <= r.bottom + 1 && p.x() >= r.left && p.x() <= r.right;
    const bool thin =
        r.Width() <= 1 && p.x() >= r.left - 1 && p.x() <= r.right + 1 && p.y() >= r.top && p.y() <= r.bottom;
    return flat || thin;
}

bool CLayoutView::PassesFilter(const CBlock& block) const
{
    // Filter 7 lets every block through; any other value must equal the block's type.
    return m_filter == 7 || m_filter == block.GetType();
}

bool CLayoutView::Highlight(const Rect& testRect, bool isBlock)
{
    // A block is measured one pixel in from each side, but the unshrunk rectangle is the one
    // stored and inverted.
    const Rect shrunk(testRect.left + 1, testRect.top + 1, testRect.right - 1, testRect.bottom - 1);
    const Rect& measured = isBlock ? shrunk : testRect;
    // The rectangle is refused only when both its width and its height come out negative.
    if (measured.Width() < 0 && measured.Height() < 0) return false;
    m_highlights.append(testRect);
    viewport()->update();
    return true;
}

void CLayoutView::ClearHighlights()
{
    // Clearing nothing requests no repaint.
    if (m_highlights.isEmpty()) return;
    m_highlights.clear();
    viewport()->update();
}

// ---- Mouse -----------------------------------------------------------------------------

void CLayoutView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Left presses are handled entirely here and never reach the base view.
        OnLButtonDown(ToViewPoint(event->position().toPoint()));
        return;
    }
    // Right presses are dropped under the same condition in which CreatePopupMenu returns no menu.
    if (event->button() == Qt::RightButton && (!Document().Layout() || m_infoShown)) return;
    CTiffView::mousePressEvent(event);
}

void CLayoutView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp();
}

void CLayoutView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(ToViewPoint(event->position().toPoint()));
}

void CLayoutView::mouseMoveEvent(QMouseEvent* event)
{
    const CLayout* layout = Document().Layout();
    const QPoint p = ToViewPoint(event->position().toPoint());
    const ViewMode mode = m_doc.GetViewMode();
    bool over = false;
    if (layout && mode != ViewMode::ImageInLayoutView && mode != ViewMode::CorrectGlobalAnalysis && m_level >= 0 &&
        m_level < kLevelCount) {
        // The search stops at the first block under the pointer that passes the filter.
        for (int i = 0; i < layout->GetBlockCount(m_level) && !over; ++i) {
            const CBlock* block = layout->GetBlock(m_level, i);
            over = block && PassesFilter(*block) && Hits(block->GetRect(), p);
        }
    } else if (layout && mode == ViewMode::CorrectGlobalAnalysis) {
        auto overAny = [&](const auto& areas) {
            for (const auto& area : areas)
                if (Hits(area->GetRect(), p)) return true;
            return false;
        };
        // With no areas shown, the cursor stays an arrow.
        if (m_areaDisplay == kAreasColumns) over = overAny(layout->GetColumns());
        if (m_areaDisplay == kAreasSections) over = overAny(layout->GetSections());
    }
    viewport()->setCursor(over ? Qt::UpArrowCursor : Qt::ArrowCursor);
}

bool CLayoutView::OnPage(const QPoint& p) const
{
    // The page as drawn: a page of other proportions than the nominal one reaches past the
    // zoomed size or stops short of it.
    const QSize page = GetScaledPageSize();
    return p.x() >= 0 && p.y() >= 0 && p.x() < page.width() && p.y() < page.height();
}

void CLayoutView::OnLButtonDown(const QPoint& p)
{
    // A pending return-on-click is used once: the flag is cleared before the mode change.
    if (Document().ReturnOnClick()) {
        Document().SetReturnOnClick(false);
        // The view is replaced: nothing of it may be touched after this.
        m_doc.SetViewMode(ViewMode::Image);
        return;
    }
    const CLayout* layout = Document().Layout();
    const ViewMode mode = m_doc.GetViewMode();
    if (!layout || mode == ViewMode::CorrectGlobalAnalysis) return;
    if (mode != ViewMode::ImageInLayoutView && m_level >= 0 && m_level < kLevelCount) {
        for (int i = 0; i < layout->GetBlockCount(m_level); ++i) {
            const CBlock* block = layout->GetBlock(m_level, i);
            if (!block || !PassesFilter(*block) || !Hits(block->GetRect(), p)) continue;
            Highlight(TestRect(block->GetRect()), true);
            // Every block under the point is highlighted, but only the first one gets the
            // information dialog, because m_infoShown is set after it.
            if (m_infoShown) continue;
            // The dialog is created on first use and kept until the button is released.
            if (!m_blockInfo) m_blockInfo = new CBlockInfoDlg(this);
            CBlockInfoDlg& info = *m_blockInfo;
            info.typeName = TypeName(block->GetType());
            info.top = block->GetTop() * 4;
            info.left = block->GetLeft() * 4;
            info.bottom = block->GetBottom() * 4;
            info.right = block->GetRight() * 4;
            info.blockNumber = i;
            // Labels are shown only for Frame2 blocks.
            if (m_level == 4)
                for (const ClassLabelName& label : ClassLabelName::FromStore(block->GetLabelList()))
                    info.AddLabel(label);
            info.Fill();
            info.show();
            m_infoShown = 1;
        }
    }
    // The class dialog opens only when no block was hit and the point lies on the drawn page. Any
    // earlier class dialog is deleted first.
    if (!m_infoShown && OnPage(p)) {
        // The page's class, shown while the button is held.
        delete m_classDlg.data();
        m_classDlg = new CDocumentClassDlg(this);
        m_classDlg->setWindowModality(Qt::NonModal);
        m_classDlg->SetDocumentClass(layout->GetDocumentClass());
        m_classDlg->show();
    }
}

void CLayoutView::OnLButtonUp()
{
    // Release closes whichever dialog the press opened. deleteLater defers the deletion until
    // control returns to the event loop.
    if (!m_infoShown) {
        if (m_classDlg) {
            m_classDlg->hide();
            m_classDlg->deleteLater();
            m_classDlg = nullptr;
        }
        return;
    }
    if (m_blockInfo) {
        m_blockInfo->hide();
        m_blockInfo->deleteLater();
        m_blockInfo = nullptr;
    }
    m_infoShown = 0;
    // Every block marked by the press is released, however many overlapped.
    ClearHighlights();
}

template <typename AreaList> void CLayoutView::AreaDoubleClick(const AreaList& areas, int kind, const QPoint& p)
{
    // The area's position, not only its number, is stored, so the first area of a pair can be
    // found again in the same list.
    for (int position = 0; position < static_cast<int>(areas.size()); ++position) {
        const auto& b = areas[position];
        if (!Hits(b->GetRect(), p)) continue;
        // Any double click on an area while an area is selected clears the selection, whichever
        // area it hits.
        if (m_selectedNumber != 0) {
            // A second double click while a selection is pending cancels it.
            SetSelectionActive(0);
            return;
        }
        // Outside group mode, the area hit becomes the selection and is marked.
        if (!m_groupMode) {
            m_selectedNumber = b->GetNumber();
            m_selectedName = b->GetName();
            m_selectedPosition = position;
            m_selectionMark = TestRect(b->GetRect());
            viewport()->update();
            return;
        }
        // In group mode, the area hit becomes the second of a pair with the area at
        // m_selectedPosition.
        m_groupMode = 0;
        // A position no longer in the list ends group mode with nothing done.
        if (m_selectedPosition < 0 || m_selectedPosition >= static_cast<int>(areas.size())) {
            SetSelectionActive(0);
            return;
        }
        const auto& a = areas[m_selectedPosition];
        const QString firstName = a->GetName();
        const QString secondName = b->GetName();
        // Picking the same area twice is ignored.
        const bool same = a->GetNumber() == b->GetNumber();
        // Grouping needs two different areas with the same parent number, and the layout's
        // CanGroup must return 1.
        const bool groupable = !same && a->GetParentNumber() == b->GetParentNumber() &&
                               Document().Layout()->CanGroup(kind, a->GetRect(), b->GetRect()) == 1;
        // The selection is cleared before the correction is added, so no mark refers to the areas
        // the correction replaces.
        SetSelectionActive(0);
        if (same) return;
        if (groupable) {
            // Applying the group replaces the areas: none of them is used after this.
            m_doc.AddCorrection(GroupCorrectionText(kind, firstName, secondName));
        } else {
            ShowMessage(kind == kRegionColumns ? QStringLiteral("Can't group columns")
                                               : QStringLiteral("Can't group sections"));
        }
        return;
    }
}

void CLayoutView::OnLButtonDblClk(const QPoint& p)
{
    CLayout* layout = Document().Layout();
    if (!layout) return;
    const ViewMode mode = m_doc.GetViewMode();
    if (mode == ViewMode::CorrectGlobalAnalysis) {
        if (m_areaDisplay == kAreasColumns)
            AreaDoubleClick(layout->GetColumns(), kRegionColumns, p);
        else if (m_areaDisplay == kAreasSections)
            AreaDoubleClick(layout->GetSections(), kRegionSections, p);
        return;
    }
    bool hit = false;
    if (mode != ViewMode::ImageInLayoutView && m_level >= 0 && m_level < kLevelCount) {
        // Every block under the point gets its dialog in turn.
        for (int i = 0; i < layout->GetBlockCount(m_level); ++i) {
            const CBlock* block = layout->GetBlock(m_level, i);
            if (!block || !PassesFilter(*block) || !Hits(block->GetRect(), p)) continue;
            // hit is set only when Highlight accepts the rectangle. That decides whether a double
            // click also changes the class.
            if (Highlight(TestRect(block->GetRect()), true)) hit = true;
            UnderstandBlock(i);
            // The highlight lasts only while that block's dialog is open.
            ClearHighlights();
            // The dialog may have changed the document: look the layout up again.
            layout = Document().Layout();
            if (!layout) return;
        }
    }
    // The class dialog opens only for page 1, only when no block took the double click, and only
    // when the point is on the page.
    if (!hit && layout->GetPageNumber() == 1 && OnPage(p)) ChangeDocumentClass();
}

void CLayoutView::UnderstandBlock(int index)
{
    CLayout* layout = Document().Layout();
    CBlock* block = layout ? layout->GetBlock(m_level, index) : nullptr;
    if (!block) return;
    // The level and index are kept, so the block can be looked up again after the modal dialog.
    const int level = m_level;
    CBlockUnderstandingDlg::Block shown;
    shown.user = layout->GetUserName();
    const int type = block->GetType();
    // The dialog's type names are numbered from 1, so type 1 takes TypeNames()[0]. A type outside
    // that list falls back to TypeName.
    shown.typeName = type >= 1 && type <= CBlockUnderstandingDlg::TypeNames().size()
                         ? CBlockUnderstandingDlg::TypeNames()[type - 1]
                         : TypeName(type);
    shown.left = block->GetLeft() * 4;
    shown.top = block->GetTop() * 4;
    shown.right = block->GetRight() * 4;
    shown.bottom = block->GetBottom() * 4;
    shown.ocrText = block->GetText();
    shown.recognitionAllowed = Document().IsImageLoaded() && m_doc.IsBlockOcrAvailable();
    if (level == ::kLevelFrame2) {
        shown.frame2 = true;
        shown.documentClass = ClassLabelName::FromStoreIfAny(layout->GetDocumentClass());
        shown.labels = ClassLabelName::FromStore(block->GetLabelList());
    }
    CBlockUnderstandingDlg dialog(shown, this);
    const int end = dialog.exec();
    // Only Accepted and kRecognize apply the edits. kRecognize also runs OCR on the block
    // afterwards.
    if (end != QDialog::Accepted && end != CBlockUnderstandingDlg::kRecognize) return;
    // The layout may not have changed under a modal dialog, but the block is looked up again.
    layout = Document().Layout();
    block = layout ? layout->GetBlock(level, index) : nullptr;
    if (!block) return;
    if (dialog.GetTypeChanged()) {
        // The dialog's index counts from 0 and block types count from 1, so index 0 becomes type
        // 1.
        block->SetType(dialog.GetTypeIndex() + 1);
        m_doc.SetLayoutModified(true);
    }
    const QStringList labels = ClassLabelName::StoredOf(dialog.GetLabels());
    // Labels are written only at the Frame2 level, and only when they differ from the block's
    // current ones.
    if (level == ::kLevelFrame2 && LabelsDiffer(block->GetLabelList(), labels)) {
        block->SetLabels(labels);
        m_doc.SetLayoutModified(true);
    }
    if (dialog.GetTextChanged()) {
        block->SetText(dialog.GetOcrText());
        m_doc.SetLayoutModified(true);
    }
    viewport()->update();
    // OCR runs only after the edits are stored and a repaint is requested.
    if (end == CBlockUnderstandingDlg::kRecognize) m_doc.OcrBlock(level, index);
}

void CLayoutView::ChangeDocumentClass()
{
    CLayout* layout = Document().Layout();
    CClassificationResultDlg dialog(layout->GetUserName(), this);
    const std::optional<ClassLabelName> before = ClassLabelName::FromStoreIfAny(layout->GetDocumentClass());
    dialog.SetDocumentClass(before);
    if (dialog.exec() != QDialog::Accepted) return;
    layout = Document().Layout();
    if (!layout) return;
    const std::optional<ClassLabelName> chosen = dialog.GetDocumentClass();
    // The class is written back even when unchanged. Only a real change marks the layout modified
    // and resets the labels.
    layout->SetDocumentClass(ClassLabelName::StoredIfAny(chosen));
    if (chosen == before) return;
    m_doc.SetLayoutModified(true);
    // The labels belonged to the old class.
    for (int i = 0; i < layout->GetBlockCount(::kLevelFrame2); ++i)
        if (CBlock* block = layout->GetBlock(::kLevelFrame2, i)) block->SetLabels({kUndefinedLabel});
    viewport()->update();
}

// ---- Selection for the correction dialog ------------------------------------------------

void CLayoutView::SetSelectionActive(int active)
{
    // A request to activate does nothing; only clearing is acted on.
    if (active) return;  // only a double click selects
    m_selectedNumber = 0;
    // In group mode the mark stays, showing the first area of the pair that is being formed.
    if (!m_groupMode) m_selectionMark = Rect();
    viewport()->update();
}

int CLayoutView::GetGroupFirstNumber() const
{
    const CLayout* layout = Document().Layout();
    if (!layout) return 0;
    // Gives the number of the area at the stored position in whichever kind of area is shown. It
    // returns 0 when no kind is shown or the position is out of range.
    auto numberAt = [this](const auto& areas) {
        return m_selectedPosition >= 0 && m_selectedPosition < static_cast<int>(areas.size())
                   ? areas[m_selectedPosition]->GetNumber()
                   : 0;
    };
    if (m_areaDisplay == kAreasColumns) return numberAt(layout->GetColumns());
    if (m_areaDisplay == kAreasSections) return numberAt(layout->GetSections());
    return 0;
}

void CLayoutView::Repaint()
{
    viewport()->update();
}
