/*
 * Builds the Rotate dialog: one edit prefilled with the offered skew and selected for overtyping,
 * above OK and Cancel. OK closes the dialog only when DoDataExchange reads a number within range.
 */
#include "layout/dialogs/RotateDlg.h"

#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/OkCancel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRotateDlg::CRotateDlg(double degrees, QWidget* parent) : QDialog(parent), m_skew(degrees)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Rotate"));

    auto* label = new QLabel(QStringLiteral("Enter Skew  :"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kIdSkew));
    label->setBuddy(m_edit);

    const OkCancelButtons okCancel = AddOkCancel(this);
    // Cancel does not take Enter when it has focus.
    okCancel.cancel->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(okCancel));

    // %.15g keeps up to 15 significant digits without trailing zeros, so 1.5 shows as "1.5".
    m_edit->setText(QString::asprintf("%.15g", m_skew));
    m_edit->setFocus();
    m_edit->selectAll();
}

bool CRotateDlg::DoDataExchange()
{
    // A skew is the angle of a line across the page, so it lies within a quarter turn.
    double typed = 0.0;
    // A failed read or range check returns before m_skew is written, so the offered angle stays.
    if (!DataExchange::ReadDouble(m_edit, typed) || !DataExchange::CheckDoubleRange(m_edit, typed, -90.0, 90.0))
        return false;
    m_skew = typed;
    return true;
}

void CRotateDlg::accept()
{
    // On a refusal the dialog stays open; 1 and 2 are the answers DoModal returns.
    if (DoDataExchange()) done(1);
}

void CRotateDlg::reject()
{
    done(2);
}
