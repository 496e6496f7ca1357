// The correction of sections and columns by hand: Correct Global Analysis opens the
// correction tool window over the layout view (ViewMode::CorrectGlobalAnalysis); each tested
// operation the tool window or the layout view hands back is added to the layout and applied;
// the end asks whether the layout is correct and keeps it, or puts back the page's stored one.
#pragma once

#include "layout/correction/CorrectionHost.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CCommandTable;
class CDocumentNavigation;
class CDocumentWindowLink;
class CPageState;
class IDocumentEvents;

class CCorrectionSession : public ICorrectionHost {
public:
    CCorrectionSession(CPageState& page, CDocumentNavigation& navigation, IDocumentEvents& events,
                       CDocumentWindowLink& window);

    // Correct Global Analysis and its rule.
    void Register(CCommandTable& table);

    // Correct Global Analysis.
    void Start();
    // Appends and applies a tested operation, marks the layout modified, refreshes the views.
    void AddCorrection(const QString& operation) override;
    // "Is the layout correct?": Yes keeps the corrected layout, No puts back the page's
    // stored layout (or none), Cancel goes on correcting.
    void End();
    // ICorrectionHost, for the tool window.
    CLayout* GetLayout() override;
    void EndCorrection() override { End(); }
    void ActivateMainWindow() override;

    // The correction tool window while it is open, else nullptr.
    QWidget* Dialog() const { return m_dialog; }
    void SetDialog(QWidget* dialog) { m_dialog = dialog; }
    // Deletes the tool window at once (the page it worked on goes).
    void DestroyDialog();
    // Where a tool window of `size` (its frame) stands on the screen's `room` so that it covers
    // none of the page shown at `page` (screen coordinates): to the page's right, else to its
    // left, else on the side of the screen where it covers the least of the page.
    static QPoint ToolWindowPlace(const QRect& page, const QSize& size, const QRect& room);

private:
    // Called from the tool window's own button: it goes once its handler has returned.
    void CloseDialog();
    void ShowLayoutOverPage();

    CPageState& m_page;
    CDocumentNavigation& m_navigation;
    IDocumentEvents& m_events;
    CDocumentWindowLink& m_window;
    QPointer<QWidget> m_dialog;
};
