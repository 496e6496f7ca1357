#include "shell/PageViews.h"

#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/LayoutView.h"
#include "shell/MainFrame.h"
#include "shell/ModifyBasicBlocksView.h"
#include "shell/SkewView.h"
#include "shell/TiffView.h"
#include "shell/VeltraManager.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <memory>

namespace {

QHash<int, PageViewMaker>& Makers()
{
    static QHash<int, PageViewMaker> makers{
        {1, [](CVeltraManager& d) -> CTiffView* { return new CTiffView(d); }},
        {2, [](CVeltraManager& d) -> CTiffView* { return new CSkewView(d); }},
        {3, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d, d); }},
        {4, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d, d); }},
        {6, [](CVeltraManager& d) -> CTiffView* { return new CModifyBasicBlocksView(d); }},
    };
    return makers;
}

// The popup entries the main window's commands serve, by sub-menu.
QList<int> CommandEntries(int subMenu)
{
    switch (subMenu) {
    case kImagePopup:
        return {Cmd::ZoomIn, Cmd::ZoomOut,   0, Cmd::EvaluateSkew, Cmd::Rotate, Cmd::AnalyzeLayout,
                0,           Cmd::ImageInfo, 0, Cmd::FileClose};
    case kMainFramePopup: return {Cmd::FileOpen, 0, Cmd::AppExit};
    default: return {};
    }
}

}  // namespace

void RegisterPageView(int mode, PageViewMaker maker)
{
    Makers().insert(mode, std::move(maker));
}

CTiffView* CreatePageView(int mode, CVeltraManager& document)
{
    const auto found = Makers().constFind(mode);
    if (found != Makers().constEnd()) return (*found)(document);
    return new CTiffView(document);
}

void ShowPagePopup(CMainFrame& frame, CTiffView& view, int subMenu, const QPoint& globalPos)
{
    std::unique_ptr<QMenu> menu(view.CreatePopupMenu(&frame));
    if (!menu) {
        const QList<int> ids = CommandEntries(subMenu);
        if (ids.isEmpty()) return;
        menu = std::make_unique<QMenu>(&frame);
        frame.Commands().Update();
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else if (QAction* action = frame.Commands().Action(id))
                menu->addAction(action);
        }
    }
    menu->exec(globalPos);
}
