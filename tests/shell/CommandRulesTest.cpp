/*
 * Checks the shell's command-enabling rules and the status bar that goes with them. Each test logs
 * in through the fixture's Start, with an administrator or ordinary account and optionally a page,
 * and then changes document state through Doc(): modified flag, layout, layout-modified count,
 * view mode, or position in a stored document. It reads back the results through Enabled,
 * Commands() and Frame(). The rules are checked again when state changes, before a menu shows, and
 * when a command runs even if its action was left enabled.
 */
#include "tests/common/StoredNames.h"
#include "tests/shell/ShellFixture.h"

#include "layout/model/Layout.h"
#include "shell/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

// All helpers (Start, Enabled, Doc, Commands, Frame, m_prompt) come from ShellFixture; the fixture
// adds nothing.
class CommandRules : public ShellFixture {};

// Commands no user may lose and commands only administrators get.
const int kAlways[] = {Cmd::FileOpen, Cmd::AppExit, Cmd::AppAbout, Cmd::SetUpOcr, Cmd::SetUpTraining, Cmd::SetUpXml};
// The first two tests check this set both ways: all enabled for the administrator, all disabled
// for an ordinary user.
const int kAdministratorOnly[] = {
    Cmd::UserAdd,          Cmd::UserDelete,  Cmd::UserModify,  Cmd::StartLearningProcess, Cmd::StartRecognitionProcess,
    Cmd::DisplayProcesses, Cmd::ImportRules, Cmd::ExportRules, Cmd::BlocksLearningBatch,  Cmd::BlocksLearningTest};

TEST_F(CommandRules, AdministratorGetsTheAdministrationCommands)
{
    // The administrator account; the first two tests differ only in this login.
    ASSERT_TRUE(Start("root", "s3cret"));
    for (int id : kAlways) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : kAdministratorOnly) EXPECT_TRUE(Enabled(id)) << id;
    // Nothing open yet.
    for (int id : {Cmd::FileClose, Cmd::FileSave, Cmd::FileSaveAs, Cmd::EvaluateSkew, Cmd::AnalyzeLayout, Cmd::Classify,
                   Cmd::NextPage, Cmd::PreviousPage})
        EXPECT_FALSE(Enabled(id)) << id;
    // Importing a layout and creating or modifying a document need no open page, unlike the file
    // and analysis commands above.
    EXPECT_TRUE(Enabled(Cmd::ImportLayout));
    EXPECT_TRUE(Enabled(Cmd::CreateModifyDocument));
}

TEST_F(CommandRules, OrdinaryUserLacksThemAndIsRefusedWhenInvokingOne)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    for (int id : kAlways) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : kAdministratorOnly) EXPECT_FALSE(Enabled(id)) << id;

    // Counts calls of the add callback, so the test can prove the refused command never reached
    // it.
    int added = 0;
    Doc().SetUserAdministration({[&] { ++added; }, {}, {}});
    // A stale button or a shortcut still reaches the table: it asks again.
    Commands().Action(Cmd::UserAdd)->setEnabled(true);
    // Run checks the rule itself, so it returns false despite the enabled action.
    EXPECT_FALSE(Commands().Run(Cmd::UserAdd));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(m_prompt.texts(), QStringList({"This command is reserved to administrators."}));
    // The refusal also puts the action back to the state the rule gives.
    EXPECT_FALSE(Commands().Action(Cmd::UserAdd)->isEnabled());
}

TEST_F(CommandRules, AdministratorRunsUserAdministration)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    QStringList ran;
    Doc().SetUserAdministration({[&] { ran << "add"; }, [&] { ran << "delete"; }, [&] { ran << "modify"; }});
    // Run and QAction::trigger reach the same callbacks, given as add, delete and modify in that
    // order.
    EXPECT_TRUE(Commands().Run(Cmd::UserAdd));
    Commands().Action(Cmd::UserDelete)->trigger();
    Commands().Action(Cmd::UserModify)->trigger();
    EXPECT_EQ(ran, QStringList({"add", "delete", "modify"}));
}

TEST_F(CommandRules, ImageAndLayoutStatesDriveTheRules)
{
    // Start with one page open, so the image rules apply while the layout rules still do not.
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("p.png")}));
    EXPECT_TRUE(Enabled(Cmd::FileClose));
    EXPECT_FALSE(Enabled(Cmd::FileSave));  // just opened: not modified
    EXPECT_TRUE(Enabled(Cmd::EvaluateSkew));
    EXPECT_TRUE(Enabled(Cmd::ImageInfo));
    // Blocks-learning batch works without a loaded page, so opening one turns it off.
    EXPECT_FALSE(Enabled(Cmd::BlocksLearningBatch));  // a page is loaded
    EXPECT_FALSE(Enabled(Cmd::ImportLayout));
    EXPECT_FALSE(Enabled(Cmd::LayoutInfo));
    EXPECT_FALSE(Enabled(Cmd::ViewLayout));

    // Save and Save As follow the modified flag.
    Doc().SetModifiedFlag(true);
    EXPECT_TRUE(Enabled(Cmd::FileSave));
    EXPECT_TRUE(Enabled(Cmd::FileSaveAs));

    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass("invoice");
    Doc().Page().SetLayout(std::move(layout));
    // The layout is set straight on the page, so StateChanged is called before the checks.
    Doc().StateChanged();
    EXPECT_TRUE(Enabled(Cmd::LayoutInfo));
    EXPECT_TRUE(Enabled(Cmd::ViewLayout));
    EXPECT_TRUE(Enabled(Cmd::Understand));
    EXPECT_TRUE(Enabled(Cmd::Classify));
    // Saving the layout waits for a nonzero layout-modified count, set below.
    EXPECT_FALSE(Enabled(Cmd::SaveLayout));
    EXPECT_FALSE(Enabled(Cmd::Ocr));  // not understood yet
    EXPECT_TRUE(Frame().IsPaneEnabled(Pane::DocClass));
    EXPECT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:invoice");
    Doc().SetLayoutModified(1);
    EXPECT_TRUE(Enabled(Cmd::SaveLayout));

    // A document class of "reject" is enough to turn Understand off.
    Doc().Page().Layout()->SetDocumentClass("reject");
    EXPECT_FALSE(Enabled(Cmd::Understand));

    // Basic-block editing and correct global analysis switch most commands off.
    Doc().SetViewMode(ViewMode::EditBasicBlocks);
    for (int id : {Cmd::EvaluateSkew, Cmd::Rotate, Cmd::AnalyzeLayout, Cmd::Classify, Cmd::LayoutInfo})
        EXPECT_FALSE(Enabled(id)) << id;
    // FileOpen belongs to kAlways, so it stays on in this mode as well.
    Doc().SetViewMode(ViewMode::CorrectGlobalAnalysis);
    for (int id : {Cmd::GenerateXml, Cmd::DisplayProcesses, Cmd::Acquire, Cmd::CorrectGlobalAnalysis})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Cmd::FileOpen));
}

TEST_F(CommandRules, GreyedPanesShowTheirNamesAloneNotTheLastPagesNorMadeUpValues)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("p.png")}));
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass("letter");
    Doc().Page().SetLayout(std::move(layout));
    // Running ViewLayout and then UpdateCommands fills the panes from the page's layout.
    Commands().Run(Cmd::ViewLayout);
    Frame().UpdateCommands();
    ASSERT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:letter");

    // A new page without a layout, then nothing open: no pane keeps the last page's values.
    Doc().Page().SetLayout(nullptr);
    // With the layout removed and the page closed, each pane must fall back to its bare label.
    Commands().Run(Cmd::FileClose);
    Frame().UpdateCommands();
    EXPECT_FALSE(Frame().IsPaneEnabled(Pane::DocClass));
    EXPECT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:");
    EXPECT_EQ(Frame().PaneText(Pane::Level), "Level:");
    EXPECT_EQ(Frame().PaneText(Pane::BlockType), "Block Type:");
    EXPECT_EQ(Frame().PaneText(Pane::Page), "Page:");

    // A page of a classified document without a layout of its own shows the document's class.
    ASSERT_TRUE(Doc().OnOpenDocument(MakePage("q.png")));
    // The index is zero-based: index 1 of two paths shows as "2/2".
    Doc().Navigation().SetDocument("books", {"/a.tif", "/b.tif"}, 1);
    Doc().Navigation().SetCarriedClass(StoredName("book"));
    Frame().UpdateCommands();
    // The page has no layout, so the pane shows the class carried by the document.
    EXPECT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:book");
    EXPECT_EQ(Frame().PaneText(Pane::Page), "Page:2/2");
}

TEST_F(CommandRules, StoredDocumentPagesAndPanes)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("p.png")}));
    // Index 1 of three paths is a middle page, so both Next and Previous are enabled.
    Doc().Navigation().SetDocument("letters", {"/a.tif", "/b.tif", "/c.tif"}, 1);
    EXPECT_TRUE(Enabled(Cmd::NextPage));
    EXPECT_TRUE(Enabled(Cmd::PreviousPage));
    EXPECT_EQ(Frame().PaneText(Pane::Document), "Document:Multi Page");
    EXPECT_EQ(Frame().PaneText(Pane::Page), "Page:2/3");
    // Index 2 is the last page: moving forward is off and moving back stays on.
    Doc().Navigation().SetDocument("letters", {"/a.tif", "/b.tif", "/c.tif"}, 2);
    EXPECT_FALSE(Enabled(Cmd::NextPage));
    EXPECT_FALSE(Enabled(Cmd::LastPage));
    EXPECT_TRUE(Enabled(Cmd::FirstPage));
}

TEST_F(CommandRules, MenusReevaluateTheirRulesBeforeTheyShow)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    QAction* close = Commands().Action(Cmd::FileClose);
    close->setEnabled(true);  // stale
    // The menu bar's first action is taken to be the File menu.
    QMenu* file = Frame().menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    // Emitting aboutToShow by hand stands for opening the menu and makes the rules run again.
    emit file->aboutToShow();
    EXPECT_FALSE(close->isEnabled());
}

// A message longer than the room the panes leave is shortened in the middle: its end (the
// rule file's name) stays in sight, and the whole of it is the status bar's tool tip.
TEST_F(CommandRules, ALongStatusMessageKeepsItsEndInSight)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    // A fixed window width leaves a known room beside the panes, which the padded text below
    // overflows.
    Frame().resize(1600, 1000);
    const QString text = "Rules of the class book imported from " + QString(40, 'x') +
                         "/Veltra/Users/root/Rules/Under/book/bookNaxoTrain.rul";
    Frame().ShowStatusMessage(text);
    const QString shown = Frame().statusBar()->currentMessage();
    EXPECT_LT(shown.size(), text.size());
    EXPECT_TRUE(shown.endsWith("bookNaxoTrain.rul")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Rules of the")) << shown.toStdString();
    // StatusMessage keeps the full text even though the bar shows it shortened.
    EXPECT_EQ(Frame().StatusMessage(), text);
    EXPECT_EQ(Frame().statusBar()->toolTip(), text);

    // A short message is shown whole, and the tool tip is cleared.
    Frame().ShowStatusMessage("Layout saved.");
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Layout saved.");
    EXPECT_TRUE(Frame().statusBar()->toolTip().isEmpty());
}

}  // namespace
