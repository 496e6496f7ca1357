#include "shell/SkewDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

QString SkewDialogNumber(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

namespace {

QLabel* AddValue(QFormLayout* form, QWidget* parent, const QString& label, int id)
{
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
    if (auto* label = dialog.findChild<QLabel*>(QString::number(id))) label->setText(text);
}

}  // namespace

CSkewDataDlg::CSkewDataDlg(QWidget* parent) : QDialog(parent)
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
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    layout->addLayout(row);
}

void CSkewDataDlg::showEvent(QShowEvent* event)
{
    SetValue(*this, kIdSkewAngle, SkewDialogNumber(m_skewAngle));
    SetValue(*this, kIdRegion, m_regionText);
    QDialog::showEvent(event);
}

CSkewInfoDlg::CSkewInfoDlg(QWidget* parent) : QDialog(parent)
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
    QPushButton* modify = AddButton(row, this, QStringLiteral("Modify"), QString::number(kModify));
    connect(modify, &QPushButton::clicked, this, [this] { done(kModify); });
    layout->addLayout(row);
}

void CSkewInfoDlg::showEvent(QShowEvent* event)
{
    SetValue(*this, kIdSpreadFactor, SkewDialogNumber(m_spreadFactor));
    SetValue(*this, kIdSkewAngle, SkewDialogNumber(m_skewAngle));
    SetValue(*this, kIdRegion, m_regionText);
    SetValue(*this, kIdRegionType, m_regionTypeText);
    QDialog::showEvent(event);
}
