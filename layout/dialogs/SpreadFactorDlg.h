// "Spread Factor and Thresholds": the page's spread factor and the segmentation thresholds
// Ch, Cv and Ca before a segmentation, shown as the dialog is made with them.
// DoModal answers:
//   kRecompute: the spread factor typed lies within 0 to the largest one;
//   kEstimated: back to the estimates;
//   kOk, kModifyAnalysis: the thresholds were read and lie within their ranges;
//   kCancel.
// Enter does not close the dialog.
#pragma once

#include <QDialog>

class QLineEdit;

class CSpreadFactorDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's object name, which tests and scripts find it by.
    static constexpr char kIdDialog[] = "131";
    // The answers of DoModal; the buttons' object names are these numbers.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kModifyAnalysis = 134;
    static constexpr int kEstimated = 1055;
    static constexpr int kRecompute = 1056;
    // The edits and the OK button, whose object names are these numbers.
    static constexpr int kIdCh = 1052;
    static constexpr int kIdCv = 1053;
    static constexpr int kIdCa = 1054;
    static constexpr int kIdSpreadFactor = 1040;
    static constexpr int kIdOk = 1057;

    struct Values {
        int ch = 2;
        int cv = 1;
        int ca = 1;
        // The largest Cv and Ch accepted: the reduced page's rows and columns.
        int maxCv = 0;
        int maxCh = 0;
        double spreadFactor = 0.0;
        double maxSpreadFactor = 0.0;
    };
    explicit CSpreadFactorDlg(const Values& values, QWidget* parent = nullptr);
    ~CSpreadFactorDlg() override = default;

    // The values as shown; after kOk or kModifyAnalysis the thresholds as read, after
    // kRecompute the spread factor typed.
    int GetCh() const { return m_values.ch; }
    int GetCv() const { return m_values.cv; }
    int GetCa() const { return m_values.ca; }
    double GetSpreadFactor() const { return m_values.spreadFactor; }

    int DoModal() { return exec(); }

    // Reads Cv, Ch, then Ca (the spread factor takes no part); false after the first refusal.
    bool DoDataExchange();

    // Nothing but the OK button ends the dialog with OK.
    void accept() override {}
    void reject() override { done(kCancel); }

private slots:
    void OnRecompute();
    void OnEstimated() { done(kEstimated); }
    void OnClickedOk();
    void OnModifyBasicBlocks();

protected:
    // An Alt key that names no control of the dialog (a main-window shortcut) types nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Values m_values;

    QLineEdit* m_chEdit = nullptr;
    QLineEdit* m_cvEdit = nullptr;
    QLineEdit* m_caEdit = nullptr;
    QLineEdit* m_spreadEdit = nullptr;
};
