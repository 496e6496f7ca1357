#include "layout/dialogs/LayoutInfoDlg.h"

#include "layout/Layout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CLayoutInfoDlg::CLayoutInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("119"));
    setWindowTitle(QStringLiteral("Layout Information"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto* header = new QGridLayout;
    width_ = AddRow(header, 0, QStringLiteral("Image Width :"), 1013);
    length_ = AddRow(header, 1, QStringLiteral("Image Length :"), 1014);
    resolution_ = AddRow(header, 2, QStringLiteral("Resolution :"), 1058);
    levels_ = AddRow(header, 3, QStringLiteral("Frame Levels :"), 1059);

    auto* group = new QGroupBox(this);
    auto* countsGrid = new QGridLayout(group);
    const char* labels[] = {"Basic Blocks :", "Lines :", "Set of Lines :", "Frame1 :", "Frame2 :"};
    for (int i = 0; i < 5; ++i) counts_[i] = AddRow(countsGrid, i, QString::fromLatin1(labels[i]), 129 + i);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addLayout(header);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QLabel* CLayoutInfoDlg::AddRow(QGridLayout* grid, int row, const QString& label, int id)
{
    grid->addWidget(new QLabel(label), row, 0);
    auto* value = new QLabel;
    value->setObjectName(QString::number(id));
    grid->addWidget(value, row, 1);
    return value;
}

void CLayoutInfoDlg::DoDataExchange()
{
    width_->setText(QString::number(m_imageWidth));
    length_->setText(QString::number(m_imageLength));
    resolution_->setText(QString::number(m_resolution));
    levels_->setText(QString::number(m_levels));
    for (int i = 0; i < 5; ++i) counts_[i]->setText(QString::number(m_blockCounts[i]));
}

int CLayoutInfoDlg::exec()
{
    DoDataExchange();
    return QDialog::exec();
}

void ShowLayoutInfo(const CLayout& layout)
{
    CLayoutInfoDlg dialog(QApplication::activeWindow());
    dialog.m_imageWidth = layout.GetImageWidth();
    dialog.m_imageLength = layout.GetImageLength();
    dialog.m_resolution = layout.GetResolution();
    dialog.m_levels = kLevelCount;
    for (int i = 0; i < kLevelCount; ++i) dialog.m_blockCounts[i] = layout.GetBlockCount(i);
    dialog.exec();
}
