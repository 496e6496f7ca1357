// The two small dialogs that show the skew values: "Skew Data" (130, Skew Info) and
// "Skew Information" (159, after Evaluate Skew, with Modify to stay in the skew view).
// Both show the values they are made with.
#pragma once

#include <QDialog>
#include <QString>

// A double as the dialogs show it (15 significant digits, shortest form).
QString SkewDialogNumber(double value);

class CSkewDataDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's object name, which tests and scripts find it by.
    static constexpr char kIdDialog[] = "130";
    // The value labels, whose object names are these numbers.
    static constexpr int kIdSkewAngle = 1023;
    static constexpr int kIdRegion = 1051;
    // `skewAngle` in degrees; `regionText` names the sample region's rows.
    CSkewDataDlg(double skewAngle, const QString& regionText, QWidget* parent = nullptr);
    int DoModal() { return exec(); }
};

class CSkewInfoDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's object name, which tests and scripts find it by.
    static constexpr char kIdDialog[] = "159";
    // The Modify button's answer and object name.
    static constexpr int kModify = 1038;
    // The value labels, whose object names are these numbers.
    static constexpr int kIdSpreadFactor = 1040;
    static constexpr int kIdSkewAngle = 1023;
    static constexpr int kIdRegion = 1051;
    static constexpr int kIdRegionType = 1053;

    struct Values {
        double spreadFactor = 0.0;
        double skewAngle = 0.0;  // degrees
        QString regionText;
        QString regionTypeText;
    };
    explicit CSkewInfoDlg(const Values& values, QWidget* parent = nullptr);
    // QDialog::Accepted (OK) or kModify.
    int DoModal() { return exec(); }
};
