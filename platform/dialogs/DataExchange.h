// Reading and checking the numbers of a dialog's edits the way the dialogs of the Windows
// design do: a refusal shows the class library's message through the prompt service, puts
// the focus on the edit with its text selected, and the dialog stays open.
#pragma once

#include <QString>

class QLineEdit;

namespace DataExchange {

// The edit's text as an integer (blanks around it allowed); else "Please enter an integer.".
bool ReadInt(QLineEdit* edit, int& value);
// min <= value <= max; else "Please enter an integer between <min> and <max>.".
bool CheckIntRange(QLineEdit* edit, int value, int min, int max);
// The edit's text as a finite decimal number; else "Please enter a number.".
bool ReadDouble(QLineEdit* edit, double& value);

// min <= value <= max; else "Please enter a number between <min> and <max>.".
bool CheckDoubleRange(QLineEdit* edit, double value, double min, double max);

// The longest leading decimal number of the text (after blanks) as C's atof reads it; 0 when
// the text does not start with one.
double LeadingNumber(const QString& text);

// Shows `message`, then focuses the edit and selects its text.
void Refuse(QLineEdit* edit, const QString& message);

}  // namespace DataExchange
