// What the document asks of the window that shows it, and nothing more: the view widget it
// shows, the window as the parent of the document's tool windows, bringing it to the front,
// and the status-bar panes. The main window implements it and hands itself to the document.
#pragma once

#include <QString>

class QWidget;

class IDocumentWindow {
public:
    virtual ~IDocumentWindow() = default;
    // The view widget the window shows for the document's view mode, or nullptr.
    virtual QWidget* DocumentView() const = 0;
    // The parent of the document's tool windows (they go with it).
    virtual QWidget* ToolWindowParent() = 0;
    virtual void ActivateDocumentWindow() = 0;
    virtual void SetPaneText(int paneId, const QString& text) = 0;
    // What a command did, in the status bar until the next message.
    virtual void ShowStatusMessage(const QString& text) = 0;
};

class CLayoutView;

// The document's link to the window that shows it (none for a document without a window):
// what the command families ask of the window goes through it.
class CDocumentWindowLink {
public:
    void SetWindow(IDocumentWindow* window) { m_window = window; }
    // The layout view the window shows, or nullptr.
    CLayoutView* ActiveLayoutView() const;
    // The parent of the document's tool windows, or nullptr without a window.
    QWidget* ToolWindowParent() const;
    void Activate();
    void ShowStatusMessage(const QString& text);
    void SetPaneText(int paneId, const QString& text);

private:
    IDocumentWindow* m_window = nullptr;
};
