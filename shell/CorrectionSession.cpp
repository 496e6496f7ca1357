#include "shell/CorrectionSession.h"

#include "layout/Layout.h"
#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "platform/PromptService.h"
#include "shell/DocumentWindow.h"
#include "shell/LayoutView.h"
#include "shell/VeltraManager.h"

CCorrectionSession::CCorrectionSession(CVeltraManager& document) : m_document(document) {}

void CCorrectionSession::Start()
{
    if (!m_document.GetLayout() || !m_document.IsImageLoaded() ||
        m_document.GetViewMode() == ViewMode::CorrectGlobalAnalysis)
        return;
    // The tool window works on the layout view: from the image view, the layout over the
    // page comes first.
    if (!m_document.ActiveLayoutView()) m_document.SetViewMode(ViewMode::LayoutOverImage);
    CLayoutView* view = m_document.ActiveLayoutView();
    if (!view) return;
    auto* dialog = new CCorrectGlobalAnalysisDlg();
    // A tool window over the main window, which takes it along when the program ends.
    if (QWidget* parent = m_document.ToolWindowParent()) dialog->setParent(parent, dialog->windowFlags());
    m_dialog = dialog;
    dialog->Create(view, &m_document);
    m_document.ActivateMainWindow();
    m_document.SetViewMode(ViewMode::CorrectGlobalAnalysis);
    if (view->GetAreaDisplay() == CLayoutView::kAreasNone) view->SetAreaDisplay(CLayoutView::kAreasColumns);
    m_document.Page().SetShowLabels(false);
    m_document.UpdateAllViews();
}

void CCorrectionSession::AddCorrection(const QString& operation)
{
    CLayout* layout = m_document.GetLayout();
    if (!layout) return;
    layout->AddCorrection(operation);
    const Problems problems = layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
    ShowProblems(problems);
    m_document.SetLayoutModified(true);
    m_document.UpdateAllViews();
}

void CCorrectionSession::DestroyDialog()
{
    if (m_dialog) delete m_dialog.data();
    m_dialog = nullptr;
}

void CCorrectionSession::CloseDialog()
{
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_dialog = nullptr;
}

void CCorrectionSession::End()
{
    const PromptAnswer answer = Prompt().MessageBox(QStringLiteral("Is the layout correct?"), kAppCaption,
                                                    PromptIcon::Question, PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel) {
        m_document.UpdateAllViews();
        m_document.ActivateMainWindow();
        return;
    }
    CloseDialog();
    if (CLayoutView* view = m_document.ActiveLayoutView()) view->SetAreaDisplay(CLayoutView::kAreasNone);
    if (answer == PromptAnswer::Yes) {
        // The corrected layout stays, modified, for Save Layout; the layout over the page.
        ShowLayoutOverPage();
        return;
    }
    CPageState& page = m_document.Page();
    page.SetLayoutModified(false);
    const CLayout* stored =
        m_document.IsStoredDocument() ? m_document.FindPageLayout(m_document.GetPageNumber()) : nullptr;
    if (stored) {
        m_document.OpenLayout(stored->GetFileName(), *stored);
        if (m_document.GetViewMode() == ViewMode::CorrectGlobalAnalysis) ShowLayoutOverPage();
    } else {
        // Without a stored layout the page has none; the next click returns to the image.
        page.InvalidateLayout();
        page.SetReturnOnClick(true);
        ShowLayoutOverPage();
    }
    m_document.UpdateAllViews();
    emit m_document.Changed();
}

void CCorrectionSession::ShowLayoutOverPage()
{
    // From the correction mode the layout view stays: only the mode changes.
    if (CLayoutView* view = m_document.ActiveLayoutView()) view->SetToolBarVisible(true);
    m_document.SetViewModeKeepingView(ViewMode::LayoutOverImage);
    m_document.UpdateAllViews();
    emit m_document.Changed();
}
