/*
 * Tests for the modeless correction dialog. FakeHost stands in for the document and FakeView for
 * the layout view's selection, and the fixture connects the dialog to both in SetUp. Prompts are
 * captured by ScopedScriptedPrompt instead of being shown. Buttons are found by their numeric
 * object names and clicked directly. The tests check four kinds of behaviour: a split records and
 * applies a correction and then clears the selection; a press without a selection prompts the user
 * to select; a split that cannot apply is reported; and Group, Exit, Escape, close and window
 * moves reach the host and the view.
 */
#include "layout/dialogs/CorrectGlobalAnalysisDlg.h"
#include "layout/correction/CorrectionHost.h"
#include "layout/correction/LayoutSelection.h"
#include "platform/PromptService.h"
#include "tests/layout/CorrectionFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace CorrectionFixtures;

namespace {

// The document as the dialog sees it: a layout that corrections are applied to.
struct FakeHost : ICorrectionHost {
    // The fixture page has two columns, which the split and group tests select by index.
    std::unique_ptr<CLayout> layout = PageOfColumns(2);
    // Counters let the tests check that EndCorrection and ActivateMainWindow were called, and how
    // many times.
    int ends = 0;
    int activations = 0;

    CLayout* GetLayout() override { return layout.get(); }
    void AddCorrection(const QString& operation) override
    {
        layout->AddCorrection(operation);
        // The correction is applied as soon as it is added, so a test sees both the correction
        // list and the regions change after one click.
        layout->ApplyCorrection(1, operation, layout->GetRegionRows(), layout->GetRegionCols());
    }
    void EndCorrection() override { ++ends; }
    void ActivateMainWindow() override { ++activations; }
};

// The layout view's selection state.
struct FakeView : ILayoutSelection {
    // A nonzero value means there is a selection. The dialog resets it to 0 after acting on the
    // selection.
    int active = 0;
    int kind = kRegionNone;
    QString name;
    int groupMode = 0;
    int repaints = 0;

    void Select(int regionKind, const QString& regionName)
    {
        // Select sets all three fields together, as a double-click on a region would.
        active = 1;
        kind = regionKind;
        name = regionName;
    }
    int GetSelectionActive() const override { return active; }
    void SetSelectionActive(int value) override { active = value; }
    int GetRegionKind() const override { return kind; }
    QString GetSelectedName() const override { return name; }
    int GetGroupMode() const override { return groupMode; }
    void SetGroupMode(int value) override { groupMode = value; }
    // The group's first position and number stay 0, so group mode can be armed but no group is
    // ever completed here.
    int GetGroupFirstPosition() const override { return 0; }
    int GetGroupFirstNumber() const override { return 0; }
    void Repaint() override { ++repaints; }
};

class CorrectGlobalAnalysisDlgTest : public ::testing::Test {
protected:
    // The dialog is attached to the view and the host before every test, so each test starts with
    // a fresh, visible dialog.
    void SetUp() override { dialog.Create(&view, &host); }

    void Click(int id)
    {
        // Each button's object name is its control id written in decimal.
        auto* button = dialog.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void PressKey(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The key event goes straight to the dialog, so it sees Escape or Return even with no
        // focused child.
        QApplication::sendEvent(&dialog, &press);
    }

    // Members are built in declaration order, so the prompt capture exists before the dialog and
    // outlives it.
    ScopedScriptedPrompt prompt;
    FakeHost host;
    FakeView view;
    CCorrectGlobalAnalysisDlg dialog;
};

}  // namespace

const QString kSelectFirst =
    QStringLiteral("Select an area first: double-click a column or a section (a single click does not select it).");

TEST_F(CorrectGlobalAnalysisDlgTest, IsAModelessToolWindowWithFourButtons)
{
    EXPECT_EQ(dialog.objectName(), QString::number(CCorrectGlobalAnalysisDlg::kTemplate));
    EXPECT_EQ(dialog.windowTitle(), "Veltra++");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    const std::pair<int, const char*> buttons[] = {
        {1110, "Vertical Split"}, {1068, "Horizontal Split"}, {1069, "Group"}, {2, "Exit"}};
    for (const auto& [id, text] : buttons) {
        auto* button = dialog.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), text);
    }
}

TEST_F(CorrectGlobalAnalysisDlgTest, SplitsTheSelectedRegionOncePerSelection)
{
    view.Select(kRegionSections, LowerSectionName(0));
    const int before = host.activations;
    Click(CCorrectGlobalAnalysisDlg::kVerticalSplit);
    // The split text names the selected section; this single correction is then applied to the
    // host layout.
    EXPECT_EQ(host.layout->GetCorrections(), QStringList{"split(s_10_100_190_110) =. vertical"});
    EXPECT_EQ(Names(host.layout->GetSections()).count("_110_100_190_110"), 1);
    // After a successful split the selection is cleared and the main window is activated again.
    EXPECT_EQ(view.active, 0);
    EXPECT_GT(host.activations, before);

    // Without a new selection the next press splits nothing and says how to select.
    Click(CCorrectGlobalAnalysisDlg::kVerticalSplit);
    Click(CCorrectGlobalAnalysisDlg::kHorizontalSplit);
    EXPECT_EQ(host.layout->GetCorrections().size(), 1);
    // Two presses without a selection produce two identical information prompts and add no
    // correction.
    EXPECT_EQ(prompt.texts(), QStringList(2, kSelectFirst));
    for (const auto& shown : prompt.shown()) EXPECT_EQ(shown.icon, PromptIcon::Information);
    prompt.Clear();

    view.Select(kRegionColumns, ColumnName(1));
    Click(CCorrectGlobalAnalysisDlg::kHorizontalSplit);
    EXPECT_EQ(host.layout->GetCorrections().last(), "split(c_210_0_390_401) =. horizontal");
    // Splitting column 1 horizontally replaces it with two new columns that follow column 0.
    EXPECT_EQ(Names(host.layout->GetColumns()), (QStringList{ColumnName(0), "_210_0_390_20", "_210_100_390_401"}));
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(CorrectGlobalAnalysisDlgTest, SplitThatDoesNotApplyIsReported)
{
    struct Case {
        int kind;
        QString name;
        int button;
        const char* message;
    };
    // In each case the selected region cannot take the split: a vertical split on column 0, a
    // horizontal split on a lower section, and a region name the page does not have.
    const Case cases[] = {
        {kRegionColumns, ColumnName(0), CCorrectGlobalAnalysisDlg::kVerticalSplit, "Can't Vertical Split"},
        {kRegionSections, LowerSectionName(1), CCorrectGlobalAnalysisDlg::kHorizontalSplit, "Can't Horizontal Split"},
        {kRegionSections, "_1_2_3_4", CCorrectGlobalAnalysisDlg::kVerticalSplit, "Can't Vertical Split"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        prompt.Clear();
        const int repaints = view.repaints;
        view.Select(c.kind, c.name);
        Click(c.button);
        EXPECT_EQ(prompt.texts(), QStringList{c.message});
        // A failed split still repaints the view once and clears the selection, so the user has to
        // select again.
        EXPECT_EQ(view.repaints, repaints + 1);
        EXPECT_EQ(view.active, 0);
        EXPECT_TRUE(host.layout->GetCorrections().isEmpty());
    }
}

TEST_F(CorrectGlobalAnalysisDlgTest, GroupArmsTheViewOnlyWithASelection)
{
    auto* guide = dialog.findChild<QLabel*>(CCorrectGlobalAnalysisDlg::kIdGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->text(), CCorrectGlobalAnalysisDlg::kGuideText);
    // Without a selection, Group does not arm the view and shows the same select-first prompt.
    Click(CCorrectGlobalAnalysisDlg::kGroup);
    EXPECT_EQ(view.groupMode, 0);
    EXPECT_EQ(prompt.texts(), QStringList{kSelectFirst});

    view.Select(kRegionColumns, ColumnName(0));
    const int before = host.activations;
    Click(CCorrectGlobalAnalysisDlg::kGroup);
    EXPECT_EQ(view.groupMode, 1);
    // Once armed, the guide label changes to tell the user to double-click the second region.
    EXPECT_EQ(guide->text(), "Now double-click the area to group with the one selected.");
    EXPECT_EQ(view.active, 0);
    EXPECT_GT(host.activations, before);
    EXPECT_TRUE(host.layout->GetCorrections().isEmpty());
}

TEST_F(CorrectGlobalAnalysisDlgTest, ExitEscapeAndCloseEndTheCorrectionEnterDoesNot)
{
    Click(CCorrectGlobalAnalysisDlg::kExit);
    // Exit, Escape and the close request each call EndCorrection once.
    EXPECT_EQ(host.ends, 1);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(host.ends, 2);
    dialog.close();
    EXPECT_EQ(host.ends, 3);
    // The document decides when the window goes (here: it stays).
    EXPECT_TRUE(dialog.isVisible());

    view.Select(kRegionSections, LowerSectionName(0));
    // Return neither triggers a split nor ends the correction, even with a region selected.
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(host.layout->GetCorrections().isEmpty());
    EXPECT_EQ(host.ends, 3);
}

TEST_F(CorrectGlobalAnalysisDlgTest, MovingTheWindowGivesThePageBackAndRepaints)
{
    const int activations = host.activations;
    const int repaints = view.repaints;
    dialog.move(dialog.pos() + QPoint(15, 10));
    // Processing pending events delivers the move event, which is what activates the main window
    // and repaints the view.
    QApplication::processEvents();
    EXPECT_GT(host.activations, activations);
    EXPECT_GT(view.repaints, repaints);
}
