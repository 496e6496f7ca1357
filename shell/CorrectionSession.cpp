/*
 * Drives the hand correction of the page layout through a tool window. Start switches to a layout
 * view, opens and places the window, and enters the correction mode. Each operation the window
 * hands back goes through AddCorrection. End closes the window and either keeps the layout or
 * restores the stored one. The tool window is held by a QPointer, which reads null once the window
 * is deleted elsewhere.
 */
#include "shell/CorrectionSession.h"

#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "layout/model/Layout.h"
#include "platform/PromptService.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentWindow.h"
#include "shell/LayoutView.h"

#include <QScreen>
#include <algorithm>

CCorrectionSession::CCorrectionSession(CPageState& page, CDocumentNavigation& navigation, IDocumentEvents& events,
                                       CDocumentWindowLink& window)
    : m_page(page),
      m_navigation(navigation),
      m_events(events),
      m_window(window)
{
}

void CCorrectionSession::Register(CCommandTable& table)
{
    table.Add({Cmd::CorrectGlobalAnalysis, "Correct Global Analysis", CommandRules::Keys("Alt+T"),
               "Correct sections and columns", [this] { Start(); },
               [this] {
                   // Start repeats these checks, as it is public and can be called without the
                   // table.
                   return CommandRules::HasImage(m_page) && CommandRules::HasLayout(m_page) &&
                          !CommandRules::Correcting(m_events);
               }});
}

CLayout* CCorrectionSession::GetLayout()
{
    return m_page.Layout();
}

void CCorrectionSession::ActivateMainWindow()
{
    m_window.Activate();
}

void CCorrectionSession::Start()
{
    if (!m_page.Layout() || !m_page.Image() || m_events.GetViewMode() == ViewMode::CorrectGlobalAnalysis) return;
    // The tool window works on the layout view: from the image view, the layout over the
    // page comes first.
    if (!m_window.ActiveLayoutView()) m_events.SetViewMode(ViewMode::LayoutOverImage);
    CLayoutView* view = m_window.ActiveLayoutView();
    // If there is still no layout view after the mode change, nothing opens.
    if (!view) return;
    auto* dialog = new CCorrectGlobalAnalysisDlg();
    // A tool window over the main window, which takes it along when the program ends.
    if (QWidget* parent = m_window.ToolWindowParent()) dialog->setParent(parent, dialog->windowFlags());
    m_dialog = dialog;
    dialog->Create(view, this);
    // Off the page's columns, which the user double-clicks to choose.
    if (const QScreen* screen = view->screen()) {
        const QRect page = view->PageOnScreen();
        // An empty page rectangle leaves the window where it was created.
        if (!page.isEmpty())
            dialog->move(ToolWindowPlace(page, dialog->frameGeometry().size(), screen->availableGeometry()));
    }
    m_window.Activate();
    m_events.SetViewMode(ViewMode::CorrectGlobalAnalysis);
    // Columns are shown when no areas are, since the user picks columns by double-clicking them.
    if (view->GetAreaDisplay() == CLayoutView::kAreasNone) view->SetAreaDisplay(CLayoutView::kAreasColumns);
    m_page.SetShowLabels(false);
    m_events.UpdateAllViews();
}

void CCorrectionSession::AddCorrection(const QString& operation)
{
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    layout->AddCorrection(operation);
    const Problems problems = layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
    ShowProblems(problems);
    // The modified mark is what enables Save Layout.
    m_page.SetLayoutModified(true);
    m_events.StateChanged();
    m_events.UpdateAllViews();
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
        // deleteLater is used because this runs from the window's own button handler.
        m_dialog->deleteLater();
    }
    m_dialog = nullptr;
}

void CCorrectionSession::End()
{
    const PromptAnswer answer = Prompt().MessageBox(QStringLiteral("Is the layout correct?"), kAppCaption,
                                                    PromptIcon::Question, PromptButtons::YesNoCancel);
    // Cancel keeps the window and the correction mode.
    if (answer == PromptAnswer::Cancel) {
        m_events.UpdateAllViews();
        m_window.Activate();
        return;
    }
    CloseDialog();
    if (CLayoutView* view = m_window.ActiveLayoutView()) view->SetAreaDisplay(CLayoutView::kAreasNone);
    if (answer == PromptAnswer::Yes) {
        // The corrected layout stays, modified, for Save Layout; the layout over the page.
        ShowLayoutOverPage();
        return;
    }
    CPageState& page = m_page;
    // No: the modified mark is dropped before the stored layout, or none, replaces the corrected
    // one.
    page.SetLayoutModified(false);
    const CLayout* stored =
        m_navigation.IsOpen() ? m_navigation.FindPageLayout(m_navigation.GetCurrentPageIndex() + 1) : nullptr;
    if (stored) {
        m_navigation.OpenLayout(stored->GetFileName(), *stored);
        // The view mode changes only when opening the stored layout left the correction mode on.
        if (m_events.GetViewMode() == ViewMode::CorrectGlobalAnalysis) ShowLayoutOverPage();
    } else {
        // Without a stored layout the page has none; the next click returns to the image.
        page.InvalidateLayout();
        page.SetReturnOnClick(true);
        ShowLayoutOverPage();
    }
    m_events.UpdateAllViews();
    m_events.StateChanged();
}

void CCorrectionSession::ShowLayoutOverPage()
{
    // From the correction mode the layout view stays: only the mode changes.
    if (CLayoutView* view = m_window.ActiveLayoutView()) view->SetToolBarVisible(true);
    m_events.SetViewModeKeepingView(ViewMode::LayoutOverImage);
    m_events.UpdateAllViews();
    m_events.StateChanged();
}

QPoint CCorrectionSession::ToolWindowPlace(const QRect& page, const QSize& size, const QRect& room)
{
    constexpr int kGap = 8;
    // The window's top follows the page's top but is pulled up so its bottom stays in room, and it
    // is never placed above room's top.
    const int top = std::max(room.top(), std::min(page.top(), room.bottom() + 1 - size.height()));
    if (page.right() + 1 + kGap + size.width() <= room.right() + 1) return {page.right() + 1 + kGap, top};
    if (page.left() - kGap - size.width() >= room.left()) return {page.left() - kGap - size.width(), top};
    // Example: room 1000 wide from x 0, page from x 150 to 749, window 300 wide. The right side
    // needs 750+8+300 = 1058 > 1000 and the left gives 150-8-300 < 0, so the window falls to a
    // screen edge. It covers 50 columns of the page at x 700 against 150 at x 0, so it goes right.
    const auto covered = [&](int x) { return QRect(QPoint(x, top), size).intersected(page).width(); };
    const int right = room.right() + 1 - size.width();
    return covered(right) <= covered(room.left()) ? QPoint(right, top) : QPoint(room.left(), top);
}
