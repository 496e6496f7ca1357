/*
 * Drives the skew commands through the command table of a started program. These are Evaluate Skew
 * with its Skew Info dialog and the skew view, Evaluate Region, Skew Info, Accept Values, Rotate,
 * the skew view's popup, worker cancellation and view swaps between modes. Each test opens a page
 * with the fixture's Start, scripts modal dialogs with ModalScript and prompts with m_prompt. It
 * then checks the view mode, the page's skew, region and image bits, and which commands are
 * enabled. Expected dialog texts are built with SkewAngleDegrees, TruncateDecimals and
 * SkewDialogNumber from the page's own skew and width, so they match whatever the measurement
 * gives.
 */
#include "tests/shell/LongWork.h"
#include "tests/shell/PageFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "layout/dialogs/RotateDlg.h"
#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "layout/skew/Histogram.h"
#include "pipeline/SkewValues.h"
#include "shell/CommandIds.h"
#include "shell/ModifyBasicBlocksView.h"
#include "shell/PageViews.h"
#include "shell/SkewDialogs.h"
#include "shell/SkewView.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {

class SkewCommands : public ShellFixture {
protected:
    // Saves the generated text page as a PNG in the drive root and passes it as a start argument,
    // so the page is loaded when the program starts as root.
    void OpenTextPage()
    {
        const QString path = pagetest::SavePage(pagetest::TextPage(), driveRoot() + "/text.png");
        ASSERT_TRUE(Start("root", "s3cret", {path}));
        ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);
    }
    // Dialog labels carry their numeric id, written in decimal, as their object name.
    QString Label(QDialog& dialog, int id) { return dialog.findChild<QLabel*>(QString::number(id))->text(); }
};

TEST_F(SkewCommands, EvaluateSkewShowsTheSkewViewAndItsInformation)
{
    OpenTextPage();
    QString angle, region, type;
    ModalScript script;
    // The callback runs while the Skew Info dialog is modal, so the view mode checked inside it is
    // the one shown during the dialog.
    script.Then([&](QDialog& d) {
        EXPECT_EQ(Doc().GetViewMode(), ViewMode::Skew);
        angle = Label(d, CSkewInfoDlg::kIdSkewAngle);
        region = Label(d, CSkewInfoDlg::kIdRegion);
        type = Label(d, CSkewInfoDlg::kIdRegionType);
        ModalScript::Ok(d);
    });
    ASSERT_TRUE(Commands().Run(Cmd::EvaluateSkew));
    EXPECT_EQ(script.seen(), QStringList({CSkewInfoDlg::kIdDialog}));
    const auto& r = Doc().Page().SkewRegion();
    EXPECT_EQ(region, SkewRegionText(r[0], r[1]));
    EXPECT_EQ(type, "Text");
    // Skew Info shows the angle cut to 4 decimals, computed from the page's skew and its width.
    EXPECT_EQ(angle,
              SkewDialogNumber(TruncateDecimals(SkewAngleDegrees(Doc().Page().Skew(), Doc().Page().PageWidth()), 4)));
    EXPECT_GT(Doc().Page().SpreadFactor(), 0.0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);  // OK returns to where it began

    // Modify stays in the skew view; the skew view's commands are there.
    script.Then([](QDialog& d) { ModalScript::Click(d, CSkewInfoDlg::kModify); });
    // The script keeps its earlier entries, so this run takes the Modify answer queued just above.
    Commands().Run(Cmd::EvaluateSkew);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Skew);
    // The central widget is swapped on the event loop, so events are pumped before it is
    // inspected.
    QApplication::processEvents();
    EXPECT_NE(qobject_cast<CSkewView*>(Frame().centralWidget()), nullptr);
    EXPECT_FALSE(Enabled(Cmd::EvaluateSkew));
    EXPECT_FALSE(Enabled(Cmd::ViewSections));
    EXPECT_FALSE(Enabled(Cmd::HideColumnsSections));

    // Skew Info: angle to 3 decimals and the region.
    script.Then([&](QDialog& d) {
        angle = Label(d, CSkewDataDlg::kIdSkewAngle);
        ModalScript::Ok(d);
    });
    // Skew Info in the skew view opens Skew Data, not Skew Info.
    Commands().Run(Cmd::SkewInfo);
    EXPECT_EQ(script.seen().last(), CSkewDataDlg::kIdDialog);
    EXPECT_EQ(angle,
              SkewDialogNumber(TruncateDecimals(SkewAngleDegrees(Doc().Page().Skew(), Doc().Page().PageWidth()), 3)));
    // Accept Values leaves the skew view for the plain image view.
    Commands().Run(Cmd::AcceptValues);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(SkewCommands, TheSkewViewsPopupRunsTheWindowsSkewCommands)
{
    OpenTextPage();
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Click(d, CSkewInfoDlg::kModify); });
    Commands().Run(Cmd::EvaluateSkew);
    QApplication::processEvents();
    auto* view = qobject_cast<CSkewView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    // The popup is built from the skew view and its submenu. Entries are found by their command id
    // as object name.
    std::unique_ptr<QMenu> menu = BuildPagePopup(Frame(), *view, view->PopupSubMenu());
    ASSERT_NE(menu, nullptr);
    auto entry = [&](int id) { return menu->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(entry(Cmd::ViewColumns), nullptr);
    EXPECT_EQ(entry(Cmd::ViewColumns)->text(), "Evaluate Region");
    EXPECT_FALSE(entry(Cmd::ViewColumns)->isEnabled());  // it wants a layout
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    // The seen list accumulates across runs. The Skew Info comes from the Evaluate Skew above, and
    // the Skew Data from this entry.
    entry(Cmd::SkewInfo)->trigger();
    EXPECT_EQ(script.seen(), QStringList({CSkewInfoDlg::kIdDialog, CSkewDataDlg::kIdDialog}));

    // Enablement is fixed when the menu is built, so the popup is rebuilt after a layout is set.
    // `entry` captures `menu` by reference and so searches the new menu.
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    menu = BuildPagePopup(Frame(), *view, view->PopupSubMenu());
    ASSERT_TRUE(entry(Cmd::ViewColumns)->isEnabled());
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    entry(Cmd::ViewColumns)->trigger();  // the region's skew, then its Skew Data
    // Three dialogs in all: the earlier two and this Skew Data.
    EXPECT_EQ(script.seen().size(), 3);
    EXPECT_EQ(script.seen().last(), CSkewDataDlg::kIdDialog);
    entry(Cmd::AcceptValues)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(SkewCommands, APageWithoutPeakOffersTheManualCorrection)
{
    // The blank 800 by 1000 page gives no histogram peak. The first queued Ok answers that
    // message, and No declines the manual correction, leaving the image view.
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("blank.png", 800, 1000)}));
    m_prompt.Queue(PromptAnswer::Ok);
    m_prompt.Queue(PromptAnswer::No);
    Commands().Run(Cmd::EvaluateSkew);
    EXPECT_EQ(m_prompt.texts(),
              QStringList({"No histogram peak detected", "Do you want to manually correct the skew ?     "}));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);

    m_prompt.Clear();
    m_prompt.Queue(PromptAnswer::Ok);
    // Answering Yes enters the skew view with the region rows set to 1 and 20.
    m_prompt.Queue(PromptAnswer::Yes);
    Commands().Run(Cmd::EvaluateSkew);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Skew);
    EXPECT_EQ(Doc().Page().SkewRegion()[0], 1);
    EXPECT_EQ(Doc().Page().SkewRegion()[1], 20);
}

TEST_F(SkewCommands, EvaluateSkewFromModeFiveReturnsToTheImageView)
{
    OpenTextPage();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    // Starting from ImageInLayoutView, Evaluate Skew followed by OK ends in the plain image view,
    // not the mode it began in.
    Doc().ShowView(ViewMode::ImageInLayoutView);
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::ImageInLayoutView);
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    Commands().Run(Cmd::EvaluateSkew);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
}

TEST_F(SkewCommands, ThePlainImageViewWithALayoutHasNoAreasAndItsColumnsEntryEvaluatesTheRegion)
{
    OpenTextPage();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Commands().Run(Cmd::ViewLayout);
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    EXPECT_TRUE(Enabled(Cmd::ViewSections));
    EXPECT_TRUE(Enabled(Cmd::HideColumnsSections));

    // Evaluate Skew from the layout view, Modify, then Accept Values: the plain image view.
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Click(d, CSkewInfoDlg::kModify); });
    // Modify enters the skew view from the layout view. Accept Values then lands in the plain
    // image view, where the sections commands are off but ViewColumns runs Evaluate Region.
    Commands().Run(Cmd::EvaluateSkew);
    QApplication::processEvents();
    Commands().Run(Cmd::AcceptValues);
    QApplication::processEvents();
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_FALSE(Enabled(Cmd::ViewSections));
    EXPECT_FALSE(Enabled(Cmd::HideColumnsSections));
    ASSERT_TRUE(Enabled(Cmd::ViewColumns));
    script.Then([](QDialog& d) { ModalScript::Ok(d); });
    ASSERT_TRUE(Commands().Run(Cmd::ViewColumns));
    EXPECT_EQ(script.seen().last(), CSkewDataDlg::kIdDialog);
    EXPECT_EQ(script.unexpected(), 0);
}

// Evaluate Region measures the rows the user chose; rows without lines of text give no
// skew, and a hint after the Skew Data says why.
TEST_F(SkewCommands, EvaluateRegionSaysWhenTheRowsHoldNoText)
{
    OpenTextPage();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    struct Case {
        int firstRow, lastRow;
        QString hint;  // none: the skew is measured
    };
    // The first case covers text lines. The second has rows where no shear scores, and the third a
    // band holding a rule or a single line.
    const Case cases[] = {
        {300, 1500, {}},
        {2900, 3250, "No skew found: no shear of these rows scores above 0."},
        {336, 350, "No skew found: these rows hold a rule or a single line, not lines of text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow);
        // A nonzero skew is set before each case, so the zero checked at the end shows that
        // Evaluate Region wrote the skew.
        Doc().Page().SetSkewFromAngle(0.01L);
        Doc().Page().SetRegionRows(c.firstRow, c.lastRow);
        // Prompts are cleared and a fresh script made per case, so each case's hint and dialog are
        // compared alone.
        m_prompt.Clear();
        ModalScript script;
        script.Then([](QDialog& d) { ModalScript::Ok(d); });
        ASSERT_TRUE(Commands().Run(Cmd::EvaluateRegion));
        EXPECT_EQ(script.seen(), QStringList({CSkewDataDlg::kIdDialog}));
        EXPECT_EQ(m_prompt.texts(), c.hint.isEmpty() ? QStringList() : QStringList({c.hint}));
        EXPECT_EQ(Doc().Page().Skew(), 0);  // the page is straight, and no skew is 0 as well
    }
}

// Evaluate Region on a band of a page turned by a known angle: the Skew Data shows the turn,
// and the skew stays for Rotate.
TEST_F(SkewCommands, EvaluateRegionMeasuresTheBandOfATurnedPage)
{
    OpenTextPage();
    // The image is turned by -2 degrees, given in radians. The measured skew is expected near +2
    // degrees, within 0.1.
    ASSERT_EQ(Doc().Page().Image()->Rotate(DegreesToRadians(-2.0)), 1);
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().Page().SetRegionRows(1000, 1400);
    m_prompt.Clear();
    QString angle;
    ModalScript script;
    script.Then([&](QDialog& d) {
        angle = Label(d, CSkewDataDlg::kIdSkewAngle);
        ModalScript::Ok(d);
    });
    ASSERT_TRUE(Commands().Run(Cmd::EvaluateRegion));
    EXPECT_EQ(script.seen(), QStringList({CSkewDataDlg::kIdDialog}));
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    const double degrees = SkewAngleDegrees(Doc().Page().Skew(), Doc().Page().PageWidth());
    EXPECT_NEAR(degrees, 2.0, 0.1);
    // Skew Data shows the same angle cut to 3 decimals.
    EXPECT_EQ(angle, SkewDialogNumber(TruncateDecimals(degrees, 3)));
}

TEST_F(SkewCommands, RotateByZeroCountsAsARotation)
{
    OpenTextPage();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    // A copy of the image bytes taken before the rotation, to show that a turn by 0 leaves the
    // pixels unchanged.
    const std::vector<std::uint8_t> before(Doc().Page().ImageBits(),
                                           Doc().Page().ImageBits() + Doc().Page().Image()->GetImageSize());
    // A status message is set first, so the check below shows Rotate replaced it.
    Frame().ShowStatusMessage("Understand: 2 of 2 areas labelled (Date, Sender).");
    ModalScript script;
    script.Then([](QDialog& d) {
        ModalScript::SetText(d, CRotateDlg::kIdSkew, "0");
        ModalScript::Ok(d);
    });
    Commands().Run(Cmd::Rotate);
    // The status bar tells of the rotation, not of the command before it.
    EXPECT_EQ(Frame().StatusMessage(), "Rotate: the page was turned by 0 degrees.");
    ASSERT_EQ(script.seen(), QStringList({CRotateDlg::kIdDialog}));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Doc().Page().ImageBits()));
    // Even with the pixels unchanged, the document is modified, the layout is dropped, Save Layout
    // is off and the skew is reset to 0.
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_FALSE(Enabled(Cmd::SaveLayout));
    EXPECT_EQ(Doc().Page().Skew(), 0);
    // Exactly one prompt, an information box with the spread factor that ends in padding spaces.
    ASSERT_EQ(m_prompt.shown().size(), 1u);
    EXPECT_TRUE(m_prompt.texts()[0].startsWith("Image spread factor = "));
    EXPECT_TRUE(m_prompt.texts()[0].endsWith("       "));
    EXPECT_EQ(m_prompt.shown()[0].icon, PromptIcon::Information);
}

// Evaluate Skew, Evaluate Region and Rotate run on the worker; a Cancel there leaves the page,
// its skew and its layout as they were, shows no dialog after the work and says nothing.
TEST_F(SkewCommands, EachSkewCommandCancelledLeavesThePageAsItWas)
{
    OpenTextPage();
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().Page().SetRegionRows(300, 1500);
    // A distinct skew value that a cancelled command must leave untouched.
    Doc().Page().SetSkew(37);
    // Copies the current image bytes each time it is called, for comparison with the state before.
    const auto bits = [this] {
        return std::vector<std::uint8_t>(Doc().Page().ImageBits(),
                                         Doc().Page().ImageBits() + Doc().Page().Image()->GetImageSize());
    };
    const std::vector<std::uint8_t> before = bits();
    const std::array<int, 4> region = Doc().Page().SkewRegion();
    const bool hadSpread = Doc().Page().HasSpreadFactor();
    // Only Rotate asks for a dialog; it is given 5 degrees before its work is cancelled.
    for (const int command : {int(Cmd::EvaluateSkew), int(Cmd::EvaluateRegion), int(Cmd::Rotate)}) {
        SCOPED_TRACE(command);
        ModalScript script;
        if (command == Cmd::Rotate)
            script.Then([](QDialog& d) {
                ModalScript::SetText(d, CRotateDlg::kIdSkew, "5");
                ModalScript::Ok(d);
            });
        // `cancelled` counts the works cancelled while this object lives; each command is expected
        // to start exactly one.
        longwork::CancelEveryWork cancel;
        ASSERT_TRUE(Commands().Run(command));
        EXPECT_EQ(cancel.cancelled, 1);
        EXPECT_EQ(script.seen(), command == Cmd::Rotate ? QStringList({CRotateDlg::kIdDialog}) : QStringList());
        EXPECT_TRUE(bits() == before);
        EXPECT_EQ(Doc().Page().Skew(), 37);
        EXPECT_EQ(Doc().Page().SkewRegion(), region);
        EXPECT_EQ(Doc().Page().HasSpreadFactor(), hadSpread);
        EXPECT_EQ(Doc().Page().IsLayoutPresent(), 1);
        EXPECT_FALSE(Doc().IsModified());
        EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
        EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
        // After the cancel, no long operation is left running.
        EXPECT_FALSE(IsLongOperationRunning());
    }

    // Not cancelled, the same rotation turns the page.
    ModalScript script;
    script.Then([](QDialog& d) {
        ModalScript::SetText(d, CRotateDlg::kIdSkew, "5");
        ModalScript::Ok(d);
    });
    // The same 5-degree Rotate without a cancel changes the bits, resets the skew to 0 and
    // modifies the document.
    ASSERT_TRUE(Commands().Run(Cmd::Rotate));
    EXPECT_FALSE(bits() == before);
    EXPECT_EQ(Doc().Page().Skew(), 0);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(SkewCommands, ViewModesSwapTheViewOnlyWhenItsClassChanges)
{
    OpenTextPage();
    auto view = [&] { return Frame().centralWidget(); };
    EXPECT_NE(qobject_cast<CTiffView*>(view()), nullptr);
    // A guarded pointer to the first view shows when it is deleted.
    QPointer<QWidget> image = view();
    // One zoom step before the swap, to check that the zoom carries over to the new view.
    qobject_cast<CTiffView*>(view())->OnZoomIn();

    Doc().SetViewMode(ViewMode::Skew);
    ASSERT_NE(qobject_cast<CSkewView*>(view()), nullptr);
    EXPECT_FALSE(image.isNull());  // deleted later, not under the running command
    QApplication::processEvents();
    // The old view waits for a deferred delete. Posting DeferredDelete events deletes it, and the
    // guarded pointer turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(image.isNull());
    // The skew view casts to CTiffView and carries the zoom reached before the swap.
    EXPECT_EQ(qobject_cast<CTiffView*>(view())->GetZoomLevel(), 2);  // the zoom travels along

    Doc().SetViewMode(ViewMode::EditBasicBlocks);
    EXPECT_NE(qobject_cast<CModifyBasicBlocksView*>(view()), nullptr);
    Doc().SetViewMode(ViewMode::Image);
    // The class name is compared exactly, so a subclass of CTiffView would not pass.
    EXPECT_EQ(QString(view()->metaObject()->className()), "CTiffView");

    // Layout, Background and Image: from 1 the view is replaced, among 3, 4 and 5 it stays.
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Commands().Run(Cmd::ViewLayout);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    // The layout view's pointer is kept to show that the same widget is there after Background and
    // Image.
    QPointer<QWidget> layoutView = view();
    Commands().Run(Cmd::ViewBackground);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    Commands().Run(Cmd::ViewImage);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::ImageInLayoutView);
    Commands().Run(Cmd::ViewLayout);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    EXPECT_EQ(view(), layoutView.data());
}

}  // namespace
