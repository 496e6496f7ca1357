// The view widget of each view mode and the views' popup menus. The document's view modes
// pick the widget; the main window swaps it in and carries the zoom and scroll over.
// Layout and LayoutOverImage are the layout view's; ImageInLayoutView and
// CorrectGlobalAnalysis keep it.
#pragma once

#include "shell/ViewMode.h"

#include <functional>
#include <memory>

class CMainFrame;
class CTiffView;
class CVeltraManager;
class QMenu;
class QPoint;
class QWidget;

using PageViewMaker = std::function<CTiffView*(CVeltraManager& document)>;
// Replaces the view made for `mode`.
void RegisterPageView(ViewMode mode, PageViewMaker maker);
// A new view for the mode (image view for a mode without one of its own).
CTiffView* CreatePageView(ViewMode mode, CVeltraManager& document);
// The popup a right click in `view` asks for, or nullptr when it has none.
std::unique_ptr<QMenu> BuildPagePopup(CMainFrame& frame, CTiffView& view, int subMenu);
// Shows the popup a right click in `view` asks for.
void ShowPagePopup(CMainFrame& frame, CTiffView& view, int subMenu, const QPoint& globalPos);
