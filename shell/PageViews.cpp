/*
 * Picks the widget for each view mode and builds the page views' right-click popups. The makers
 * live in one table filled with defaults on first use; RegisterPageView replaces an entry and
 * CreatePageView calls it, falling back to a plain CTiffView. A popup is the view's own menu when
 * it offers one, otherwise one built from CommandEntries with actions from the main window's
 * command table.
 */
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
#include <vector>

namespace {

QHash<ViewMode, PageViewMaker>& Makers()
{
    // A function-local static is built on the first call, so a RegisterPageView made before any
    // view is created still finds the defaults and replaces the one for its mode.
    static QHash<ViewMode, PageViewMaker> makers{
        {ViewMode::Image, [](CVeltraManager& d) -> CTiffView* { return new CTiffView(d.Page()); }},
        {ViewMode::Skew, [](CVeltraManager& d) -> CTiffView* { return new CSkewView(d.Page()); }},
        {ViewMode::Layout, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d.Page(), d); }},
        {ViewMode::LayoutOverImage, [](CVeltraManager& d) -> CTiffView* { return new CLayoutView(d.Page(), d); }},
        {ViewMode::EditBasicBlocks,
         [](CVeltraManager& d) -> CTiffView* { return new CModifyBasicBlocksView(d.Page(), d.AnalysisCommands()); }},
    };
    return makers;
}

// One entry of a popup built from the main window's commands: a command (0 a separator),
// with the popup's own text where it differs from the menu's, or a sub-menu of entries.
struct PopupEntry {
    int id = 0;
    const char* text = nullptr;
    const char* subMenu = nullptr;
    std::vector<PopupEntry> entries = {};
};

// The popup entries the main window's commands serve, by sub-menu.
std::vector<PopupEntry> CommandEntries(int subMenu)
{
    // Any other sub-menu gives no entries, and BuildPagePopup then returns nullptr.
    switch (subMenu) {
    case kImagePopup:
        return {{0, nullptr, "Zoom", {{Cmd::ZoomIn, "&In"}, {Cmd::ZoomOut, "&Out"}}},
                {0},
                {Cmd::EvaluateSkew},
                {Cmd::Rotate},
                {Cmd::AnalyzeLayout, "&Analize Layout"},
                {0},
                {Cmd::ImageInfo},
                {0},
                {Cmd::FileClose}};
    case kMainFramePopup:
        return {
            {Cmd::FileOpen, "&Open..."},
            {0},
            {0, nullptr, "Parameters", {{Cmd::SetUpOcr}, {Cmd::SetUpTraining}, {Cmd::SetUpXml, "Set Up &Html/Xml"}}},
            {0,
             nullptr,
             "Blocks Learning",
             {{Cmd::BlocksLearningBatch},
              {Cmd::BlocksLearningIncremental},
              {Cmd::BlocksLearningErrorCorrection, "&3: Error-correction"},
              {Cmd::BlocksLearningTest}}},
            {0, nullptr, "Acquisition", {{Cmd::Acquire}, {Cmd::SelectSource}, {Cmd::AcquisitionSetup}}},
            {0},
            {Cmd::AppExit}};
    default: return {};
    }
}

// Where the popup names a command as the menu does, the command's own action stands in
// it; under another text an entry of its own runs the command, enabled by its rule.
void AddEntries(QMenu& menu, CCommandTable& table, const std::vector<PopupEntry>& entries)
{
    for (const PopupEntry& entry : entries) {
        if (entry.subMenu) {
            AddEntries(*menu.addMenu(QString::fromLatin1(entry.subMenu)), table, entry.entries);
            continue;
        }
        if (entry.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* command = table.Action(entry.id);
        // A command the table has no action for is left out without a trace.
        if (!command) continue;
        if (!entry.text) {
            // The command's own action is shared, so it keeps following the command's enabled
            // state.
            menu.addAction(command);
            continue;
        }
        QAction* own = menu.addAction(QString::fromLatin1(entry.text));
        own->setObjectName(command->objectName());
        own->setData(entry.id);
        own->setStatusTip(command->statusTip());
        own->setIcon(command->icon());
        // The copied state is fixed when the popup is built, which is why the commands are updated
        // before AddEntries.
        own->setEnabled(command->isEnabled());
        const int id = entry.id;
        // id is copied because entries is a temporary; with the table as context the connection
        // ends when the table goes.
        QObject::connect(own, &QAction::triggered, &table, [&table, id] { table.Run(id); });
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
    return new CTiffView(document.Page());
}

std::unique_ptr<QMenu> BuildPagePopup(CMainFrame& frame, CTiffView& view, int subMenu)
{
    std::unique_ptr<QMenu> menu(view.CreatePopupMenu(&frame));
    if (!menu) {
        const std::vector<PopupEntry> entries = CommandEntries(subMenu);
        if (entries.empty()) return nullptr;
        menu = std::make_unique<QMenu>(&frame);
        // Refreshes the enabled state that AddEntries copies into entries with their own text.
        frame.Commands().Update();
        AddEntries(*menu, frame.Commands(), entries);
    }
    return menu;
}

void ShowPagePopup(CMainFrame& frame, CTiffView& view, int subMenu, const QPoint& globalPos)
{
    // exec blocks until the menu closes; the menu is deleted as it goes out of scope right after.
    if (std::unique_ptr<QMenu> menu = BuildPagePopup(frame, view, subMenu)) menu->exec(globalPos);
}
