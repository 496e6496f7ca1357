// Narrow dialogs are widened as they show so that their captions are not cut in the title bar.
#include "platform/dialogs/CaptionWidth.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Shows a dialog with one short label and the caption given at (400, 300), with or without the filter.
void Show(QDialog& dialog, const QString& caption, bool filtered = true)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("OK?"), &dialog));
    dialog.setWindowTitle(caption);
    dialog.move(400, 300);
    CaptionWidthFilter filter;
    if (filtered) qApp->installEventFilter(&filter);
    dialog.show();
    qApp->removeEventFilter(&filter);
}

TEST(CaptionWidthTest, NarrowDialogsAreWidenedToTheirCaptionAroundTheirCentre)
{
    const QString caption = QStringLiteral("Veltra++ Select Process Type");
    QDialog plain, widened;
    Show(plain, caption, false);
    Show(widened, caption);
    ASSERT_LT(plain.width(), CaptionWidth(plain, caption)) << "the dialog is narrow without the filter";
    EXPECT_GE(widened.width(), CaptionWidth(widened, caption));
    EXPECT_NEAR(widened.x() + widened.width() / 2, plain.x() + plain.width() / 2, 1);
    // A longer caption needs more room.
    EXPECT_GT(CaptionWidth(plain, caption + caption), CaptionWidth(plain, caption));
}

TEST(CaptionWidthTest, WideAndFixedDialogsKeepTheirWidth)
{
    QDialog wide;
    wide.resize(900, 200);
    Show(wide, QStringLiteral("Veltra++"));
    EXPECT_EQ(wide.width(), 900);

    QDialog fixed;
    fixed.setFixedSize(120, 80);
    Show(fixed, QStringLiteral("Veltra++ Select Background Knowledge File"));
    EXPECT_EQ(fixed.width(), 120);
}

}  // namespace
