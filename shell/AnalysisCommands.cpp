/*
 * Runs the Analyze Layout command on the current page and the layout build that follows it.
 * OnAnalyzeLayout measures or reuses the spread factor, reduces the page on a first analysis and
 * proposes thresholds under a progress window. It then loops on the spread-factor dialog until OK,
 * Modify Analysis or Cancel. After segmentation into basic blocks, OK goes straight to
 * ContinueLayoutAnalysis, while Modify Analysis switches to block editing. Block editing ends
 * through the IBlockEditing overrides ContinueLayoutAnalysis or RestoreBasicBlocks. The page
 * state, file and view events are shared by reference, and the block typer and rules can be
 * replaced before a build.
 */
#include "shell/AnalysisCommands.h"

#include "classifier/TrainingSetup.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "pipeline/PageAnalysis.h"
#include "pipeline/SkewValues.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "relational/CorrectionByRules.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentUser.h"
#include "shell/ProgressWindow.h"
#include "shell/RecogniserWait.h"

#include <QApplication>
#include <new>

CAnalysisCommands::CAnalysisCommands(CPageState& page, CDocumentNavigation& navigation, const CDocumentUser& user,
                                     CTrainingSetup& training, IDocumentFile& file, IDocumentEvents& events)
    : m_page(page),
      m_navigation(navigation),
      m_user(user),
      m_training(training),
      m_file(file),
      m_events(events),
      m_recogniser(
          std::make_unique<CRecogniserCorrection>([this] { return m_user.Login(); }, AskToKeepWaitingForRecogniser))
{
}

void CAnalysisCommands::Register(CCommandTable& table)
{
    // The enable rule captures the page and events by reference, so it reads their current state
    // each time the table asks.
    const CPageState& page = m_page;
    const IDocumentEvents& events = m_events;
    table.Add({Cmd::AnalyzeLayout, "&Analyze Layout", CommandRules::Keys("Alt+A"), "Analyse the layout of the page",
               [this] { OnAnalyzeLayout(); }, [&page, &events] { return CommandRules::PageWork(page, events); }});
}

CAnalysisCommands::~CAnalysisCommands() = default;

void CAnalysisCommands::OnAnalyzeLayout()
{
    // With no image there is nothing to analyse, and no progress window opens.
    if (!m_page.Image()) return;
    const CPageImage& page = *m_page.Image();
    // The spread factor, the reduced page and the thresholds proposed are made on the worker
    // and kept once it has ended: a Cancel leaves the page as it was.
    const bool measureSpread = !m_page.HasSpreadFactor();
    // A page without a reduced bitmap is on its first analysis. Its reduced page is made now, and
    // the estimated thresholds become the page's thresholds.
    const bool firstAnalysis = !m_page.ReducedPage();
    double spread = measureSpread ? 0.0 : m_page.SpreadFactor();
    std::unique_ptr<CReducedBitmap> reducedPage;
    Status reducedMade;
    PageAnalysis::ThresholdProposal proposal;
    // Read before the worker starts; later analyses propose thresholds from this kept bitmap.
    const CReducedBitmap* keptReduced = m_page.ReducedPage();
    const WorkEnd prepared = RunLongWork(QStringLiteral("Analyze Layout"), [&](IProgress& progress) {
        progress.SetText(QStringLiteral("Measuring the spread factor"));
        if (measureSpread) spread = PageAnalysis::MeasureSpread(page);
        // A Cancel between steps returns from the worker early, and the command ends without
        // touching the page.
        if (progress.CancelRequested()) return;
        if (firstAnalysis) {
            progress.SetText(QStringLiteral("Reducing the page"));
            reducedMade = PageAnalysis::ReducePage(page, reducedPage);
            long long borderPixels = 0;
            // Borders are cleared only on a bitmap that was made; either failure leaves
            // reducedMade false, and the thresholds are not proposed.
            if (reducedMade) reducedMade = PageAnalysis::ClearPageBorders(*reducedPage, borderPixels);
            if (!reducedMade || progress.CancelRequested()) return;
        }
        progress.SetText(QStringLiteral("Proposing the thresholds"));
        proposal = PageAnalysis::ProposeThresholds(page, firstAnalysis ? *reducedPage : *keptReduced, spread);
    });
    if (prepared == WorkEnd::Cancelled) return;
    // The measured factor is stored even when reducing failed, so a retry skips the measurement.
    if (measureSpread) m_page.SetSpreadFactor(spread);
    if (!reducedMade) {
        ShowProblem(reducedMade.problem());
        return;
    }
    if (firstAnalysis) m_page.SetReducedPage(std::move(reducedPage));
    const CReducedBitmap& reduced = *m_page.ReducedPage();
    const double maxSpreadFactor = proposal.maxSpreadFactor;
    const SmoothingThresholds estimated = proposal.proposed;
    if (firstAnalysis) {
        // The edited factor starts at the measured one, so the dialog first shows the estimate.
        m_page.SetEditedSpreadFactor(m_page.SpreadFactor());
        m_page.SetThresholds(estimated);
    }

    // Each round shows the dialog afresh with the page's current values.
    QWidget* const parent = QApplication::activeWindow();
    int answer = 0;
    double typed = 0.0;
    SmoothingThresholds chosen;
    // Recompute and Estimated go round again. Any other answer (OK, Modify Analysis or Cancel)
    // leaves the loop with the dialog's three thresholds captured.
    for (;;) {
        const SmoothingThresholds& thresholds = m_page.Thresholds();
        CSpreadFactorDlg dialog({thresholds.ch, thresholds.cv, thresholds.ca, reduced.GetRows(), reduced.GetCols(),
                                 m_page.EditedSpreadFactor(), maxSpreadFactor},
                                parent);
        answer = dialog.DoModal();
        typed = dialog.GetSpreadFactor();
        if (answer == CSpreadFactorDlg::kRecompute) {
            m_page.SetEditedSpreadFactor(typed);
            // Recomputing uses the typed factor with the band height of the first proposal. For
            // example, typing 2.5 stores 2.5, and the next round shows thresholds computed from
            // it.
            m_page.SetThresholds(
                PageAnalysis::RecomputeThresholds(reduced, m_page.EditedSpreadFactor(), proposal.bandHeight));
        } else if (answer == CSpreadFactorDlg::kEstimated) {
            // Estimated restores both the measured factor and the first proposal's thresholds.
            m_page.SetEditedSpreadFactor(m_page.SpreadFactor());
            m_page.SetThresholds(estimated);
        } else {
            chosen = {dialog.GetCh(), dialog.GetCv(), dialog.GetCa()};
            break;
        }
    }

    if (answer == CSpreadFactorDlg::kOk || answer == CSpreadFactorDlg::kModifyAnalysis) {
        // Segmented on the worker before the page takes the values chosen: a Cancel there
        // ends the command as the dialog's Cancel does.
        std::unique_ptr<CLevelLay> blocks;
        Status segmented;
        const WorkEnd end = RunLongWork(QStringLiteral("Analyze Layout"), [&](IProgress& progress) {
            progress.SetText(QStringLiteral("Segmenting the page"));
            segmented = PageAnalysis::SegmentBasicBlocks(reduced, chosen, blocks);
        });
        if (end == WorkEnd::Cancelled) return EndWithoutAnalysis();
        // A typed factor outside 0 to maxSpreadFactor is not stored, though the thresholds still
        // are. With a maximum of 4.0, typing 5.0 keeps the previous edited factor.
        if (typed >= 0 && typed <= maxSpreadFactor) m_page.SetEditedSpreadFactor(typed);
        m_page.SetThresholds(chosen);
        m_page.SetReturnOnClick(false);
        // A failed segmentation is shown and ends the command, with the chosen thresholds kept and
        // no blocks set.
        if (!ShowIfFailed(segmented)) return;
        m_page.SetBasicBlocks(std::move(blocks));
        if (answer == CSpreadFactorDlg::kModifyAnalysis) {
            try {
                // Block editing starts from the file's current modified flag. An allocation
                // failure drops the blocks just set and leaves the view mode unchanged.
                m_page.BeginBlockEditing(m_file.IsModified());
            } catch (const std::bad_alloc&) {
                ShowMessage(QStringLiteral("Can't allocate enough memory for modify bitmap"), PromptIcon::None);
                m_page.SetBasicBlocks(nullptr);
                return;
            }
            // Remembered so that RestoreBasicBlocks can return to this view on Cancel.
            m_returnMode = m_events.GetViewMode();
            m_events.SetViewMode(ViewMode::EditBasicBlocks);
        } else {
            ContinueLayoutAnalysis();
        }
        return;
    }
    EndWithoutAnalysis();
}

void CAnalysisCommands::EndWithoutAnalysis()
{
    // A page with a layout keeps its reduced bitmap for the next analysis.
    if (!m_page.Layout()) m_page.DropReducedPage();
    m_page.SetReturnOnClick(false);
    m_events.StateChanged();
}

void CAnalysisCommands::ContinueLayoutAnalysis()
{
    // Without basic blocks there is nothing to build, and nothing changes.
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
    // The page gives up its basic blocks to the new layout. From here, every failure path must
    // return them through giveBlocksBack.
    layout->SetLevel(kLevelBasicBlocks, m_page.TakeBasicBlocks());
    auto giveBlocksBack = [&] {
        // Swapping an empty level into the layout gives the basic blocks back to the page.
        m_page.SetBasicBlocks(layout->SetLevel(kLevelBasicBlocks, std::make_unique<CLevelLay>()));
        // The editing view lost its dialog with the answer: a fresh view brings it back.
        if (m_events.GetViewMode() == ViewMode::EditBasicBlocks) m_events.RenewView();
        m_events.StateChanged();
    };

    // Page numbers are one-based, so index 0 gives page 1.
    const int pageNumber = m_navigation.GetCurrentPageIndex() + 1;
    const QString documentName = m_navigation.GetDocumentName();
    layout->SetDocumentName(documentName);
    layout->SetPageNumber(pageNumber);
    layout->SetPageCount(m_navigation.GetPageCount());
    layout->SetUserName(m_user.Login());
    // On page 1 the carried class is cleared before it is read, so only later pages receive a
    // class carried from earlier ones.
    if (pageNumber == 1) m_navigation.SetCarriedClass(std::nullopt);
    if (pageNumber >= 1) layout->SetDocumentClass(ClassLabelName::StoredIfAny(m_navigation.GetCarriedClass()));
    if (const CPageImage* page = m_page.Image()) {
        // The layout keeps the image height and width as short values.
        layout->SetImageLength(static_cast<short>(page->GetHeight()));
        layout->SetImageWidth(static_cast<short>(page->GetWidth()));
        layout->SetResolution(page->GetResolution());
    }
    const QString objectName = PageObjectName(documentName, pageNumber, m_navigation.GetPageCount());

    // The tree path is reset to the current user's tree before each build, whatever Set Up
    // Training chose.
    m_training.treeFilePath = m_training.TreeFileFor(m_user.Login());
    // The settings and the page's path as they are when the run begins: it runs on the worker.
    PageAnalysis::CDecisionTreeTyper treeTyper(m_file.GetPageWorkPath(), m_training.namesFilePath, m_training);
    PageAnalysis::LayoutBuild build;
    build.reduced = m_page.ReducedPage();
    // Objects set through SetBlockTyper and SetCorrectionByRules take precedence. Otherwise the
    // decision-tree typer made here and the recogniser correction are used.
    build.typer = m_blockTyper ? m_blockTyper.get() : &treeTyper;
    build.rules = m_correctionByRules ? m_correctionByRules.get() : m_recogniser.get();
    build.objectName = objectName;
    Problems problems;
    Status built;
    // The worker has the new layout and reads the reduced page, which nothing changes while
    // the work runs.
    const WorkEnd end = RunLongWork(QStringLiteral("Analyze Layout"), [&](IProgress& worker) {
        build.progress = &worker;
        built = PageAnalysis::BuildLayout(*layout, build, problems);
    });
    const bool cancelled = end == WorkEnd::Cancelled;
    // A failure shows the collected problems and then the build's own problem. Either way the
    // blocks go back to the page.
    if (!built || cancelled) {
        // Cancel: the page as it was, and nothing to tell.
        if (!cancelled) {
            ShowProblems(problems);
            ShowProblem(built.problem());
        }
        giveBlocksBack();
        return;
    }

    // When the build came from block editing, editing ends and the reduced bitmap is dropped; a
    // build straight from OK keeps it.
    if (m_page.IsEditingBlocks() && m_page.ReducedPage()) {
        m_page.EndBlockEditing();
        m_page.DropReducedPage();
    }
    m_page.SetLayout(std::move(layout), true);
    m_page.SetLayoutModified(true);
    ShowProblems(problems);
    const ViewMode mode = m_events.GetViewMode();
    // A page that already had a layout, in a view other than image, skew or block editing, is only
    // repainted. Otherwise the view switches to Layout.
    if (layoutExisted && mode != ViewMode::Image && mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks)
        m_events.UpdateAllViews();
    else
        m_events.SetViewMode(ViewMode::Layout);
    m_events.StateChanged();
}

void CAnalysisCommands::SetBlockTyper(std::unique_ptr<PageAnalysis::IBlockTyper> typer)
{
    m_blockTyper = std::move(typer);
}

void CAnalysisCommands::SetCorrectionByRules(std::unique_ptr<PageAnalysis::ICorrectionByRules> rules)
{
    m_correctionByRules = std::move(rules);
}

void CAnalysisCommands::PageEdited()
{
    m_file.SetModifiedFlag(true);
}

void CAnalysisCommands::RestoreBasicBlocks()
{
    // The blocks and the reduced page are dropped first, so the next Analyze Layout starts as a
    // first analysis.
    m_page.SetBasicBlocks(nullptr);
    m_page.DropReducedPage();
    // The page goes back to the bits it had, and so does its mark: a Cancel changes nothing.
    if (m_file.IsModified()) {
        // Only a modified file has edited bits to restore. The flag then follows whether the
        // restored bits differ from the saved ones.
        m_page.RestorePageBits();
        m_file.SetModifiedFlag(m_page.SavedBitsChanged());
    }
    m_page.EndBlockEditing();
    // A return mode of ImageInLayoutView is mapped to Image.
    m_events.SetViewMode(m_returnMode == ViewMode::ImageInLayoutView ? ViewMode::Image : m_returnMode);
    m_events.UpdateAllViews();
}
