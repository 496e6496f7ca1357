#include "layout/dialogs/ImageInfoDlg.h"

#include "layout/PageImage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImageInfoDlg::CImageInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("143"));
    setWindowTitle(QStringLiteral("Image Information"));
    auto* grid = new QGridLayout;
    width_ = AddRow(grid, 0, QStringLiteral(" Width :"), 1013);
    length_ = AddRow(grid, 1, QStringLiteral("Length :"), 1014);
    bitsPerSample_ = AddRow(grid, 2, QStringLiteral(" Bit per Sample :"), 1015);
    compression_ = AddRow(grid, 3, QStringLiteral("Compression :"), 1016);
    photometry_ = AddRow(grid, 4, QStringLiteral("Photometry :"), 1017);
    stripOffset_ = AddRow(grid, 5, QStringLiteral("Strip Offset :"), 1018);
    samplesPerPixel_ = AddRow(grid, 6, QStringLiteral("Samples per Pixel :"), 1019);
    xResolution_ = AddRow(grid, 7, QStringLiteral("X Resolution :"), 1020);
    yResolution_ = AddRow(grid, 8, QStringLiteral("Y Resolution :"), 1021);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

QLabel* CImageInfoDlg::AddRow(QGridLayout* grid, int row, const QString& label, int id)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    auto* value = new QLabel(this);
    value->setObjectName(QString::number(id));
    grid->addWidget(value, row, 1);
    return value;
}

void CImageInfoDlg::DoDataExchange()
{
    width_->setText(QString::number(m_width));
    length_->setText(QString::number(m_length));
    bitsPerSample_->setText(QString::number(m_bitsPerSample));
    compression_->setText(QString::number(m_compression));
    photometry_->setText(QString::number(m_photometry));
    stripOffset_->setText(QString::number(m_stripOffset));
    samplesPerPixel_->setText(QString::number(m_samplesPerPixel));
    xResolution_->setText(m_xResolution);
    yResolution_->setText(m_yResolution);
}

int CImageInfoDlg::exec()
{
    DoDataExchange();
    return QDialog::exec();
}

namespace {
QString ResolutionText(const std::uint32_t (&resolution)[2])
{
    return QStringLiteral("(%1/%2)").arg(std::int32_t(resolution[0])).arg(std::int32_t(resolution[1]));
}
}  // namespace

void ShowImageInfo(const CPageImage& image)
{
    CImageInfoDlg dialog(QApplication::activeWindow());
    const PageImageHeader& header = image.GetHeader();
    dialog.m_width = header.width;
    dialog.m_length = header.length;
    dialog.m_bitsPerSample = 1;
    dialog.m_compression = std::int16_t(header.compression + 1);
    dialog.m_photometry = header.photometric;
    dialog.m_stripOffset = header.stripOffset;
    dialog.m_samplesPerPixel = 1;
    dialog.m_xResolution = ResolutionText(header.xResolution);
    dialog.m_yResolution = ResolutionText(header.yResolution);
    dialog.exec();
}
