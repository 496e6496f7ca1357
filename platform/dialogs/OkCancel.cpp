/*
 * Makes the OK and Cancel pair as children of the dialog, so the dialog owns them.
 */
#include "platform/dialogs/OkCancel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

OkCancelButtons AddOkCancel(QDialog* dialog)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QLatin1String(kOkButtonId));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QLatin1String(kCancelButtonId));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

QHBoxLayout* OkCancelRow(const OkCancelButtons& buttons)
{
    // The row has no parent until the caller adds it to the dialog's layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return row;
}

QHBoxLayout* OkCancelRow(QDialog* dialog)
{
    // The buttons are made here, so they come last in the tab order.
    return OkCancelRow(AddOkCancel(dialog));
}
