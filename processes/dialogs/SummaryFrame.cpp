/*
 * Helpers shared by the summary pages: WizardButton makes a named button that never becomes
 * auto-default, and LayOutSummary places the list above one button row and makes Start the
 * default.
 */
#include "processes/dialogs/SummaryFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* WizardButton(QWidget* parent, const QString& text, const char* id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    button->setAutoDefault(false);
    return button;
}

void LayOutSummary(QDialog* dialog, QListWidget* list, const QList<QWidget*>& ownControls, QPushButton* back,
                   QPushButton* start, QPushButton* cancel)
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Enter on the page presses Start.
    start->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QWidget* control : ownControls) buttons->addWidget(control);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addLayout(buttons);
    // The starting size is fixed in pixels, not in dialog units.
    dialog->resize(560, 360);
}
