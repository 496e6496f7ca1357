// "Prepare process": the stored documents from which a learning task's training file or a
// recognition task's test file is written. Include adds one of the user's documents, Delete
// removes the selected one; OK writes the pages of the documents (CPreparePass) and ends once
// the file is there. For correct global analysis on the recognition side OK writes the list
// of the documents for the recognition run.
#pragma once

#include "processes/PrepareProcess.h"
#include "processes/dialogs/WizardContext.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;

class CPrepareProcessDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "201";
    static constexpr char kIdList[] = "1116";
    static constexpr char kIdInclude[] = "1121";
    static constexpr char kIdDelete[] = "1197";
    static constexpr char kIdOk[] = "1";

    CPrepareProcessDlg(const WizardContext& context, PrepareRequest request, QWidget* parent = nullptr);
    ~CPrepareProcessDlg() override;

    const QStringList& Documents() const { return m_documents; }
    QListWidget* List() const { return m_list; }

    void OnInclude();
    void OnDelete();
    void OnOK();

private:
    const WizardContext& m_context;
    PrepareRequest m_request;
    QStringList m_documents;
    QListWidget* m_list;
    // Made at the first OK and kept, so documents written once are never written again.
    std::unique_ptr<IPrepareStore> m_store;
    std::unique_ptr<IPrepareWorkDocument> m_workDocument;
    std::unique_ptr<CPreparePass> m_pass;
};
