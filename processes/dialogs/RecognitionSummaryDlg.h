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
    explicit CRecognitionSummaryDlg(const WizardContext& context, QWidget* parent = nullptr);

    int m_back = 0;
    RecognitionRequest m_request;

    QListWidget* List() const { return m_list; }

    void OnInitDialog();
    void OnStartProcess();
    void OnViewReport();
    void OnViewTestData();
    void OnBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const WizardContext& m_context;
    QListWidget* m_list;
};
