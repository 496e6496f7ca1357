/*
 * Checks that the image information dialog shows a TIFF file's header values. The test writes a
 * 200 dpi TIFF page to a temporary directory and loads it into CPageImage. ShowImageInfo runs the
 * dialog modally and blocks, so a zero-delay timer reads the dialog from inside its event loop and
 * then closes it with OK.
 */
#include "layout/dialogs/ImageInfoDlg.h"

#include "layout/image/PageImage.h"
#include "platform/PromptService.h"
#include "tests/platform/ImageFixtures.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString Text(const QWidget& dialog, int id)
{
    const auto* label = dialog.findChild<QLabel*>(QString::number(id));
    // A missing label yields a marker string, so the comparison reports a readable mismatch
    // instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

TEST(ImageInfoDlg, ShowsTheHeaderOfA200DpiFax)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fax.tif");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ImageFixtures::WithQt(ImageFixtures::WithDpi(ImageFixtures::TestPage(2481, 40), 200), "tiff"));
    file.close();
    CPageImage page;
    {
        const Status loaded = page.Load(path);
        // If loading fails, the status text is printed with the failure.
        ASSERT_TRUE(loaded.ok()) << loaded.text().toStdString();
    }

    // Read the dialog while it runs modally, then close it with its OK button.
    QStringList shown;
    QStringList labels;
    QString caption;
    // The timer fires only after ShowImageInfo has entered the dialog's modal loop, so at that
    // point activeModalWidget returns the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImageInfoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        for (int id : {CImageInfoDlg::kIdWidth, CImageInfoDlg::kIdLength, CImageInfoDlg::kIdBitsPerSample,
                       CImageInfoDlg::kIdCompression, CImageInfoDlg::kIdPhotometry, CImageInfoDlg::kIdStripOffset,
                       CImageInfoDlg::kIdSamplesPerPixel, CImageInfoDlg::kIdXResolution, CImageInfoDlg::kIdYResolution})
            shown << Text(*dialog, id);
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->objectName().isEmpty()) labels << label->text();
        dialog->findChild<QPushButton*>("IDOK")->click();
    });
    ShowImageInfo(page);

    EXPECT_EQ(caption, "Image Information");
    // The values are compared as the exact strings shown, including the resolution written as a
    // fraction.
    EXPECT_EQ(shown, (QStringList{"2496", "40", "1", "1", "0", "0", "1", "(200/1)", "(200/1)"}));
    EXPECT_EQ(labels, (QStringList{" Width :", "Length :", " Bit per Sample :", "Compression :", "Photometry :",
                                   "Strip Offset :", "Samples per Pixel :", "X Resolution :", "Y Resolution :"}));
}
