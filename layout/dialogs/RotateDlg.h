// "Rotate": the user confirms or types the skew angle, in degrees, before the page image is
// rotated. DoModal answers 1 (OK, the angle read) or 2 (Cancel).
#pragma once

#include <QDialog>

class QLineEdit;

class CRotateDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "148";
    static constexpr int kIdSkew = 1023;  // the edit, named by this number
    // The dialog offering `degrees`, selected in the edit.
    explicit CRotateDlg(double degrees, QWidget* parent = nullptr);
    ~CRotateDlg() override = default;

    // The angle offered, or after OK the angle read.
    double GetSkew() const { return m_skew; }

    int DoModal() { return exec(); }

    // Reads the edit into the skew, a number from -90 to 90; false after the message that
    // refuses the text, the skew as it was.
    bool DoDataExchange();

    void accept() override;
    void reject() override;

private:
    double m_skew = 0.0;
    QLineEdit* m_edit = nullptr;
};
