/*
 * Checks that the layout information dialog shows a layout's image width and length, resolution,
 * level count and block counts per level. The test fills a CLayout, runs ShowLayoutInfo, reads the
 * labels by their numeric ids from inside its modal loop, then compares the texts read.
 */
#include "layout/dialogs/LayoutInfoDlg.h"
#include "layout/model/Layout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(LayoutInfoDlg, ShowsTheLayoutsFigures)
{
    CLayout layout;
    layout.SetImageWidth(2480);
    layout.SetImageLength(3508);
    layout.SetResolution(300);
    for (int i = 0; i < 3; ++i) layout.SetBlock(0, i, std::make_unique<CBlock>(i, i, 0, i + 1, 1, 1));
    layout.SetBlockCount(0, 3);
    layout.SetBlock(4, 0, std::make_unique<CBlock>(0, 0, 0, 3, 1, 1));
    layout.SetBlockCount(4, 1);

    QStringList shown;
    QString caption;
    // ShowLayoutInfo blocks in a modal loop, so the reading runs from a zero-delay timer that
    // fires inside it. Clicking IDOK ends that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CLayoutInfoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        for (int id : {CLayoutInfoDlg::kIdImageWidth, CLayoutInfoDlg::kIdImageLength, CLayoutInfoDlg::kIdResolution,
                       CLayoutInfoDlg::kIdLevels})
            shown << dialog->findChild<QLabel*>(QString::number(id))->text();
        for (int id : CLayoutInfoDlg::kIdBlockCounts) shown << dialog->findChild<QLabel*>(QString::number(id))->text();
        dialog->findChild<QPushButton*>("IDOK")->click();
    });
    ShowLayoutInfo(layout);
    EXPECT_EQ(caption, QStringLiteral("Layout Information"));
    // The last five texts follow kIdBlockCounts in order: 3 blocks on level 0, none on levels 1 to
    // 3, and 1 on level 4.
    EXPECT_EQ(shown, (QStringList{"2480", "3508", "300", "5", "3", "0", "0", "0", "1"}));
}
