// What a command family tells the document and asks of its view mode, and nothing more: the
// document keeps the view mode and tells the window and the command rules of every change.
// The document implements it; tests may give a family a fake.
#pragma once

#include "shell/ViewMode.h"

class IDocumentEvents {
public:
    virtual ~IDocumentEvents() = default;

    // Something the command rules or the status panes read has changed.
    virtual void StateChanged() = 0;
    // The views repaint from the document.
    virtual void UpdateAllViews() = 0;

    virtual ViewMode GetViewMode() const = 0;
    // Switches the view mode; a mode that needs another view widget brings it up.
    virtual void SetViewMode(ViewMode mode) = 0;
    // Another mode over the view that shows now (the modes that share the layout view).
    virtual void SetViewModeKeepingView(ViewMode mode) = 0;
    // The View menu's move to ImageInLayoutView, Layout or LayoutOverImage: the layout view
    // stays where it shows already.
    virtual void ShowView(ViewMode mode) = 0;
    // The view of the current mode is made again (one that lost its dialog).
    virtual void RenewView() = 0;
};
