/*
 * Drives the basic-block editing view over a fake page document. A double click deletes the block
 * under it and whitens that block's page pixels. The two display commands switch between outlines
 * on white and outlines over the page image. The view's dialog hands its OK or Cancel back to the
 * document once and then goes. WhitenPageRect is checked on its own on a small one-bit bitmap,
 * including clipping at its edges.
 */
#include "shell/ModifyBasicBlocksView.h"
#include "FakePageDocument.h"
#include "ViewEvents.h"
#include "platform/dialogs/OkCancel.h"
#include "shell/ViewMapping.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// 800 x 1000 view (zoomed 707 x 1000) over a 2304 x 3400 page.
struct ModifyFixture : ::testing::Test {
    FakePageDocument doc;
    std::unique_ptr<CModifyBasicBlocksView> view;
    ModifyFixture()
    {
        // Layout point (170, 130), used by the double-click test, lies inside both block 0 and
        // block 1.
        doc.AddBlock(100, 100, 200, 150);  // block 0
        doc.AddBlock(150, 120, 300, 200);  // block 1 overlaps block 0
        // Ink is in page pixels and covers block 0's page rectangle (400..800 by 400..600), so
        // whitening that rectangle is visible.
        doc.Ink(300, 300, 1200, 800);
        view = std::make_unique<CModifyBasicBlocksView>(doc, doc);
        // With the scroll bars off the viewport stays 800 x 1000, so the points AtLayout gives
        // land on the drawn zoomed image.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(800, 1000);
        view->show();
        view->RestoreZoomAndScroll(QSize(707, 1000), 1, 0, 0);
    }
    QPoint AtLayout(int x, int y) const
    {
        // Layout coordinates are a quarter of the page's: x 170 becomes page x 680, which
        // ScaleXToZoom then maps onto the 707-wide zoomed image.
        return QPoint(ScaleXToZoom(x * 4, QSize(707, 1000)), ScaleYToZoom(y * 4, QSize(707, 1000)));
    }
};

}  // namespace

TEST_F(ModifyFixture, DoubleClickDeletesTheLowerIndexBlockFirstAndWhitensIt)
{
    EXPECT_EQ(view->GetDisplay(), CModifyBasicBlocksView::kBlocksOverImage);
    // The point hits both blocks; the lower index is deleted, and the surviving block is
    // renumbered 0.
    ViewEvents::DoubleClick(view->viewport(), AtLayout(170, 130));
    ASSERT_EQ(doc.blocks->GetCount(), 1);
    EXPECT_EQ(doc.blocks->GetAt(0)->GetRect(), Rect(150, 120, 300, 200));
    EXPECT_EQ(doc.blocks->GetAt(0)->GetNumber(), 0);
    EXPECT_TRUE(doc.modified);
    // Rows 400 .. 599 and columns 400 .. 800 (the right column included) are white now.
    EXPECT_FALSE(doc.IsBlack(400, 400));
    EXPECT_FALSE(doc.IsBlack(800, 599));
    EXPECT_TRUE(doc.IsBlack(801, 599));
    EXPECT_TRUE(doc.IsBlack(700, 600));  // the bottom row is not whitened
    // Column 399 lies just left of block 0's page rectangle and keeps its ink.
    EXPECT_TRUE(doc.IsBlack(399, 500));

    ViewEvents::DoubleClick(view->viewport(), AtLayout(170, 130));
    EXPECT_EQ(doc.blocks->GetCount(), 0);
}

TEST_F(ModifyFixture, DoubleClickOutsideEveryBlockChangesNothing)
{
    ViewEvents::DoubleClick(view->viewport(), AtLayout(500, 500));
    EXPECT_EQ(doc.blocks->GetCount(), 2);
    EXPECT_FALSE(doc.modified);
}

TEST_F(ModifyFixture, DisplaysDrawBlocksOnWhiteOrOverThePage)
{
    const QPoint ink = AtLayout(120, 110);  // inside the page's ink, away from the outlines
    view->RunViewCommand(CModifyBasicBlocksView::kViewBasicBlocks);
    QImage shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(ink), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(AtLayout(100, 140)), qRgb(0, 0, 0));  // block 0's left outline
    bool enabled = true;
    // The display already shown reports its own command as disabled.
    view->ViewCommandState(CModifyBasicBlocksView::kViewBasicBlocks, enabled);
    EXPECT_FALSE(enabled);

    view->RunViewCommand(CModifyBasicBlocksView::kViewImage);
    shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(ink), qRgb(0, 0, 0));
}

TEST_F(ModifyFixture, DialogAnswersOnceAndHandsBackToTheDocument)
{
    CModifyBasicBlocksDlg* dialog = view->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Modify Basic Blocks");
    dialog->findChild<QPushButton*>(kOkButtonId)->click();
    // Lets the work queued by the click run before the document's counters are checked.
    QApplication::processEvents();
    EXPECT_EQ(doc.continued, 1);
    EXPECT_EQ(view->GetDialog(), nullptr);

    // A fresh view gets a dialog of its own, so Cancel can be checked apart from OK.
    auto other = std::make_unique<CModifyBasicBlocksView>(doc, doc);
    other->GetDialog()->findChild<QPushButton*>(kCancelButtonId)->click();
    QApplication::processEvents();
    EXPECT_EQ(doc.restored, 1);
}

TEST(WhitenPageRect, ClipsToTheBitmap)
{
    std::vector<std::uint8_t> bits(8 * 4, 0);  // 64 x 4, all black
    // The rectangle is clipped to 64 x 4. Columns 60..63 of rows 2 and 3 turn white, which is the
    // low four bits of byte 7, since the leftmost pixel is the most significant bit.
    WhitenPageRect(bits.data(), 8, 4, 60, 2, 70, 9);
    EXPECT_EQ(bits[8 * 1 + 7], 0x00);
    EXPECT_EQ(bits[8 * 2 + 7], 0x0F);
    EXPECT_EQ(bits[8 * 3 + 7], 0x0F);
    EXPECT_EQ(bits[8 * 3 + 6], 0x00);
    // Only row 0 changes, since the bottom edge is excluded. Columns 3..17 change, the right edge
    // included: byte 0 becomes 0x1F, byte 1 0xFF, and byte 2 0xC0 for columns 16 and 17.
    WhitenPageRect(bits.data(), 8, 4, 3, 0, 17, 1);
    EXPECT_EQ(bits[0], 0x1F);
    EXPECT_EQ(bits[1], 0xFF);
    EXPECT_EQ(bits[2], 0xC0);
}
