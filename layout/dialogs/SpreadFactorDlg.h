// "Spread Factor and Thresholds": the page's spread factor and the segmentation thresholds
// Ch, Cv and Ca before a segmentation. The caller sets every value before showing it.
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

    explicit CSpreadFactorDlg(QWidget* parent = nullptr);
    ~CSpreadFactorDlg() override = default;

    int GetCh() const { return m_ch; }
    int GetCv() const { return m_cv; }
    int GetCa() const { return m_ca; }
    void SetThresholds(int ch, int cv, int ca)
    {
        m_ch = ch;
        m_cv = cv;
        m_ca = ca;
    }
    int GetMaxCv() const { return m_maxCv; }
    int GetMaxCh() const { return m_maxCh; }
    void SetLimits(int maxCv, int maxCh)
    {
        m_maxCv = maxCv;
        m_maxCh = maxCh;
    }
    double GetSpreadFactor() const { return m_spreadFactor; }
    void SetSpreadFactor(double value) { m_spreadFactor = value; }
    double GetMaxSpreadFactor() const { return m_maxSpreadFactor; }
    void SetMaxSpreadFactor(double value) { m_maxSpreadFactor = value; }

    int DoModal() { return exec(); }

    // Reads Cv, Ch, then Ca (the spread factor takes no part); false after the first refusal.
    bool DoDataExchange();

    // Enter lands here: it does nothing.
    void accept() override {}
    void reject() override { done(kCancel); }

private slots:
    void OnRecompute();
    void OnEstimated() { done(kEstimated); }
    void OnClickedOk();
    void OnModifyBasicBlocks();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_ch = 2;
    int m_cv = 1;
    int m_ca = 1;
    int m_maxCv = 0;
    int m_maxCh = 0;
    double m_spreadFactor = 0.0;
    double m_maxSpreadFactor = 0.0;

    QLineEdit* m_chEdit = nullptr;
    QLineEdit* m_cvEdit = nullptr;
    QLineEdit* m_caEdit = nullptr;
    QLineEdit* m_spreadEdit = nullptr;
};
