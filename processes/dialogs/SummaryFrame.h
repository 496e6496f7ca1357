#pragma once

#include <QList>
#include <QString>

class QDialog;
class QListWidget;
class QPushButton;
class QWidget;

// A wizard page's push button, found by its object name; it never takes Enter from the
// list or edit that has the focus, so only the page's default button does.
QPushButton* WizardButton(QWidget* parent, const QString& text, const char* id);

// The frame both wizards' summary pages share: the summary list over a row with the page's
// own buttons (and check boxes) on the left and Back, Start and Cancel on the right.
void LayOutSummary(QDialog* dialog, QListWidget* list, const QList<QWidget*>& ownControls, QPushButton* back,
                   QPushButton* start, QPushButton* cancel);
