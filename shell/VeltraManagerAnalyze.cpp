// Analyze Layout: the spread factor and the reduced page, the thresholds dialog, the
// segmentation into basic blocks, optional editing of the blocks, and the chain that turns
// them into a layout of five levels under the progress window.
#include "layout/Histogram.h"
#include "layout/Layout.h"
#include "layout/LevelLay.h"
#include "layout/PageImage.h"
#include "layout/ReducedBitmap.h"
#include "layout/TexturalFeatures.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "shell/ProgressWindow.h"
#include "shell/SkewValues.h"
#include "shell/VeltraManager.h"
#include "shell/WaitCursor.h"

#include <QApplication>
#include <new>

void CVeltraManager::ComputeThresholds(int& ch, int& cv, int& ca, int columns, double spreadFactor, int c)
{
    const SmoothingThresholds t = ::ComputeThresholds(columns, spreadFactor, c);
    ch = t.ch;
    cv = t.cv;
    ca = t.ca;
}

void CVeltraManager::OnAnalyzeLayout()
{
    if (!m_pageImage) return;
    WaitCursor wait;
    CPageImage& page = *m_pageImage;
    const float ratio = static_cast<float>(page.GetResolutionRatio());
    if (!m_spreadComputed) {
        const CHistogram histogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
        int pageBands = 0;
        m_spreadFactor = histogram.GetSpreadFactor(pageBands, ratio);
        m_spreadComputed = 1;
    }
    const bool firstAnalysis = !m_reducedBitmapFlag || !m_reducedBitmap;
    if (firstAnalysis) {
        try {
            m_reducedBitmap = std::make_unique<CReducedBitmap>(page.GetBits(), page.GetHeight(), page.GetWidth(),
                                                               page.GetBytesPerRow(), page.GetBytesPerRow(), 4);
        } catch (const std::bad_alloc&) {
            ShowMessage(QStringLiteral("Not enough memory to reduce the page image."), PromptIcon::Stop);
            return;
        }
        m_reducedBitmapFlag = 1;
    }
    const CReducedBitmap& reduced = *m_reducedBitmap;
    int c = 0;
    CHistogram(reduced.GetBits(), reduced.GetRows(), reduced.GetBytesPerRow()).GetSpreadFactor(c, ratio);
    const double maxSpreadFactor = MaxSpreadFactor(reduced.GetRows(), c);
    const SmoothingThresholds estimated =
        ProposeSmoothingThresholds(reduced.GetCols(), m_spreadFactor, c, page.GetResolution());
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
    for (;;) {
        dialog.SetThresholds(m_ch, m_cv, m_ca);
        dialog.SetSpreadFactor(m_editedSpreadFactor);
        answer = dialog.DoModal();
        if (answer == CSpreadFactorDlg::kRecompute) {
            m_editedSpreadFactor = dialog.GetSpreadFactor();
            ComputeThresholds(m_ch, m_cv, m_ca, reduced.GetCols(), m_editedSpreadFactor, c);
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
        if (typed >= 0 && typed <= maxSpreadFactor) m_editedSpreadFactor = typed;
        m_ch = dialog.GetCh();
        m_cv = dialog.GetCv();
        m_ca = dialog.GetCa();
        m_returnOnClick = 0;
        auto blocks = std::make_unique<CLevelLay>();
        {
            WaitCursor segmenting;
            const Status segmented = reduced.SegmentBlocks(*blocks, m_ch, m_cv, m_ca);
            segmenting.Restore();
            if (!ShowIfFailed(segmented)) return;
        }
        m_basicBlocks = std::move(blocks);
        if (answer == CSpreadFactorDlg::kModifyAnalysis) {
            try {
                m_savedPageBits.assign(page.GetBits(), page.GetBits() + page.GetImageSize());
            } catch (const std::bad_alloc&) {
                ShowMessage(QStringLiteral("Can't allocate enough memory for modify bitmap"), PromptIcon::None);
                m_basicBlocks.reset();
                m_modifying = 0;
                return;
            }
            m_modifying = 1;
            m_returnMode = m_viewMode;
            SetViewMode(6);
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

// The progress window while there is a screen to show it on.
struct ChainProgress {
    std::unique_ptr<CProgressWindow> window;
    NullProgress none;
    IProgress& Get() { return window ? static_cast<IProgress&>(*window) : none; }
    ChainProgress()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            window = std::make_unique<CProgressWindow>();
            window->show();
        }
    }
    void Phase(const QString& text, bool step)
    {
        IProgress& p = Get();
        if (step) p.StepIt();
        p.PeekAndPump();
        p.SetText(text);
    }
};

}  // namespace

void CVeltraManager::ContinueLayoutAnalysis()
{
    if (!m_basicBlocks) return;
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
    layout->SetLevel(kLevelBasicBlocks, std::move(m_basicBlocks));
    auto giveBlocksBack = [&] {
        m_basicBlocks = layout->SetLevel(kLevelBasicBlocks, std::make_unique<CLevelLay>());
        // The editing view lost its dialog with the answer: a fresh view brings it back.
        if (m_viewMode == 6) emit ViewModeChanged(6);
        emit Changed();
    };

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

    ChainProgress progress;
    progress.Get().SetRange(0, 3, 1);

    progress.Phase(QStringLiteral("Set Textural Features"), true);
    if (m_reducedBitmap) {
        CLevelLay& blocks = *layout->GetLevel(kLevelBasicBlocks);
        for (int i = 0; i < blocks.GetCount(); ++i)
            if (CBlock* block = blocks.GetAt(i)) ::ComputeTexturalFeatures(*m_reducedBitmap, *block);
    }

    progress.Phase(QStringLiteral("Basic Blocks Classification"), true);
    if (m_training.treePath.isEmpty()) m_training.treePath = Paths::UserTreeFile(m_login);
    if (!ClassifyBasicBlocks(*layout, progress.window.get())) {
        progress.window.reset();
        ShowMessage(QStringLiteral("Physical types of document blocks are not classified"), PromptIcon::Exclamation);
        giveBlocksBack();
        return;
    }

    try {
        progress.Phase(QStringLiteral("Global Analysis"), true);
        const int rows = m_reducedBitmap ? m_reducedBitmap->GetRows() : layout->GetImageLength() / 4;
        const int cols = m_reducedBitmap ? m_reducedBitmap->GetCols() : layout->GetImageWidth() / 4;
        layout->GlobalAnalysis(rows + 1, cols + 1);
        progress.Phase(QStringLiteral("Correct Global Analysis"), false);
        CorrectGlobalAnalysisByRules(*layout, objectName);
        progress.Phase(QStringLiteral("Local Analysis"), false);
        ShowProblems(layout->LocalAnalysis());
    } catch (const std::bad_alloc&) {
        progress.window.reset();
        ShowMessage(QStringLiteral("Not enough memory to analyse the layout."), PromptIcon::Stop);
        giveBlocksBack();
        return;
    } catch (const VeltraError& error) {
        progress.window.reset();
        ShowMessage(error.text(), PromptIcon::Stop);
        giveBlocksBack();
        return;
    }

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
    progress.window.reset();
    if (layoutExisted && m_viewMode != 1 && m_viewMode != 2 && m_viewMode != 6)
        UpdateAllViews();
    else
        SetViewMode(3);
    emit Changed();
}

void CVeltraManager::RestoreBasicBlocks()
{
    m_basicBlocks.reset();
    if (m_reducedBitmapFlag) {
        m_reducedBitmap.reset();
        m_reducedBitmapFlag = 0;
    }
    if (IsModified() && m_pageImage && !m_savedPageBits.empty() &&
        static_cast<long>(m_savedPageBits.size()) == m_pageImage->GetImageSize())
        std::copy(m_savedPageBits.begin(), m_savedPageBits.end(), m_pageImage->GetBits());
    m_savedPageBits.clear();
    m_savedPageBits.shrink_to_fit();
    m_modifying = 0;
    SetViewMode(m_returnMode == 5 ? 1 : m_returnMode);
    UpdateAllViews();
}
