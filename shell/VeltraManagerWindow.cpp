// What the document asks of the window that shows it, through IDocumentWindow only.
#include "shell/DocumentWindow.h"
#include "shell/LayoutView.h"
#include "shell/VeltraManager.h"

// Null when there is no window or when its document view is not a CLayoutView.
CLayoutView* CVeltraManager::ActiveLayoutView() const
{
    return m_window ? qobject_cast<CLayoutView*>(m_window->DocumentView()) : nullptr;
}

QWidget* CVeltraManager::ToolWindowParent() const
{
    return m_window ? m_window->ToolWindowParent() : nullptr;
}

void CVeltraManager::ActivateMainWindow()
{
    if (m_window) m_window->ActivateDocumentWindow();
}

// Like the other window calls here, it does nothing while the document has no window.
void CVeltraManager::ShowStatusMessage(const QString& text)
{
    if (m_window) m_window->ShowStatusMessage(text);
}

void CVeltraManager::SetStatusPane(int paneId, const QString& text)
{
    if (m_window) m_window->SetPaneText(paneId, text);
}
