/*
 * Drives the recognition summary page. The constructor lists the request's choices. OnStartProcess
 * builds a store and a CRecognitionRun and runs it under RunLong with a keep-waiting callback. It
 * then shows the run's problems and status, and on success appends an end line, disables Start and
 * relabels Cancel. The view buttons open the report or the test file in a modal viewer at any
 * time. OnBack sets m_back before accepting, so after the page returns the wizard can tell Back
 * apart through GetBack.
 */
#include "processes/dialogs/RecognitionSummaryDlg.h"

#include "platform/LearningTask.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "processes/dialogs/SummaryFrame.h"
#include "relational/dialogs/TextFileDlgs.h"

#include <QListWidget>
#include <QPushButton>

CRecognitionSummaryDlg::CRecognitionSummaryDlg(const WizardContext& context, const RecognitionRequest& request,
                                               QWidget* parent)
    : QDialog(parent),
      m_request(request),
      m_context(context)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Summary"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdList));
    auto* start = WizardButton(this, QStringLiteral("Start Process"), kIdStart);
    auto* cancel = WizardButton(this, QStringLiteral("Cancel"), "2");
    // These two buttons are kept so a finished run can disable Start and relabel Cancel.
    m_start = start;
    m_cancel = cancel;
    auto* report = WizardButton(this, QStringLiteral("View report"), kIdReport);
    auto* test = WizardButton(this, QStringLiteral("View test data"), kIdTestData);
    auto* back = WizardButton(this, QStringLiteral("< Back"), kIdBack);
    connect(start, &QPushButton::clicked, this, &CRecognitionSummaryDlg::OnStartProcess);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(report, &QPushButton::clicked, this, &CRecognitionSummaryDlg::OnViewReport);
    connect(test, &QPushButton::clicked, this, &CRecognitionSummaryDlg::OnViewTestData);
    connect(back, &QPushButton::clicked, this, &CRecognitionSummaryDlg::OnBack);
    LayOutSummary(this, m_list, {report, test}, back, start, cancel);

    const RecognitionRequest& r = m_request;
    QStringList lines{QStringLiteral("User: ") + r.user,
                      QStringLiteral("Task Type: ") + (r.task ? r.task->Name() : QString())};
    // The document class is listed only for the Understanding task.
    if (r.task && *r.task == LearningTask::Understanding())
        lines << QStringLiteral("Document Class: ") + ClassLabelName::StoredIfAny(r.className);
    lines << QStringLiteral("Test File: ") + r.testFile;
    // An empty background file reads "BK File: None".
    lines << (r.backgroundFile.isEmpty() ? QStringLiteral("BK File: None")
                                         : QStringLiteral("Background Knowledge File: ") + r.backgroundFile);
    lines << QStringLiteral("Report File: ") + r.reportFile << QStringLiteral("Rule File: ") + r.ruleFile;
    // Each summary line is followed by an empty row.
    for (const QString& line : lines) m_list->addItems({line, QString()});
}

void CRecognitionSummaryDlg::OnStartProcess()
{
    // A fresh store is made for each Start, from the context's factory when it has one.
    std::unique_ptr<IPrepareStore> store = m_context.store ? m_context.store() : DatabasePrepareStore();
    CRecognitionRun run(*store, m_context.workDocument);
    // The question is the user's, asked on the interface thread; a cancelled run is not asked.
    const RecogniserProcess::KeepWaiting keepWaiting =
        m_context.keepWaiting ? m_context.keepWaiting : RecogniserProcess::KeepWaiting([this] {
            // After the user cancels the long work, the callback answers false without asking.
            if (ThreadWorkCancelled()) return false;
            bool retry = false;
            // The prompt is handed to the interface thread: Retry keeps the run waiting for the
            // report, and Cancel stops it.
            m_context.Ask([&] {
                retry = ShowMessage(m_request.reportFile + QStringLiteral(" not generated!"), PromptIcon::Exclamation,
                                    PromptButtons::RetryCancel) == PromptAnswer::Retry;
            });
            return retry;
        });
    Status status;
    const bool ran = m_context.RunLong(QStringLiteral("Recognition: ") + m_request.testFile, [&](IProgress& progress) {
        status = run.Run(m_request, keepWaiting, &progress, m_context.recogniserWaitMs);
    });
    // The problems of a cancelled run are taken and discarded, so none is shown.
    if (!ran) {
        run.TakeProblems();
        return;
    }
    ShowProblems(run.TakeProblems());
    // A failed status is shown and the page stays ready for another Start.
    if (!ShowIfFailed(status)) return;
    m_list->addItems({QStringLiteral("              END OF RECOGNITION PROCESS!!!"), QString()});
    // The run is done: nothing is left to start or to cancel, the files stay to be viewed.
    m_start->setEnabled(false);
    m_cancel->setText(QStringLiteral("Close"));
}

void CRecognitionSummaryDlg::OnViewReport()
{
    CRecognizerOutputDlg viewer(m_request.reportFile, this);
    viewer.exec();
}

void CRecognitionSummaryDlg::OnViewTestData()
{
    CRecognizerOutputDlg viewer(m_request.testFile, this);
    viewer.exec();
}

void CRecognitionSummaryDlg::OnBack()
{
    m_back = 1;
    accept();
}
