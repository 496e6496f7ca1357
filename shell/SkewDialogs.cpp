/*
 * Builds the two skew dialogs from a form of value labels above a row of buttons. Each label and
 * button carries an object name made from its id number, and SetValue fills a label by looking
 * that name up, so the values are set only after the form is built. Both dialogs end through done
 * with the answer of the button pressed, which DoModal returns.
 */
#include "shell/SkewDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

QString SkewDialogNumber(double value)
{
    // C locale and 15 significant digits in %g style: 0.1 shows as 0.1 and 1/3 as
    // 0.333333333333333, with the point as decimal sign everywhere.
    return QLocale::c().toString(value, 'g', 15);
}

namespace {

QLabel* AddValue(QFormLayout* form, QWidget* parent, const QString& label, int id)
{
    // Parented to the dialog so it is destroyed with it; the form row only places it.
    auto* value = new QLabel(parent);
    value->setObjectName(QString::number(id));
    form->addRow(label, value);
    return value;
}

QPushButton* AddButton(QHBoxLayout* row, QWidget* parent, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

void SetValue(QDialog& dialog, int id, const QString& text)
{
    // An id that names no label leaves the dialog as it is.
    if (auto* label = dialog.findChild<QLabel*>(QString::number(id))) label->setText(text);
}

}  // namespace

CSkewDataDlg::CSkewDataDlg(double skewAngle, const QString& regionText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Skew Data"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AddValue(form, this, QStringLiteral("Image Skew :"), kIdSkewAngle);
    AddValue(form, this, QStringLiteral("Sample Region :"), kIdRegion);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, this, QStringLiteral("OK"), QStringLiteral("1"));
    ok->setDefault(true);
    // OK ends with 1, the value of QDialog::Accepted.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    layout->addLayout(row);
    SetValue(*this, kIdSkewAngle, SkewDialogNumber(skewAngle));
    SetValue(*this, kIdRegion, regionText);
}

CSkewInfoDlg::CSkewInfoDlg(const Values& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Skew Information"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AddValue(form, this, QStringLiteral("Spread Factor :"), kIdSpreadFactor);
    AddValue(form, this, QStringLiteral("Image Skew :"), kIdSkewAngle);
    AddValue(form, this, QStringLiteral("Image Region:"), kIdRegion);
    AddValue(form, this, QStringLiteral("Region type:"), kIdRegionType);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, this, QStringLiteral("OK"), QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    // Modify's object name and answer are both kModify, so a caller compares DoModal's result
    // against it.
    QPushButton* modify = AddButton(row, this, QStringLiteral("Modify"), QString::number(kModify));
    connect(modify, &QPushButton::clicked, this, [this] { done(kModify); });
    layout->addLayout(row);
    SetValue(*this, kIdSpreadFactor, SkewDialogNumber(values.spreadFactor));
    SetValue(*this, kIdSkewAngle, SkewDialogNumber(values.skewAngle));
    SetValue(*this, kIdRegion, values.regionText);
    SetValue(*this, kIdRegionType, values.regionTypeText);
}
