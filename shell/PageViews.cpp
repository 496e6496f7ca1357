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

QHash<ViewMode, PageViewMaker>& Makers()
{
    static QHash<ViewMode, PageViewMaker> makers{
        {ViewMode::Image, [](CVeltraManager& d) -> CTiffView* { return new CTiffView(d); }},
        {ViewMode::Skew, [](CVeltraManager& d) -> CTiffView* { return new CSkewView(d); }},
        {ViewMode::Layout, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d, d); }},
        {ViewMode::LayoutOverImage, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d, d); }},
        {ViewMode::EditBasicBlocks, [](CVeltraManager& d) -> CTiffView* { return new CModifyBasicBlocksView(d); }},
    };
    return makers;
}

// Stands for the Acquisition sub-menu in a list of popup entries.
constexpr int kAcquisitionSubMenu = -1;

// The popup entries the main window's commands serve, by sub-menu.
QList<int> CommandEntries(int subMenu)
{
    switch (subMenu) {
    case kImagePopup:
        return {Cmd::ZoomIn, Cmd::ZoomOut,   0, Cmd::EvaluateSkew, Cmd::Rotate, Cmd::AnalyzeLayout,
                0,           Cmd::ImageInfo, 0, Cmd::FileClose};
    case kMainFramePopup: return {Cmd::FileOpen, kAcquisitionSubMenu, 0, Cmd::AppExit};
    default: return {};
    }
}

}  // namespace

void RegisterPageView(ViewMode mode, PageViewMaker maker)
{
    Makers().insert(mode, std::move(maker));
}

CTiffView* CreatePageView(ViewMode mode, CVeltraManager& document)
{
    const auto found = Makers().constFind(mode);
    if (found != Makers().constEnd()) return (*found)(document);
    return new CTiffView(document);
}

std::unique_ptr<QMenu> BuildPagePopup(CMainFrame& frame, CTiffView& view, int subMenu)
{
    std::unique_ptr<QMenu> menu(view.CreatePopupMenu(&frame));
    if (!menu) {
        const QList<int> ids = CommandEntries(subMenu);
        if (ids.isEmpty()) return nullptr;
        menu = std::make_unique<QMenu>(&frame);
        frame.Commands().Update();
        for (int id : ids) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == kAcquisitionSubMenu) {
                QMenu* acquisition = menu->addMenu(QStringLiteral("Acquisition"));
                for (int entry : {Cmd::Acquire, Cmd::SelectSource, Cmd::AcquisitionSetup})
                    acquisition->addAction(frame.Commands().Action(entry));
            } else if (QAction* action = frame.Commands().Action(id))
                menu->addAction(action);
        }
    }
    return menu;
}

void ShowPagePopup(CMainFrame& frame, CTiffView& view, int subMenu, const QPoint& globalPos)
{
    if (std::unique_ptr<QMenu> menu = BuildPagePopup(frame, view, subMenu)) menu->exec(globalPos);
}
