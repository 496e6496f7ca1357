/*
 * Collects the stored documents for a prepare pass and writes them when OK is pressed. OnInclude
 * asks the context for one document and appends it to both m_documents and the list, which keeps
 * the two in the same order and free of duplicates. OnDelete removes the selected row from both.
 * For correct global analysis on the recognition side, OnOK writes only the document list.
 * Otherwise it builds the store, the work document and the CPreparePass once, then runs the pass
 * under RunLong, repeating while nothing could be classified and the user includes another
 * document. It accepts only after the task file exists.
 */
#include "processes/dialogs/PrepareProcessDlg.h"

#include "platform/LearningTask.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"
#include "relational/LearnerFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CPrepareProcessDlg::CPrepareProcessDlg(const WizardContext& context, PrepareRequest request, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_request(std::move(request))
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Prepare process"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdList));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* include = new QPushButton(QStringLiteral("Include"), this);
    include->setObjectName(QLatin1String(kIdInclude));
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QLatin1String(kIdDelete));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QLatin1String(kIdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    for (QPushButton* button : {include, remove, cancel}) button->setAutoDefault(false);
    connect(include, &QPushButton::clicked, this, &CPrepareProcessDlg::OnInclude);
    connect(remove, &QPushButton::clicked, this, &CPrepareProcessDlg::OnDelete);
    connect(ok, &QPushButton::clicked, this, &CPrepareProcessDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(cancel);
    side->addSpacing(12);
    side->addWidget(include);
    side->addWidget(remove);
    side->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Selected files:"), this));
    left->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);
    resize(DialogUnitsToPixels(*this, 260, 140));
    include->setFocus();
}

CPrepareProcessDlg::~CPrepareProcessDlg() = default;

void CPrepareProcessDlg::OnInclude()
{
    // The selection is cleared before a new entry arrives, so a later Delete needs a fresh click
    // instead of removing a row chosen earlier.
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    // Without a document chooser in the context, Include does nothing.
    if (!m_context.chooseDocument) return;
    // Understanding learns and tests the labels of one class: only its documents are offered.
    const LearningTask* task = m_request.task;
    // For example, a per-class task passes the request's class, so only that class's documents are
    // offered. Any other task, or no task, passes nullopt.
    const std::optional<ClassLabelName> documentClass = task && task->perClass ? m_request.className : std::nullopt;
    const std::optional<QString> chosen = m_context.chooseDocument(m_request.user, documentClass);
    // A cancelled or empty choice leaves both the list and m_documents unchanged.
    if (!chosen || chosen->isEmpty()) return;
    if (m_documents.contains(*chosen)) {
        ShowMessage(QStringLiteral("You have selected one or more documents that are duplicated:\nthey will not be "
                                   "included!"),
                    PromptIcon::Information);
        return;
    }
    // m_documents and the list rows grow together, so row i shows m_documents[i].
    m_documents.append(*chosen);
    m_list->addItem(*chosen);
}

void CPrepareProcessDlg::OnDelete()
{
    const int row = m_list->currentRow();
    // currentRow can still name a row after the selection was cleared, so both the row and the
    // selection are checked.
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("You haven't selected document to delete!"), PromptIcon::Stop);
        return;
    }
    const QString name = m_list->item(row)->text();
    delete m_list->takeItem(row);
    // Names are unique in the list, so removeOne drops exactly the entry of the deleted row.
    m_documents.removeOne(name);
}

void CPrepareProcessDlg::OnOK()
{
    // With no documents the dialog stays open and nothing is written.
    if (m_documents.isEmpty()) {
        ShowMessage(QStringLiteral("ERROR! You must specify one or more files."), PromptIcon::Stop);
        return;
    }
    // A failed write of the list is shown and keeps the dialog open for another OK.
    if (!m_request.training && m_request.task && *m_request.task == LearningTask::CorrectGlobalAnalysis()) {
        if (!ShowIfFailed(CPreparePass::WriteDocumentList(m_documents))) return;
        accept();
        return;
    }
    // If the store or the work document is missing, the method returns with no pass made and the
    // dialog open, so a later OK tries again.
    if (!m_pass) {
        // A store factory in the context takes precedence over the database store.
        m_store = m_context.store ? m_context.store() : DatabasePrepareStore();
        if (m_context.workDocument) m_workDocument = m_context.workDocument(m_request.user);
        if (!m_store || !m_workDocument) return;
        m_pass = std::make_unique<CPreparePass>(m_request, *m_store, *m_workDocument);
    }
    for (;;) {
        CPreparePass::Outcome outcome;
        const bool written = m_context.RunLong(QStringLiteral("Writing the examples of ") + m_request.taskFile,
                                               [&](IProgress&) { outcome = m_pass->Run(m_documents); });
        if (!written) {
            // Cancel: the task file goes again and the dialog stays, as before OK.
            m_pass.reset();
            if (auto removed = LearnerFiles::Remove(m_request.taskFile); !removed)
                ShowMessage(removed.error(), PromptIcon::Stop);
            return;
        }
        // Problems are shown on each round, including rounds that are followed by another
        // document.
        ShowProblems(outcome.problems);
        if (!outcome.allUnclassified) break;
        // Nothing could be written: one more document may be chosen, and only it is written.
        const qsizetype before = m_documents.size();
        OnInclude();
        if (m_documents.size() == before) break;
    }
    // Leaving the loop does not prove a file exists. When nothing was classified and no document
    // was added, this message shows, the dialog stays open and the pass is kept.
    if (!m_pass->TaskFileWritten()) {
        ShowMessage(QStringLiteral("Input file for training process hasn't been created"), PromptIcon::Stop);
        return;
    }
    accept();
}
