/*
 * Passes each request on to the window given by SetWindow. While none is set, the lookups answer
 * nullptr and the other calls do nothing.
 */
#include "shell/DocumentWindow.h"

#include "shell/LayoutView.h"

CLayoutView* CDocumentWindowLink::ActiveLayoutView() const
{
    // nullptr also when the shown view is not a CLayoutView.
    return m_window ? qobject_cast<CLayoutView*>(m_window->DocumentView()) : nullptr;
}

QWidget* CDocumentWindowLink::ToolWindowParent() const
{
    return m_window ? m_window->ToolWindowParent() : nullptr;
}

void CDocumentWindowLink::Activate()
{
    if (m_window) m_window->ActivateDocumentWindow();
}

void CDocumentWindowLink::ShowStatusMessage(const QString& text)
{
    if (m_window) m_window->ShowStatusMessage(text);
}

void CDocumentWindowLink::SetPaneText(int paneId, const QString& text)
{
    if (m_window) m_window->SetPaneText(paneId, text);
}
