// Analyze Layout: the spread factor and the reduced page, the thresholds dialog, the
// segmentation into basic blocks, optional editing of the blocks, and the chain that turns
// them into a layout of five levels under the progress window.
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
#include "shell/CorrectionByRules.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"

#include <QApplication>
#include <new>

// Does nothing without a page image. The spread factor is measured only while m_spreadComputed is
// clear; once set, later analyses reuse the stored factor.
void CVeltraManager::OnAnalyzeLayout()
{
    if (!m_pageImage) return;
    WaitCursor wait;
    CPageImage& page = *m_pageImage;
    if (!m_spreadComputed) {
        m_spreadFactor = PageAnalysis::MeasureSpread(page);
        m_spreadComputed = 1;
    }
    // A reduced bitmap kept from a cancelled analysis of a page with a layout skips the reduction
    // here. It also keeps the thresholds and spread factor the user last edited, because the
    // seeding below runs only on a first analysis.
    const bool firstAnalysis = !m_reducedBitmapFlag || !m_reducedBitmap;
    if (firstAnalysis) {
        const Status reducedPage = PageAnalysis::ReducePage(page, m_reducedBitmap);
        // On failure neither flag is set, so the next attempt reduces the page again; the busy
        // cursor is restored before the message appears.
        if (!reducedPage) {
            wait.Restore();
            ShowProblem(reducedPage.problem());
            return;
        }
        m_reducedBitmapFlag = 1;
    }
    const CReducedBitmap& reduced = *m_reducedBitmap;
    // The proposal is computed on every call, even with a reused bitmap, because the Estimated
    // answer and the Recompute band height both need it.
    const PageAnalysis::ThresholdProposal proposal = PageAnalysis::ProposeThresholds(page, reduced, m_spreadFactor);
    const double maxSpreadFactor = proposal.maxSpreadFactor;
    const SmoothingThresholds estimated = proposal.proposed;
    if (firstAnalysis) {
        m_editedSpreadFactor = m_spreadFactor;
        m_ch = estimated.ch;
        m_cv = estimated.cv;
        m_ca = estimated.ca;
    }

    wait.Restore();
    CSpreadFactorDlg dialog(QApplication::activeWindow());
    dialog.SetMaxSpreadFactor(maxSpreadFactor);
    dialog.SetLimits(reduced.GetRows(), reduced.GetCols());
    int answer = 0;
    // Recompute and Estimated only change the stored values and show the dialog again with them;
    // any other answer ends the loop with that answer kept.
    for (;;) {
        dialog.SetThresholds(m_ch, m_cv, m_ca);
        dialog.SetSpreadFactor(m_editedSpreadFactor);
        answer = dialog.DoModal();
        if (answer == CSpreadFactorDlg::kRecompute) {
            m_editedSpreadFactor = dialog.GetSpreadFactor();
            const SmoothingThresholds recomputed =
                PageAnalysis::RecomputeThresholds(reduced, m_editedSpreadFactor, proposal.bandHeight);
            m_ch = recomputed.ch;
            m_cv = recomputed.cv;
            m_ca = recomputed.ca;
        } else if (answer == CSpreadFactorDlg::kEstimated) {
            m_editedSpreadFactor = m_spreadFactor;
            m_ch = estimated.ch;
            m_cv = estimated.cv;
            m_ca = estimated.ca;
        } else {
            break;
        }
    }

    if (answer == CSpreadFactorDlg::kOk || answer == CSpreadFactorDlg::kModifyAnalysis) {
        const double typed = dialog.GetSpreadFactor();
        // A typed factor outside 0 to maxSpreadFactor is ignored and the previous edited factor
        // stays; for example, with a maximum of 3.5, typing 4 leaves it unchanged.
        if (typed >= 0 && typed <= maxSpreadFactor) m_editedSpreadFactor = typed;
        m_ch = dialog.GetCh();
        m_cv = dialog.GetCv();
        m_ca = dialog.GetCa();
        m_returnOnClick = 0;
        // The blocks are segmented into a local, so a failed segmentation returns before
        // m_basicBlocks is touched.
        std::unique_ptr<CLevelLay> blocks;
        {
            WaitCursor segmenting;
            const Status segmented = PageAnalysis::SegmentBasicBlocks(reduced, {m_ch, m_cv, m_ca}, blocks);
            segmenting.Restore();
            if (!ShowIfFailed(segmented)) return;
        }
        m_basicBlocks = std::move(blocks);
        if (answer == CSpreadFactorDlg::kModifyAnalysis) {
            try {
                // The whole page image is copied so RestoreBasicBlocks can put it back after
                // editing; if the copy cannot be allocated, the new blocks are dropped and the
                // editing mode is not entered.
                m_savedPageBits.assign(page.GetBits(), page.GetBits() + page.GetImageSize());
            } catch (const std::bad_alloc&) {
                ShowMessage(QStringLiteral("Can't allocate enough memory for modify bitmap"), PromptIcon::None);
                m_basicBlocks.reset();
                m_modifying = 0;
                return;
            }
            m_modifying = 1;
            // The view shown before editing is remembered; RestoreBasicBlocks returns to it.
            m_returnMode = m_viewMode;
            SetViewMode(ViewMode::EditBasicBlocks);
        } else {
            ContinueLayoutAnalysis();
        }
        return;
    }
    // Cancel: a page with a layout keeps its reduced bitmap for the next analysis.
    if (!m_layoutExists) {
        m_reducedBitmap.reset();
        m_reducedBitmapFlag = 0;
    }
    m_returnOnClick = 0;
    emit Changed();
}

namespace {

// The document's block typing: its replaceable classification, which shows its own messages.
class DocumentBlockTyper : public PageAnalysis::IBlockTyper {
public:
    explicit DocumentBlockTyper(CVeltraManager& document) : document_(document) {}
    // Forwards to the document's ClassifyBasicBlocks, mapping a nonzero result to success; the
    // Problems argument is left untouched because the classification reports its own messages.
    bool TypeBlocks(CLayout& layout, IProgress* progress, Problems&) override
    {
        return document_.ClassifyBasicBlocks(layout, progress) != 0;
    }

private:
    CVeltraManager& document_;
};

}  // namespace

// Turns the basic blocks segmented or edited under OnAnalyzeLayout into a full layout; it returns
// at once when there are no blocks.
void CVeltraManager::ContinueLayoutAnalysis()
{
    if (!m_basicBlocks) return;
    // This is read before m_layoutExists is set further down, so the view choice at the end knows
    // whether a layout was showing before this build.
    const int layoutExisted = m_layoutExists;
    // The new layout is built aside: the current one and the flags change only once it is
    // complete, and a failure hands the basic blocks back to the document.
    std::unique_ptr<CLayout> layout;
    try {
        layout = std::make_unique<CLayout>();
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Not enough memory for a new layout."), PromptIcon::Stop);
        return;
    }
    // The blocks are now owned by the new layout; every later failure must go through
    // giveBlocksBack.
    layout->SetLevel(kLevelBasicBlocks, std::move(m_basicBlocks));
    auto giveBlocksBack = [&] {
        // SetLevel hands back the level it replaces: putting in an empty level returns the
        // original blocks to m_basicBlocks.
        m_basicBlocks = layout->SetLevel(kLevelBasicBlocks, std::make_unique<CLevelLay>());
        // The editing view lost its dialog with the answer: a fresh view brings it back.
        if (m_viewMode == ViewMode::EditBasicBlocks) emit ViewModeChanged(ViewMode::EditBasicBlocks);
        emit Changed();
    };

    // m_currentPage is zero-based: index 0 gives page 1, which clears the carried document class
    // so a document's first page starts without one.
    const int pageNumber = m_currentPage + 1;
    layout->SetDocumentName(m_documentName);
    layout->SetPageNumber(pageNumber);
    layout->SetPageCount(GetPageCount());
    layout->SetUserName(m_login);
    if (pageNumber == 1) m_carriedClass.clear();
    if (pageNumber >= 1) layout->SetDocumentClass(m_carriedClass);
    if (m_pageImage) {
        layout->SetImageLength(static_cast<short>(m_pageImage->GetHeight()));
        layout->SetImageWidth(static_cast<short>(m_pageImage->GetWidth()));
        layout->SetResolution(m_pageImage->GetResolution());
    }
    const QString objectName = PageObjectName(m_documentName, pageNumber, GetPageCount());

    // When no decision-tree file has been chosen, the login's default tree file is used.
    if (m_training.treeFilePath.isEmpty()) m_training.treeFilePath = Paths::UserTreeFile(m_login);
    std::unique_ptr<CProgressWindow> progress = ShowProgressWindow();
    DocumentBlockTyper typer(*this);
    PageAnalysis::LayoutBuild build;
    build.reduced = m_reducedBitmap.get();
    build.typer = &typer;
    CRecogniserCorrection recogniser(m_login);
    // An installed correction object takes precedence; otherwise the local recogniser correction
    // is used. It lives until the function returns, so the pointer stays valid through
    // BuildLayout.
    build.rules = m_correctionByRules ? m_correctionByRules.get() : &recogniser;
    build.objectName = objectName;
    build.progress = progress.get();
    Problems problems;
    const Status built = PageAnalysis::BuildLayout(*layout, build, problems);
    if (!built) {
        // The progress window closes before the messages. The current m_layout and the flags are
        // untouched, and the blocks go back to the document.
        progress.reset();
        ShowProblems(problems);
        ShowProblem(built.problem());
        giveBlocksBack();
        return;
    }

    // After a successful build from the editing mode, the saved page bits and the reduced bitmap
    // are released and the editing mode ends.
    if (m_modifying && m_reducedBitmapFlag) {
        m_savedPageBits.clear();
        m_savedPageBits.shrink_to_fit();
        m_reducedBitmap.reset();
        m_reducedBitmapFlag = 0;
        m_modifying = 0;
    }
    m_layout = std::move(layout);
    m_layoutExists = 1;
    m_layoutModified = 1;
    m_featuresComputed = 1;
    progress.reset();
    ShowProblems(problems);
    // When a layout already existed and the view is not the image, skew or block editing, the
    // views are refreshed in place; otherwise the layout view is switched on.
    if (layoutExisted && m_viewMode != ViewMode::Image && m_viewMode != ViewMode::Skew &&
        m_viewMode != ViewMode::EditBasicBlocks)
        UpdateAllViews();
    else
        SetViewMode(ViewMode::Layout);
    emit Changed();
}

void CVeltraManager::SetCorrectionByRules(std::unique_ptr<PageAnalysis::ICorrectionByRules> rules)
{
    // Passing null makes ContinueLayoutAnalysis fall back to the recogniser correction for the
    // login.
    m_correctionByRules = std::move(rules);
}

// Leaves block editing without building a layout: it drops the blocks and the reduced bitmap, and
// puts the saved image back when the document is modified.
void CVeltraManager::RestoreBasicBlocks()
{
    m_basicBlocks.reset();
    if (m_reducedBitmapFlag) {
        m_reducedBitmap.reset();
        m_reducedBitmapFlag = 0;
    }
    // The saved bits are copied back only when their count equals the image's current size, so a
    // page whose image changed size is not overwritten.
    if (IsModified() && m_pageImage && !m_savedPageBits.empty() &&
        static_cast<long>(m_savedPageBits.size()) == m_pageImage->GetImageSize())
        std::copy(m_savedPageBits.begin(), m_savedPageBits.end(), m_pageImage->GetBits());
    m_savedPageBits.clear();
    m_savedPageBits.shrink_to_fit();
    m_modifying = 0;
    // ImageInLayoutView is not restored as itself; it returns to the plain image view.
    SetViewMode(m_returnMode == ViewMode::ImageInLayoutView ? ViewMode::Image : m_returnMode);
    UpdateAllViews();
}
