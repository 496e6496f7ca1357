/*
 * Builds the Layout Information dialog from a Values record that ShowLayoutInfo fills from the
 * layout. The dialog stacks the application icon, a grid of image size, resolution and level
 * count, and a group box with one row per level's block count. A single OK button closes it. Each
 * value label is named by a numeric id so tests and scripts can find it.
 */
#include "layout/dialogs/LayoutInfoDlg.h"

#include "layout/model/Layout.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CLayoutInfoDlg::CLayoutInfoDlg(const Values& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Layout Information"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    // Uses the application's window icon at 32 by 32; with no icon set the label stays empty.
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto* header = new QGridLayout;
    AddRow(header, 0, QStringLiteral("Image Width :"), kIdImageWidth, values.imageWidth);
    AddRow(header, 1, QStringLiteral("Image Length :"), kIdImageLength, values.imageLength);
    AddRow(header, 2, QStringLiteral("Resolution :"), kIdResolution, values.resolution);
    AddRow(header, 3, QStringLiteral("Frame Levels :"), kIdLevels, values.levels);

    auto* group = new QGroupBox(this);
    auto* countsGrid = new QGridLayout(group);
    const char* labels[] = {"Basic Blocks :", "Lines :", "Set of Lines :", "Frame1 :", "Frame2 :"};
    // Five rows, each taking its caption and object name from the same index of labels and
    // kIdBlockCounts.
    for (int i = 0; i < 5; ++i)
        AddRow(countsGrid, i, QString::fromLatin1(labels[i]), kIdBlockCounts[i], values.blockCounts[i]);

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

void CLayoutInfoDlg::AddRow(QGridLayout* grid, int row, const QString& label, int id, int value)
{
    // These labels have no parent until the grid's layout is installed, which reparents them to
    // the dialog or the group box.
    grid->addWidget(new QLabel(label), row, 0);
    auto* text = new QLabel(QString::number(value));
    text->setObjectName(QString::number(id));
    grid->addWidget(text, row, 1);
}

void ShowLayoutInfo(const CLayout& layout)
{
    CLayoutInfoDlg::Values values;
    values.imageWidth = layout.GetImageWidth();
    values.imageLength = layout.GetImageLength();
    values.resolution = layout.GetResolution();
    // The loop writes blockCounts[0] to blockCounts[kLevelCount - 1], so it relies on kLevelCount
    // being at most five, the array's size.
    values.levels = kLevelCount;
    for (int i = 0; i < kLevelCount; ++i) values.blockCounts[i] = layout.GetBlockCount(i);
    CLayoutInfoDlg dialog(values, QApplication::activeWindow());
    dialog.exec();
}
