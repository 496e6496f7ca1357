// The OK and Cancel buttons that end most of the program's dialogs.
#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// The object names of the two buttons, which tests and scripts find them by.
inline constexpr char kOkButtonId[] = "1";
inline constexpr char kCancelButtonId[] = "2";

struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// OK (object name "1", the default button) and Cancel ("2"), wired to the dialog's accept and
// reject. Made where the caller wants them in the dialog's tab order.
OkCancelButtons AddOkCancel(QDialog* dialog);
// The two on the right of a row, as the dialogs lay them out.
QHBoxLayout* OkCancelRow(const OkCancelButtons& buttons);
QHBoxLayout* OkCancelRow(QDialog* dialog);
