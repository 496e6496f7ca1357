// The last page of the recognition wizard, "Veltra++ Summary": the choices of the earlier
// pages; Start Process runs the recogniser over the test set (CRecognitionRun) and leaves the
// page open, so it may run again; two buttons show the report and the test data.
#pragma once

#include "processes/RecognitionRun.h"
#include "processes/dialogs/WizardContext.h"

#include <QDialog>

class QListWidget;

class CRecognitionSummaryDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the page and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "204";
    static constexpr char kIdList[] = "1126";
    static constexpr char kIdStart[] = "1";
    static constexpr char kIdReport[] = "1127";
    static constexpr char kIdTestData[] = "1132";
    static constexpr char kIdBack[] = "1023";

    explicit CRecognitionSummaryDlg(const WizardContext& context, QWidget* parent = nullptr);

    // The run the page lists and starts, filled by the wizard before each showing.
    RecognitionRequest& Request() { return m_request; }
    // 1 after "< Back"; the wizard clears it before each showing.
    int GetBack() const { return m_back; }
    void SetBack(int back) { m_back = back; }

    QListWidget* List() const { return m_list; }

    // At each showing: the request listed afresh.
    void ReloadOnShow();
    void OnStartProcess();
    void OnViewReport();
    void OnViewTestData();
    void OnBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_back = 0;
    RecognitionRequest m_request;
    const WizardContext& m_context;
    QListWidget* m_list;
};
