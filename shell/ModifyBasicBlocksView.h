// The basic-block editing view (ViewMode::EditBasicBlocks): the basic blocks of a new segmentation over
// the page, a double click deletes a block and whitens its pixels in the page image; the
// modeless "Modify Basic Blocks" dialog continues the analysis or restores the blocks.
#pragma once

#include "shell/PageViewDocument.h"
#include "shell/TiffView.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>

class CModifyBasicBlocksView;

// The instructions, Continue and Cancel. It never closes itself: the view
// destroys its window when an answer comes, so a second answer cannot arrive.
class CModifyBasicBlocksDlg : public QDialog {
    Q_OBJECT
public:
    explicit CModifyBasicBlocksDlg(CModifyBasicBlocksView& view);
    void accept() override;
    void reject() override;

private:
    CModifyBasicBlocksView& m_view;
};

class CModifyBasicBlocksView : public CTiffView {
    Q_OBJECT
public:
    static constexpr int kContinue = 140;
    static constexpr int kCancel = 141;
    static constexpr int kViewImage = 139;
    static constexpr int kViewBasicBlocks = 138;
    static constexpr int kViewBackground = 137;
    static constexpr int kBbZoomIn = 134;
    static constexpr int kBbZoomOut = 136;

    // Displays.
    static constexpr int kImageOnly = 0;
    static constexpr int kBlocksOnWhite = 1;
    static constexpr int kBlocksOverImage = 2;

    // `editing` takes the page's changes and the end of the editing.
    CModifyBasicBlocksView(IPageViewDocument& document, IBlockEditing& editing, QWidget* parent = nullptr);
    ~CModifyBasicBlocksView() override;

    void OnInitialUpdate() override;
    void RestoreZoomAndScroll(const QSize& zoomedSize, int level, int x, int y) override;

    bool ViewCommandState(int id, bool& enabled) const override;
    bool RunViewCommand(int id) override;
    int PopupSubMenu() const override { return kModifyBasicBlocksPopup; }
    // "Modify_BB_PopUp": Continue, Cancel, the three displays and the zoom.
    QMenu* CreatePopupMenu(QWidget* parent) override;

    int GetDisplay() const { return m_display; }
    void SetDisplay(int display);
    // The instruction dialog while it is on screen, else nullptr.
    CModifyBasicBlocksDlg* GetDialog() const { return m_dialog; }

    // Deletes the first basic block (in index order) under the view point and whitens its
    // pixels; false when no block lies there.
    bool DeleteBlockAt(const QPoint& viewPoint);

    // The answers of the dialog and of the popup: the dialog goes, then the document
    // continues the analysis or restores the blocks (and replaces this view).
    void OnContinue();
    void OnCancelModify();

protected:
    // The instruction dialog belongs to the view's window once the view has one, so it stays
    // above the main window and never falls behind it.
    bool event(QEvent* event) override;
    void OnDraw(QPainter& painter) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void CloseDialog();

    IBlockEditing& m_editing;
    int m_display = kBlocksOverImage;
    QPointer<CModifyBasicBlocksDlg> m_dialog;
};

// Sets to white (1) the pixels of rows top .. bottom - 1 and columns left .. right, both
// included, of a one-bit bitmap (MSB first); the rectangle is clipped to the bitmap.
void WhitenPageRect(std::uint8_t* bits, int bytesPerRow, int rows, int left, int top, int right, int bottom);
