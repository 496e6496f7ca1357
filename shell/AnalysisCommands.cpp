#include "shell/AnalysisCommands.h"

#include "classifier/BlockClassifier.h"
#include "classifier/TrainingSetup.h"
#include "layout/Layout.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "pipeline/PageAnalysis.h"
#include "pipeline/SkewValues.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "relational/CorrectionByRules.h"
#include "shell/InterfaceThread.h"
#include "shell/ProgressWindow.h"
#include "shell/RecogniserWait.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"

#include <QApplication>
#include <new>

CAnalysisCommands::CAnalysisCommands(CVeltraManager& document)
    : m_document(document),
      m_page(document.Page()),
      m_recogniser(std::make_unique<CRecogniserCorrection>([this] { return m_document.GetLogin(); },
                                                           [this] { return KeepWaitingForRecogniser(); }))
{
}

bool CAnalysisCommands::KeepWaitingForRecogniser() const
{
    // A user who already pressed Cancel is not asked whether to wait on.
    const IProgress* running = m_running.load();
    if (running && running->CancelRequested()) return false;
    return OnInterfaceThread(AskToKeepWaitingForRecogniser);
}

CAnalysisCommands::~CAnalysisCommands() = default;

int CAnalysisCommands::TypeBlocks(CLayout& layout, const CTrainingSetup& settings, const QString& documentPath,
                                  IProgress* progress, Problems& problems) const
{
    if (m_classifyBlocks) return m_classifyBlocks(layout, settings, documentPath, progress);
    CBlockClassifier classifier(documentPath, settings.namesFilePath, progress);
    const int classified = classifier.Classify(layout, settings);
    for (Problem& problem : classifier.TakeProblems()) problems.push_back(std::move(problem));
    return classified;
}

int CAnalysisCommands::ClassifyBasicBlocks(CLayout& layout, IProgress* progress)
{
    Problems problems;
    const int classified =
        TypeBlocks(layout, m_document.GetTrainingSettings(), m_document.GetPathName(), progress, problems);
    ShowProblems(problems);
    return classified;
}

void CAnalysisCommands::OnAnalyzeLayout()
{
    if (!m_page.Image()) return;
    WaitCursor wait;
    CPageImage& page = *m_page.Image();
    if (!m_page.HasSpreadFactor()) m_page.SetSpreadFactor(PageAnalysis::MeasureSpread(page));
    const bool firstAnalysis = !m_page.ReducedPage();
    if (firstAnalysis) {
        std::unique_ptr<CReducedBitmap> reducedPage;
        const Status reduced = PageAnalysis::ReducePage(page, reducedPage);
        if (!reduced) {
            wait.Restore();
            ShowProblem(reduced.problem());
            return;
        }
        m_page.SetReducedPage(std::move(reducedPage));
    }
    const CReducedBitmap& reduced = *m_page.ReducedPage();
    const PageAnalysis::ThresholdProposal proposal =
        PageAnalysis::ProposeThresholds(page, reduced, m_page.SpreadFactor());
    const double maxSpreadFactor = proposal.maxSpreadFactor;
    const SmoothingThresholds estimated = proposal.proposed;
    if (firstAnalysis) {
        m_page.SetEditedSpreadFactor(m_page.SpreadFactor());
        m_page.SetThresholds(estimated);
    }

    wait.Restore();
    CSpreadFactorDlg dialog(QApplication::activeWindow());
    dialog.SetMaxSpreadFactor(maxSpreadFactor);
    dialog.SetLimits(reduced.GetRows(), reduced.GetCols());
    int answer = 0;
    for (;;) {
        const SmoothingThresholds& thresholds = m_page.Thresholds();
        dialog.SetThresholds(thresholds.ch, thresholds.cv, thresholds.ca);
        dialog.SetSpreadFactor(m_page.EditedSpreadFactor());
        answer = dialog.DoModal();
        if (answer == CSpreadFactorDlg::kRecompute) {
            m_page.SetEditedSpreadFactor(dialog.GetSpreadFactor());
            m_page.SetThresholds(
                PageAnalysis::RecomputeThresholds(reduced, m_page.EditedSpreadFactor(), proposal.bandHeight));
        } else if (answer == CSpreadFactorDlg::kEstimated) {
            m_page.SetEditedSpreadFactor(m_page.SpreadFactor());
            m_page.SetThresholds(estimated);
        } else {
            break;
        }
    }

    if (answer == CSpreadFactorDlg::kOk || answer == CSpreadFactorDlg::kModifyAnalysis) {
        const double typed = dialog.GetSpreadFactor();
        if (typed >= 0 && typed <= maxSpreadFactor) m_page.SetEditedSpreadFactor(typed);
        const SmoothingThresholds chosen{dialog.GetCh(), dialog.GetCv(), dialog.GetCa()};
        m_page.SetThresholds(chosen);
        m_page.SetReturnOnClick(false);
        std::unique_ptr<CLevelLay> blocks;
        {
            WaitCursor segmenting;
            const Status segmented = PageAnalysis::SegmentBasicBlocks(reduced, chosen, blocks);
            segmenting.Restore();
            if (!ShowIfFailed(segmented)) return;
        }
        m_page.SetBasicBlocks(std::move(blocks));
        if (answer == CSpreadFactorDlg::kModifyAnalysis) {
            try {
                m_page.BeginBlockEditing();
            } catch (const std::bad_alloc&) {
                ShowMessage(QStringLiteral("Can't allocate enough memory for modify bitmap"), PromptIcon::None);
                m_page.SetBasicBlocks(nullptr);
                return;
            }
            m_returnMode = m_document.GetViewMode();
            m_document.SetViewMode(ViewMode::EditBasicBlocks);
        } else {
            ContinueLayoutAnalysis();
        }
        return;
    }
    // Cancel: a page with a layout keeps its reduced bitmap for the next analysis.
    if (!m_page.Layout()) m_page.DropReducedPage();
    m_page.SetReturnOnClick(false);
    emit m_document.Changed();
}

namespace {

// The document's block typing (the replaceable classification) with the settings and the
// page's path as they were when the run began: it runs on the analysis worker.
class DocumentBlockTyper : public PageAnalysis::IBlockTyper {
public:
    DocumentBlockTyper(const CAnalysisCommands& commands, CTrainingSetup settings, QString documentPath)
        : commands_(commands), settings_(std::move(settings)), documentPath_(std::move(documentPath))
    {
    }
    bool TypeBlocks(CLayout& layout, IProgress* progress, Problems& problems) override
    {
        return commands_.TypeBlocks(layout, settings_, documentPath_, progress, problems) != 0;
    }

private:
    const CAnalysisCommands& commands_;
    CTrainingSetup settings_;
    QString documentPath_;
};

}  // namespace

void CAnalysisCommands::ContinueLayoutAnalysis()
{
    if (!m_page.BasicBlocks()) return;
    const bool layoutExisted = m_page.Layout() != nullptr;
    // The new layout is built aside: the current one and the flags change only once it is
    // complete, and a failure hands the basic blocks back to the document.
    std::unique_ptr<CLayout> layout;
    try {
        layout = std::make_unique<CLayout>();
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Not enough memory for a new layout."), PromptIcon::Stop);
        return;
    }
    layout->SetLevel(kLevelBasicBlocks, m_page.TakeBasicBlocks());
    auto giveBlocksBack = [&] {
        m_page.SetBasicBlocks(layout->SetLevel(kLevelBasicBlocks, std::make_unique<CLevelLay>()));
        // The editing view lost its dialog with the answer: a fresh view brings it back.
        if (m_document.GetViewMode() == ViewMode::EditBasicBlocks)
            emit m_document.ViewModeChanged(ViewMode::EditBasicBlocks);
        emit m_document.Changed();
    };

    const int pageNumber = m_document.Navigation().GetCurrentPageIndex() + 1;
    const QString documentName = m_document.Navigation().GetDocumentName();
    layout->SetDocumentName(documentName);
    layout->SetPageNumber(pageNumber);
    layout->SetPageCount(m_document.GetPageCount());
    layout->SetUserName(m_document.GetLogin());
    if (pageNumber == 1) m_document.Navigation().SetCarriedClass(QString());
    if (pageNumber >= 1) layout->SetDocumentClass(m_document.Navigation().GetCarriedClass());
    if (const CPageImage* page = m_page.Image()) {
        layout->SetImageLength(static_cast<short>(page->GetHeight()));
        layout->SetImageWidth(static_cast<short>(page->GetWidth()));
        layout->SetResolution(page->GetResolution());
    }
    const QString objectName = PageObjectName(documentName, pageNumber, m_document.GetPageCount());

    if (m_document.GetTrainingSettings().treeFilePath.isEmpty()) {
        CTrainingSetup settings = m_document.GetTrainingSettings();
        settings.treeFilePath = Paths::UserTreeFile(m_document.GetLogin());
        m_document.SetTrainingSettings(settings);
    }
    std::unique_ptr<CProgressWindow> progress = ShowProgressWindow();
    if (progress) progress->AllowCancel();
    DocumentBlockTyper typer(*this, m_document.GetTrainingSettings(), m_document.GetPathName());
    PageAnalysis::LayoutBuild build;
    build.reduced = m_page.ReducedPage();
    build.typer = &typer;
    build.rules = m_correctionByRules ? m_correctionByRules.get() : m_recogniser.get();
    build.objectName = objectName;
    Problems problems;
    Status built;
    // Off the interface thread: the worker has the new layout and reads the reduced page,
    // which nothing changes while the modal progress window is up.
    RunOffInterfaceThread(progress.get(), [&](IProgress* worker) {
        m_running = worker;
        build.progress = worker;
        built = PageAnalysis::BuildLayout(*layout, build, problems);
        m_running = nullptr;
    });
    const bool cancelled = progress && progress->CancelRequested();
    if (!built || cancelled) {
        progress.reset();
        // Cancel: the page as it was, and nothing to tell.
        if (!cancelled) {
            ShowProblems(problems);
            ShowProblem(built.problem());
        }
        giveBlocksBack();
        return;
    }

    if (m_page.IsEditingBlocks() && m_page.ReducedPage()) {
        m_page.EndBlockEditing();
        m_page.DropReducedPage();
    }
    m_page.SetLayout(std::move(layout), true);
    m_page.SetLayoutModified(true);
    progress.reset();
    ShowProblems(problems);
    const ViewMode mode = m_document.GetViewMode();
    if (layoutExisted && mode != ViewMode::Image && mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks)
        m_document.UpdateAllViews();
    else
        m_document.SetViewMode(ViewMode::Layout);
    emit m_document.Changed();
}

void CAnalysisCommands::SetCorrectionByRules(std::unique_ptr<PageAnalysis::ICorrectionByRules> rules)
{
    m_correctionByRules = std::move(rules);
}

void CAnalysisCommands::RestoreBasicBlocks()
{
    m_page.SetBasicBlocks(nullptr);
    m_page.DropReducedPage();
    if (m_document.IsModified()) m_page.RestorePageBits();
    m_page.EndBlockEditing();
    m_document.SetViewMode(m_returnMode == ViewMode::ImageInLayoutView ? ViewMode::Image : m_returnMode);
    m_document.UpdateAllViews();
}
