// The main window's CAP, NUM and SCRL panes follow the lock keys on key events; its popup
// over an empty window offers Open, the Parameters, Blocks Learning and Acquisition
// sub-menus and Exit, and over a page image the zoom and page commands, all with the
// commands' own rules.
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "layout/model/Layout.h"
#include "shell/CommandIds.h"
#include "shell/LayoutView.h"
#include "shell/LockKeyState.h"
#include "shell/PageViews.h"
#include "shell/TiffView.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <map>

namespace {

using LockStates = std::map<LockKey, std::optional<bool>>;

class SimulatedLocks : public ILockKeyState {
public:
    explicit SimulatedLocks(std::shared_ptr<LockStates> states) : m_states(std::move(states)) {}
    std::optional<bool> IsOn(LockKey key) override { return (*m_states)[key]; }

private:
    std::shared_ptr<LockStates> m_states;
};

class MainFrameFixture : public ShellFixture {
protected:
    QStringList LockPanes()
    {
        return {Frame().PaneText(Pane::CapsLock), Frame().PaneText(Pane::NumLock), Frame().PaneText(Pane::ScrollLock)};
    }
};

TEST_F(MainFrameFixture, LockPanesFollowTheLockKeysOnKeyEventsAndStayEmptyWhenUnknown)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    // The offscreen platform has no way to ask.
    EXPECT_EQ(LockPanes(), (QStringList{"", "", ""}));

    auto states = std::make_shared<LockStates>();
    Frame().SetLockKeyState(std::make_unique<SimulatedLocks>(states));
    struct Case {
        std::optional<bool> caps, num, scroll;
        QStringList panes;
    };
    const Case cases[] = {
        {true, false, false, {"CAP", "", ""}},
        {false, true, true, {"", "NUM", "SCRL"}},
        {true, std::nullopt, true, {"CAP", "", "SCRL"}},
        {std::nullopt, std::nullopt, std::nullopt, {"", "", ""}},
    };
    for (const Case& c : cases) {
        *states = {{LockKey::CapsLock, c.caps}, {LockKey::NumLock, c.num}, {LockKey::ScrollLock, c.scroll}};
        QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        QCoreApplication::sendEvent(Frame().centralWidget(), &press);
        EXPECT_EQ(LockPanes(), c.panes);
    }
    // The panes keep their width whether lit or not.
    *states = {{LockKey::NumLock, true}};
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_NumLock, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &release);
    auto* num = Frame().findChild<QWidget*>(QString::number(Pane::NumLock));
    ASSERT_NE(num, nullptr);
    const int width = num->width();
    *states = {};
    QCoreApplication::sendEvent(&Frame(), &release);
    EXPECT_EQ(Frame().PaneText(Pane::NumLock), "");
    EXPECT_EQ(num->width(), width);
}

// The entries of a popup, one line each: sub-menu titles as a path, separators as "-",
// a trailing " (off)" for a disabled entry; "&" marks left out.
QStringList Describe(const QMenu& menu, const QString& path = {})
{
    QStringList lines;
    for (QAction* action : menu.actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (action->isSeparator())
            lines.append(path + "-");
        else if (action->menu())
            lines += Describe(*action->menu(), path + text + "/");
        else
            lines.append(path + text + (action->isEnabled() ? "" : " (off)"));
    }
    return lines;
}

TEST_F(MainFrameFixture, PopupOverAnEmptyWindowHasItsSubMenusWithTheCommandsRules)
{
    const QStringList entries = {"Open...",
                                 "-",
                                 "Parameters/Set Up OCR",
                                 "Parameters/Set Up Training",
                                 "Parameters/Set Up Html/Xml",
                                 "Blocks Learning/1: Batch",
                                 "Blocks Learning/2: Incremental",
                                 "Blocks Learning/3: Error-correction",
                                 "Blocks Learning/4: Test",
                                 "Acquisition/Acquire...",
                                 "Acquisition/Select Source...",
                                 "Acquisition/Acquisition Setup...",
                                 "-",
                                 "Exit"};
    const auto popup = [this] {
        auto* view = qobject_cast<CTiffView*>(Frame().centralWidget());
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(view->PopupSubMenu(), kMainFramePopup);
        return BuildPagePopup(Frame(), *view, kMainFramePopup);
    };

    // An administrator with nothing open may use every entry.
    ASSERT_TRUE(Start("root", "s3cret"));
    std::unique_ptr<QMenu> menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(*menu), entries);

    // An entry under the popup's own text runs its command.
    QList<int> ran;
    QObject::connect(&Commands(), &CCommandTable::CommandRan, &Frame(), [&ran](int id) { ran.append(id); });
    ModalScript dialogs;  // cancels whatever dialog the command opens
    QAction* xml = menu->actions().value(2)->menu()->actions().value(2);
    ASSERT_NE(xml, nullptr);
    xml->trigger();
    EXPECT_EQ(ran, QList<int>{Cmd::SetUpXml});

    // Blocks learning is an administrator's, and only while no page image is open.
    QStringList ordinary = entries;
    for (QString& line : ordinary)
        if (line.startsWith("Blocks Learning/")) line += " (off)";
    menu.reset();  // a child of the window the next start replaces
    ASSERT_TRUE(Start("user1", "pw1"));
    menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(*menu), ordinary);
    // A disabled entry under its own text does nothing.
    QList<int> ranNow;
    QObject::connect(&Commands(), &CCommandTable::CommandRan, &Frame(), [&ranNow](int id) { ranNow.append(id); });
    menu->actions().value(3)->menu()->actions().value(2)->trigger();
    EXPECT_TRUE(ranNow.isEmpty());
}

TEST_F(MainFrameFixture, PopupOverAPageImageHasItsZoomSubMenuAndPageCommands)
{
    ASSERT_TRUE(Start("user1", "pw1", {MakePage("page.png")}));
    auto* view = qobject_cast<CTiffView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->PopupSubMenu(), kImagePopup);
    std::unique_ptr<QMenu> menu = BuildPagePopup(Frame(), *view, kImagePopup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(*menu), (QStringList{"Zoom/In", "Zoom/Out", "-", "Evaluate Skew", "Rotate", "Analize Layout",
                                            "-", "Image Info", "-", "Close"}));

    // The zoom entries are the view's: at the largest level In is off, and Out steps back.
    while (view->OnZoomIn()) {}
    menu = BuildPagePopup(Frame(), *view, kImagePopup);
    QMenu* zoom = menu->actions().value(0)->menu();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(Describe(*zoom), (QStringList{"In (off)", "Out"}));
    zoom->actions().value(1)->trigger();
    EXPECT_EQ(view->GetZoomLevel(), 2);
}

TEST_F(MainFrameFixture, PopupOverALayoutCarriesTheWindowsCommands)
{
    ASSERT_TRUE(Start("user1", "pw1", {MakePage("page.png")}));
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().SetViewMode(ViewMode::Layout);
    auto* view = qobject_cast<CLayoutView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    std::unique_ptr<QMenu> menu(view->CreatePopupMenu(&Frame()));
    ASSERT_NE(menu, nullptr);
    // The window's own actions, so their rules and shortcuts are the menus' ones.
    EXPECT_EQ(menu->actions().value(0), Commands().Action(Cmd::FileClose));
    QMenu* viewMenu = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "View") viewMenu = action->menu();
    ASSERT_NE(viewMenu, nullptr);
    EXPECT_EQ(viewMenu->actions().value(1), Commands().Action(Cmd::ViewLayout));
    // The viewers under the popup's names run through the same table.
    ASSERT_EQ(viewMenu->actions().value(3)->text(), "Rules Description");
    EXPECT_EQ(viewMenu->actions().value(3)->isEnabled(), Commands().State(Cmd::ViewRuleDescription).enabled);
}

}  // namespace
