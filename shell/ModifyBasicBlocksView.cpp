/*
 * Edits a new segmentation's basic blocks over the page image. The view draws the blocks in one of
 * three displays, and the popup menu's commands and the modeless dialog's buttons drive it. A left
 * double click deletes the first block under the pointer and whitens that block's area of the page
 * bits through WhitenPageRect. Continue or Cancel closes the dialog first and then hands the end
 * of the editing to IBlockEditing. The dialog's answers and the popup's actions are queued, so the
 * handler that sent them has returned before the view can be replaced.
 */
#include "shell/ModifyBasicBlocksView.h"

#include "layout/model/Block.h"
#include "layout/model/LevelLay.h"
#include "platform/dialogs/OkCancel.h"
#include "shell/PageViewDocument.h"
#include "shell/ViewMapping.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

CModifyBasicBlocksDlg::CModifyBasicBlocksDlg(CModifyBasicBlocksView& view) : QDialog(nullptr), m_view(view)
{
    setObjectName(QStringLiteral("156"));
    setWindowTitle(QStringLiteral("Modify Basic Blocks"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Modeless, with no parent at first: the view's event() adopts it into the view's window once
    // the view is placed in one.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Double click on the block to be suppressed.\n\nClick on \"Continue\" to "
                                           "analyze layout.\n\"Cancel\" to restore the original blocks."),
                            this);
    row->addWidget(text);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QLatin1String(kOkButtonId));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QLatin1String(kCancelButtonId));
    connect(buttons, &QDialogButtonBox::accepted, this, &CModifyBasicBlocksDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CModifyBasicBlocksDlg::reject);
    layout->addWidget(buttons);
}

// The answer is posted, so the document replaces the view after this handler returned.
void CModifyBasicBlocksDlg::accept()
{
    // Overrides QDialog::accept without calling it, so the dialog stays up until the view's
    // CloseDialog removes it. Disabling it stops a second answer while the first is queued.
    // Because the timer's context is the view, the call is dropped if the view is gone before it
    // fires.
    setEnabled(false);
    QTimer::singleShot(0, &m_view, &CModifyBasicBlocksView::OnContinue);
}

void CModifyBasicBlocksDlg::reject()
{
    setEnabled(false);
    QTimer::singleShot(0, &m_view, &CModifyBasicBlocksView::OnCancelModify);
}

CModifyBasicBlocksView::CModifyBasicBlocksView(IPageViewDocument& document, IBlockEditing& editing, QWidget* parent)
    : CTiffView(document, parent),
      m_editing(editing),
      m_dialog(new CModifyBasicBlocksDlg(*this))
{
    setObjectName(QStringLiteral("CModifyBasicBlocksView"));
    m_dialog->show();
}

CModifyBasicBlocksView::~CModifyBasicBlocksView()
{
    CloseDialog();
}

void CModifyBasicBlocksView::CloseDialog()
{
    if (m_dialog) {
        m_dialog->hide();
        // deleteLater defers destruction to the event loop. Clearing the pointer makes later calls
        // do nothing, as does the QPointer if the dialog was deleted elsewhere.
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

bool CModifyBasicBlocksView::event(QEvent* event)
{
    const bool handled = CTiffView::event(event);
    // Runs after the base class has handled the event, and only when the dialog's parent differs
    // from the view's current top-level window.
    if (event->type() == QEvent::ParentChange && m_dialog && m_dialog->parentWidget() != window()) {
        const bool shown = m_dialog->isVisible();
        const QPoint at = m_dialog->pos();
        // A view that is its own window gets a parentless dialog. The current flags are passed
        // back because setParent would otherwise reset them and drop the Tool flags. setParent
        // also hides the widget, which is why the position and visibility are saved and restored
        // around it.
        m_dialog->setParent(window() != this ? window() : nullptr, m_dialog->windowFlags());
        m_dialog->move(at);
        if (shown) m_dialog->show();
    }
    return handled;
}

void CModifyBasicBlocksView::OnInitialUpdate()
{
    m_display = kBlocksOverImage;
}

void CModifyBasicBlocksView::RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y)
{
    CTiffView::RestoreZoomAndScroll(zoomedSize, level, x, y);
    // A restored zoom and scroll also returns the display to blocks over the image.
    OnInitialUpdate();
}

void CModifyBasicBlocksView::SetDisplay(int display)
{
    m_display = display;
    viewport()->update();
}

bool CModifyBasicBlocksView::ViewCommandState(int id, bool& enabled) const
{
    switch (id) {
    case kContinue:
    case kCancel: enabled = true; return true;
    // Each display command is disabled while its display is current, so the menu only offers the
    // two other displays.
    case kViewImage: enabled = m_display != kImageOnly; return true;
    case kViewBasicBlocks: enabled = m_display != kBlocksOnWhite; return true;
    case kViewBackground: enabled = m_display != kBlocksOverImage; return true;
    // Zoom In works up to kLargestZoomLevel. Zoom Out stays enabled while the level is -1 or
    // higher.
    case kBbZoomIn: enabled = Document().IsImageLoaded() && GetZoomLevel() < kLargestZoomLevel; return true;
    case kBbZoomOut: enabled = Document().IsImageLoaded() && GetZoomLevel() >= -1; return true;
    default: return CTiffView::ViewCommandState(id, enabled);
    }
}

bool CModifyBasicBlocksView::RunViewCommand(int id)
{
    switch (id) {
    case kContinue: OnContinue(); return true;
    case kCancel: OnCancelModify(); return true;
    case kViewImage: SetDisplay(kImageOnly); return true;
    case kViewBasicBlocks: SetDisplay(kBlocksOnWhite); return true;
    case kViewBackground: SetDisplay(kBlocksOverImage); return true;
    case kBbZoomIn: OnZoomIn(); return true;
    case kBbZoomOut: OnZoomOut(); return true;
    default: return CTiffView::RunViewCommand(id);
    }
}

QMenu* CModifyBasicBlocksView::CreatePopupMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Modify_BB_PopUp"), parent);
    menu->setObjectName(QStringLiteral("Modify_BB_PopUp"));
    auto add = [this](QMenu* into, const QString& text, int id) {
        QAction* action = into->addAction(text);
        action->setObjectName(QString::number(id));
        bool enabled = false;
        // Enabled states are read once, when the menu is built, and are not refreshed while it is
        // open.
        ViewCommandState(id, enabled);
        action->setEnabled(enabled);
        // Queued: Continue and Cancel replace this view.
        connect(
            action, &QAction::triggered, this, [this, id] { RunViewCommand(id); }, Qt::QueuedConnection);
    };
    add(menu, QStringLiteral("Continue"), kContinue);
    add(menu, QStringLiteral("Cancel"), kCancel);
    QMenu* view = menu->addMenu(QStringLiteral("View"));
    add(view, QStringLiteral("Image"), kViewImage);
    add(view, QStringLiteral("Basic Blocks"), kViewBasicBlocks);
    add(view, QStringLiteral("Background"), kViewBackground);
    QMenu* zoom = menu->addMenu(QStringLiteral("Zoom"));
    add(zoom, QStringLiteral("In"), kBbZoomIn);
    add(zoom, QStringLiteral("Out"), kBbZoomOut);
    return menu;
}

void CModifyBasicBlocksView::OnContinue()
{
    CloseDialog();
    m_editing.ContinueLayoutAnalysis();
}

void CModifyBasicBlocksView::OnCancelModify()
{
    CloseDialog();
    m_editing.RestoreBasicBlocks();
}

void CModifyBasicBlocksView::OnDraw(QPainter& painter)
{
    IPageViewDocument& doc = Document();
    if (!doc.IsImageLoaded()) {
        // With no image, the scroll area collapses to nothing and nothing is drawn.
        SetScrollSizes(QSize(0, 0));
        return;
    }
    const QSize zoomed = GetZoomedSize();
    if (m_display == kBlocksOnWhite)
        painter.fillRect(QRect(QPoint(0, 0), zoomed.expandedTo(GetScaledPageSize())), Qt::white);
    else
        DrawPage(painter);
    if (m_display == kImageOnly) return;
    const CLevelLay* blocks = doc.BasicBlocks();
    if (!blocks) return;
    // Width 0 is Qt's cosmetic pen, one device pixel wide at every zoom.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const CBlock* block = blocks->GetAt(i);
        if (!block) continue;
        const Rect r = ScaleLayoutRectToZoom(block->GetRect(), zoomed);
        const QPoint corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        // Each block is drawn as the outline of the four corners of its rectangle scaled to the
        // current zoom.
        painter.drawPolygon(corners, 4);
    }
}

bool CModifyBasicBlocksView::DeleteBlockAt(const QPoint& p)
{
    IPageViewDocument& doc = Document();
    CLevelLay* blocks = doc.BasicBlocks();
    if (!blocks) return false;
    const QSize zoomed = GetZoomedSize();
    for (int i = 0; i < blocks->GetCount(); ++i) {
        const CBlock* block = blocks->GetAt(i);
        if (!block) continue;
        const Rect r = ScaleLayoutRectToZoom(block->GetRect(), zoomed);
        // Flat blocks (zoomed height 0 or 1) are picked on their edge rows.
        const Rect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        // Example: a zoomed rect with top 10 and bottom 11 gives inner.top 11 and inner.bottom 10,
        // so a click on row 10 or 11 between left and right picks it.
        const bool onFlatEdge = (p.y() == inner.top || p.y() == inner.bottom) && p.x() >= r.left && p.x() <= r.right;
        if (!r.PtInRect(p.x(), p.y()) && !onFlatEdge) continue;
        const Rect layoutRect = block->GetRect();
        // The count is read before the removal and set one lower after it. The function returns
        // straight after, so the shifted indices never reach the loop.
        const int count = blocks->GetCount();
        blocks->RemoveBlock(i);
        blocks->SetCount(count - 1);
        // Each edge of the block's layout rectangle is multiplied by 4 before whitening. Nothing
        // is whitened when the document gives no image bits, but the block is still removed.
        if (std::uint8_t* bits = doc.ImageBits())
            WhitenPageRect(bits, doc.ImageBytesPerRow(), doc.PageHeight(), layoutRect.left * 4, layoutRect.top * 4,
                           layoutRect.right * 4, layoutRect.bottom * 4);
        // The cached page drawing would still show the old pixels, so it is dropped before the
        // repaint.
        InvalidatePageCache();
        m_editing.PageEdited();
        viewport()->update();
        return true;
    }
    return false;
}

void CModifyBasicBlocksView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // The widget position is turned into a view point first, the coordinates DeleteBlockAt scales
    // blocks into.
    DeleteBlockAt(ToViewPoint(event->position().toPoint()));
}

void WhitenPageRect(std::uint8_t* bits, int bytesPerRow, int rows, int left, int top, int right, int bottom)
{
    if (!bits || bytesPerRow <= 0) return;
    const int width = bytesPerRow * 8;
    left = std::max(left, 0);
    // Columns are clipped to the row's bit width (bytesPerRow * 8) and included at both ends. Rows
    // end at bottom exclusive, so bottom is clipped to rows and not to rows - 1.
    right = std::min(right, width - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, rows);
    // The check also covers a left edge past the bitmap, because right was already clipped below
    // it.
    if (left > right) return;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * bytesPerRow;
        const int firstByte = left / 8, lastByte = right / 8;
        // Example: left 3, right 10. firstByte is 0 with headMask 0xFF >> 3 = 0x1F (columns 3..7).
        // lastByte is 1 with tailMask 0xFF << 5, cut to 0xE0 (columns 8..10).
        const std::uint8_t headMask = static_cast<std::uint8_t>(0xFFu >> (left % 8));
        const std::uint8_t tailMask = static_cast<std::uint8_t>(0xFFu << (7 - right % 8));
        if (firstByte == lastByte) {
            // When both ends fall in one byte, only the bits that both masks share are set.
            row[firstByte] |= headMask & tailMask;
            continue;
        }
        row[firstByte] |= headMask;
        // Whole bytes strictly between the first and last byte become 0xFF. The range is empty
        // when those bytes are adjacent.
        std::fill(row + firstByte + 1, row + lastByte, std::uint8_t{0xFF});
        row[lastByte] |= tailMask;
    }
}
