// The document's side of the correction of sections and columns by hand: the Correct
// Global Analysis command (ViewMode::CorrectGlobalAnalysis, the correction tool window over the layout view),
// and the two entry points the tool window and the layout view call back.
#include "shell/VeltraManager.h"

#include "layout/Layout.h"
#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "platform/PromptService.h"
#include "shell/DocumentWindow.h"
#include "shell/LayoutView.h"

CLayoutView* CVeltraManager::ActiveLayoutView() const
{
    return m_window ? qobject_cast<CLayoutView*>(m_window->DocumentView()) : nullptr;
}

void CVeltraManager::ActivateMainWindow()
{
    if (m_window) m_window->ActivateDocumentWindow();
}

void CVeltraManager::SetStatusPane(int paneId, const QString& text)
{
    if (m_window) m_window->SetPaneText(paneId, text);
}

void CVeltraManager::OnCorrectGlobalAnalysis()
{
    if (!GetLayout() || !m_page.Flags().imageLoaded || m_viewMode == ViewMode::CorrectGlobalAnalysis) return;
    // The tool window works on the layout view: from the image view, the layout over the
    // page comes first.
    if (!ActiveLayoutView()) SetViewMode(ViewMode::LayoutOverImage);
    CLayoutView* view = ActiveLayoutView();
    if (!view) return;
    auto* dialog = new CCorrectGlobalAnalysisDlg();
    // A tool window over the main window, which takes it along when the program ends.
    if (m_window) dialog->setParent(m_window->ToolWindowParent(), dialog->windowFlags());
    m_correctionDialog = dialog;
    dialog->Create(view, this);
    ActivateMainWindow();
    SetViewMode(ViewMode::CorrectGlobalAnalysis);
    if (view->GetAreaDisplay() == CLayoutView::kAreasNone) view->SetAreaDisplay(CLayoutView::kAreasColumns);
    m_page.Flags().showLabels = false;
    UpdateAllViews();
}

void CVeltraManager::AddCorrection(const QString& operation)
{
    CLayout* layout = GetLayout();
    if (!layout) return;
    layout->AddCorrection(operation);
    const Problems problems = layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
    ShowProblems(problems);
    SetLayoutModified(true);
    UpdateAllViews();
}

void CVeltraManager::CloseCorrectionDialog()
{
    // Called from the tool window's own button: it goes once its handler has returned.
    if (m_correctionDialog) {
        m_correctionDialog->hide();
        m_correctionDialog->deleteLater();
    }
    m_correctionDialog = nullptr;
}

void CVeltraManager::EndCorrection()
{
    const PromptAnswer answer = Prompt().MessageBox(QStringLiteral("Is the layout correct?"), kAppCaption,
                                                    PromptIcon::Question, PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel) {
        UpdateAllViews();
        ActivateMainWindow();
        return;
    }
    CloseCorrectionDialog();
    if (CLayoutView* view = ActiveLayoutView()) view->SetAreaDisplay(CLayoutView::kAreasNone);
    if (answer == PromptAnswer::Yes) {
        // The corrected layout stays, modified, for Save Layout; the layout over the page.
        ShowLayoutOverPage();
        return;
    }
    m_page.Flags().layoutModified = false;
    const CLayout* stored = m_navigation.IsOpen() ? FindPageLayout(GetPageNumber()) : nullptr;
    if (stored) {
        OpenLayout(stored->GetFileName(), *stored);
        if (m_viewMode == ViewMode::CorrectGlobalAnalysis) ShowLayoutOverPage();
    } else {
        // Without a stored layout the page has none; the next click returns to the image.
        m_page.InvalidateLayout();
        m_page.Flags().returnOnClick = true;
        ShowLayoutOverPage();
    }
    UpdateAllViews();
    emit Changed();
}

void CVeltraManager::ShowLayoutOverPage()
{
    // From the correction mode the layout view stays: only the mode changes.
    if (CLayoutView* view = ActiveLayoutView()) view->SetToolBarVisible(true);
    m_viewMode = ViewMode::LayoutOverImage;
    UpdateAllViews();
    emit Changed();
}
