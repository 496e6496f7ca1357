// The last page of the recognition wizard, "Veltra++ Summary": the choices of the earlier
// pages; Start Process runs the recogniser over the test set (CRecognitionRun) and leaves the
// page open, so it may run again; two buttons show the report and the test data.
#pragma once

#include "processes/RecognitionRun.h"
#include "processes/dialogs/WizardContext.h"

#include <QDialog>

class QListWidget;
class QPushButton;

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

    // The page listing and starting `request`.
    CRecognitionSummaryDlg(const WizardContext& context, const RecognitionRequest& request, QWidget* parent = nullptr);

    // 1 after "< Back".
    int GetBack() const { return m_back; }

    QListWidget* List() const { return m_list; }

    void OnStartProcess();
    void OnViewReport();
    void OnViewTestData();
    void OnBack();

private:
    int m_back = 0;
    const RecognitionRequest m_request;
    const WizardContext& m_context;
    QListWidget* m_list;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
};
