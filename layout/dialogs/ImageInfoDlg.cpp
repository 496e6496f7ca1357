/*
 * Shows a page image's header in a modal dialog. ShowImageInfo copies header fields into a Values
 * record and turns the two resolutions into text. The constructor lays these out as caption and
 * value rows in a grid above a single OK button. Each value label is named by its id so tests and
 * scripts can find it.
 */
#include "layout/dialogs/ImageInfoDlg.h"

#include "layout/image/PageImage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImageInfoDlg::CImageInfoDlg(const Values& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Image Information"));
    // The grid has no parent until it is added to the dialog's vertical layout at the end.
    auto* grid = new QGridLayout;
    AddRow(grid, 0, QStringLiteral(" Width :"), kIdWidth, QString::number(values.width));
    AddRow(grid, 1, QStringLiteral("Length :"), kIdLength, QString::number(values.length));
    AddRow(grid, 2, QStringLiteral(" Bit per Sample :"), kIdBitsPerSample, QString::number(values.bitsPerSample));
    AddRow(grid, 3, QStringLiteral("Compression :"), kIdCompression, QString::number(values.compression));
    AddRow(grid, 4, QStringLiteral("Photometry :"), kIdPhotometry, QString::number(values.photometry));
    AddRow(grid, 5, QStringLiteral("Strip Offset :"), kIdStripOffset, QString::number(values.stripOffset));
    AddRow(grid, 6, QStringLiteral("Samples per Pixel :"), kIdSamplesPerPixel,
           QString::number(values.samplesPerPixel));
    AddRow(grid, 7, QStringLiteral("X Resolution :"), kIdXResolution, values.xResolution);
    AddRow(grid, 8, QStringLiteral("Y Resolution :"), kIdYResolution, values.yResolution);

    // The only button is OK, which closes the dialog through accept.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CImageInfoDlg::AddRow(QGridLayout* grid, int row, const QString& label, int id, const QString& value)
{
    // The caption goes in column 0 and the named value in column 1.
    grid->addWidget(new QLabel(label, this), row, 0);
    auto* text = new QLabel(value, this);
    text->setObjectName(QString::number(id));
    grid->addWidget(text, row, 1);
}

namespace {
QString ResolutionText(const std::uint32_t (&resolution)[2])
{
    // Each resolution is a numerator and denominator pair, shown as a fraction in parentheses. For
    // example, {300, 1} gives "(300/1)". Each part is converted to a signed 32-bit value, so one
    // above 2147483647 shows as negative.
    return QStringLiteral("(%1/%2)").arg(std::int32_t(resolution[0])).arg(std::int32_t(resolution[1]));
}
}  // namespace

void ShowImageInfo(const CPageImage& image)
{
    const PageImageHeader& header = image.GetHeader();
    CImageInfoDlg::Values values;
    values.width = header.width;
    values.length = header.length;
    // Bits per sample and samples per pixel are always shown as 1, not read from the header.
    values.bitsPerSample = 1;
    // Shown as one more than the stored value, for example 3 becomes 4, truncated to 16 bits.
    values.compression = std::int16_t(header.compression + 1);
    values.photometry = header.photometric;
    values.stripOffset = header.stripOffset;
    values.samplesPerPixel = 1;
    values.xResolution = ResolutionText(header.xResolution);
    values.yResolution = ResolutionText(header.yResolution);
    // The active window, possibly none, becomes the parent; exec blocks until OK or close.
    CImageInfoDlg dialog(values, QApplication::activeWindow());
    dialog.exec();
}
