/*
 * Runs the layout analysis command end to end through the shell on a generated text page. Each
 * test opens the page and installs a block typer that marks every basic block as text and records
 * when and where it ran. The test then queues answers for the modal thresholds dialog in a
 * ModalScript before calling Commands().Run, because the dialog blocks the run until a queued step
 * closes it. The checks cover the document's layout, reduced bitmap, basic blocks, modified marks,
 * view mode and prompts after acceptance, after a Cancel at each stage, after a classifier
 * failure, and after editing the blocks by hand.
 */
#include "tests/shell/LongWork.h"
#include "tests/shell/PageFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestTypers.h"
#include "tests/store/ModalScript.h"

#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/image/PageImage.h"
#include "layout/image/ReducedBitmap.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "shell/CommandIds.h"
#include "shell/InterfaceThread.h"
#include "shell/ModifyBasicBlocksView.h"
#include "shell/ProgressWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {

class AnalyzeLayout : public ShellFixture {
protected:
    // Saves the generated text page under the drive root, starts the shell with it as the only
    // file, and replaces the analysis block typer. An ASSERT failure here returns only from this
    // helper.
    void OpenTextPage()
    {
        const QString path = pagetest::SavePage(pagetest::TextPage(), driveRoot() + "/text.png");
        ASSERT_TRUE(Start("root", "s3cret", {path}));
        ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);
        // Every basic block is text; the real classifier has its own tests.
        Doc().AnalysisCommands().SetBlockTyper(std::make_unique<shelltest::FunctionTyper>([this](CLayout& layout) {
            // Each call records what the classification saw: the call count, whether it ran off
            // the application's main thread, and the progress window text fetched on the interface
            // thread. For a normal run, phases ends up holding just the title shown during
            // classification.
            ++classified;
            typedOnWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            phases.append(OnInterfaceThread(progressText));
            if (whileTyping) OnInterfaceThread(whileTyping);
            shelltest::TypeAllAsText(layout);
            // False makes the command treat the classification as failed, as in
            // AClassifierFailureLeavesTheDocumentAsItWas.
            return classifierAnswer;
        }));
    }
    // Returns the first visible progress window among the top-level widgets, or null. Hidden
    // windows are skipped, so a window that has already closed is not reported.
    static CProgressWindow* progressWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CProgressWindow*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    static QString progressText()
    {
        CProgressWindow* window = progressWindow();
        return window ? window->Text() : QString();
    }
    // Dialog controls are found by object name, which is their numeric id written in decimal.
    static QString Edit(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id))->text(); }
    static void Press(QDialog& d, int id)
    {
        // Clicks the button named by the id through Qt's meta-object system.
        QMetaObject::invokeMethod(d.findChild<QPushButton*>(QString::number(id)), "click");
    }
    // Counts how many of levels 0 to 4 hold at least one block; each level adds the bool as 0 or
    // 1, so a complete five-level layout gives 5.
    int LevelCounts() const
    {
        int filled = 0;
        for (int level = 0; level < 5; ++level)
            filled += m_app->GetDocument()->Page().Layout()->GetBlockCount(level) > 0;
        return filled;
    }

    int classified = 0;
    // Returned by the typer; set to false to make the classification fail.
    bool classifierAnswer = true;
    bool typedOnWorker = false;
    std::function<void()> whileTyping;  // run on the interface thread while the blocks are typed
    // Progress texts seen by the typer, one per classification call.
    QStringList phases;
};

// Reads the values the dialog offers while it is up, and keeps the reduced bitmap pointer to check
// later that it outlives the command.
TEST_F(AnalyzeLayout, AcceptedThresholdsGiveAFiveLevelLayoutInTheLayoutView)
{
    OpenTextPage();
    const CReducedBitmap* reduced = nullptr;
    QString ch, cv, ca;
    ModalScript script;
    script.Then([&](QDialog& d) {
        reduced = Doc().Page().ReducedPage();
        ch = Edit(d, CSpreadFactorDlg::kIdCh);
        cv = Edit(d, CSpreadFactorDlg::kIdCv);
        ca = Edit(d, CSpreadFactorDlg::kIdCa);
        Press(d, CSpreadFactorDlg::kIdOk);
    });
    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    ASSERT_NE(reduced, nullptr);
    const SmoothingThresholds estimated = Doc().Page().Thresholds();
    // The dialog fields show exactly the thresholds the page estimated.
    EXPECT_EQ(ch.toInt(), estimated.ch);
    EXPECT_EQ(cv.toInt(), estimated.cv);
    EXPECT_EQ(ca.toInt(), estimated.ca);
    // The horizontal estimate is the reduced page width divided by 15 in integer division, for
    // example 600 columns give 40.
    EXPECT_EQ(estimated.ch, reduced->GetCols() / 15);

    EXPECT_EQ(classified, 1);
    // Classification runs on a worker thread, and the only progress text seen meanwhile is the
    // classification phase.
    EXPECT_TRUE(typedOnWorker);
    EXPECT_EQ(phases, QStringList({"Basic Blocks Classification"}));
    ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1);
    EXPECT_EQ(LevelCounts(), 5);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_EQ(Doc().Page().FeaturesComputed(), 1);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    EXPECT_EQ(Doc().Page().Layout()->GetImageWidth(), Doc().Page().PageWidth());
    EXPECT_EQ(Doc().Page().Layout()->GetUserName(), "root");
    // The user never learnt correction rules: no message about them.
    EXPECT_FALSE(m_prompt.texts().contains("Correct Global Analysis Rules not found into Data Base"));
    // The reduced bitmap stays while the layout exists.
    EXPECT_EQ(Doc().Page().ReducedPage(), reduced);
    // Switching to the background view keeps the layout shown, drawn over the image.
    Commands().Run(Cmd::ViewBackground);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_EQ(script.unexpected(), 0);
}

// The progress windows and the thresholds dialog close one after another: the keys are the
// main window's again afterwards, with the view holding the focus.
TEST_F(AnalyzeLayout, TheKeysReachTheWindowAgainAfterTheThresholdsDialog)
{
    OpenTextPage();
    // Activates the frame and lets the event loop settle first, so the check below compares
    // against a known active window.
    Frame().activateWindow();
    QCoreApplication::processEvents();
    ModalScript script;
    script.Then([](QDialog& d) { Press(d, CSpreadFactorDlg::kIdOk); });
    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    // The window system reports the activation as the event loop turns.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &Frame());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), &Frame());
    EXPECT_TRUE(Frame().centralWidget()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == Frame().centralWidget());
    EXPECT_EQ(script.unexpected(), 0);
}

// A first run stores 30 as the horizontal threshold, and a second run must offer it back.
TEST_F(AnalyzeLayout, ASecondAnalysisOffersTheLastValuesAndEstimatedRestoresThem)
{
    OpenTextPage();
    ModalScript script;
    script.Then([&](QDialog& d) {
        ModalScript::SetText(d, CSpreadFactorDlg::kIdCh, "30");
        Press(d, CSpreadFactorDlg::kIdOk);
    });
    Commands().Run(Cmd::AnalyzeLayout);
    ASSERT_EQ(Doc().Page().Thresholds().ch, 30) << m_prompt.texts().join("|").toStdString();
    // Same formula as the dialog's estimate, width / 15, computed here to compare against the
    // value shown after Estimated.
    const int estimatedCh = Doc().Page().ReducedPage()->GetCols() / 15;

    QString offered, afterEstimated;
    script.Then([&](QDialog& d) {
        offered = Edit(d, CSpreadFactorDlg::kIdCh);
        // Estimated shows the same dialog object again. Clearing the property lets the script's
        // next step handle it as a new showing.
        d.setProperty("scripted", false);  // the same dialog shows again
        Press(d, CSpreadFactorDlg::kEstimated);
    });
    script.Then([&](QDialog& d) {
        afterEstimated = Edit(d, CSpreadFactorDlg::kIdCh);
        ModalScript::Cancel(d);
    });
    Commands().Run(Cmd::AnalyzeLayout);
    EXPECT_EQ(offered, "30");
    EXPECT_EQ(afterEstimated, QString::number(estimatedCh));
    // Cancel on a page with a layout keeps the reduced bitmap.
    EXPECT_NE(Doc().Page().ReducedPage(), nullptr);
    EXPECT_EQ(script.unexpected(), 0);
}

// With no layout on the page, cancelling the dialog leaves no reduced bitmap and no layout behind.
TEST_F(AnalyzeLayout, CancelWithoutLayoutReleasesTheReducedBitmap)
{
    OpenTextPage();
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Cancel(d); });
    Commands().Run(Cmd::AnalyzeLayout);
    EXPECT_EQ(Doc().Page().ReducedPage(), nullptr);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
}

// The page's preparation for the thresholds dialog and its segmentation after it run on the
// worker too: a Cancel of either ends the command with no dialog after it, no reduced page,
// spread factor or blocks kept, and nothing told.
TEST_F(AnalyzeLayout, CancelWhileThePageIsPreparedOrSegmentedKeepsNothing)
{
    OpenTextPage();
    const QStringList toldBefore = m_prompt.texts();
    // Case 1 cancels the first progress window, the page preparation before the dialog. Case 2
    // accepts the dialog, then cancels the second progress window, the segmentation.
    for (const int cancelled : {1, 2}) {
        SCOPED_TRACE(cancelled);
        int shown = 0;
        SetLongWorkShownHook([&](CProgressWindow& window) {
            // Counts each progress window as it appears and presses Cancel on the one chosen for
            // this case.
            if (++shown == cancelled) longwork::CancelButton(window)->click();
        });
        ModalScript script;
        if (cancelled == 2) script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
        Commands().Run(Cmd::AnalyzeLayout);
        // Removes the hook so it cannot fire in the next iteration or in later commands.
        SetLongWorkShownHook({});
        EXPECT_EQ(shown, cancelled);
        // The dialog appears only in case 2, where the cancel comes after it.
        EXPECT_EQ(script.seen(), cancelled == 2 ? QStringList({CSpreadFactorDlg::kIdDialog}) : QStringList());
        EXPECT_EQ(Doc().Page().ReducedPage(), nullptr);
        EXPECT_EQ(Doc().Page().BasicBlocks(), nullptr);
        EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
        // Only the cancel before the dialog is checked for leaving no spread factor.
        if (cancelled == 1) {
            EXPECT_FALSE(Doc().Page().HasSpreadFactor());
        }
        EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
        EXPECT_EQ(m_prompt.texts(), toldBefore);
        EXPECT_FALSE(IsLongOperationRunning());
    }
}

TEST_F(AnalyzeLayout, AClassifierFailureLeavesTheDocumentAsItWas)
{
    // An empty layout with its modified mark cleared stands as the previous result that a failed
    // classification must keep.
    OpenTextPage();
    auto previous = std::make_unique<CLayout>();
    CLayout* kept = previous.get();
    Doc().Page().SetLayout(std::move(previous));
    Doc().SetLayoutModified(0);
    classifierAnswer = false;
    ModalScript script;
    script.Then([](QDialog& d) { Press(d, CSpreadFactorDlg::kIdOk); });
    Commands().Run(Cmd::AnalyzeLayout);
    // The user is told about the failure, and the old layout, marks and view are all unchanged.
    EXPECT_TRUE(m_prompt.texts().contains("Physical types of document blocks are not classified"));
    EXPECT_EQ(Doc().Page().Layout(), kept);
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_EQ(Doc().Page().FeaturesComputed(), 0);
    // The basic blocks handed to the classification come back to the page and are not empty.
    ASSERT_NE(Doc().Page().BasicBlocks(), nullptr);  // back with the document, owned once
    EXPECT_GT(Doc().Page().BasicBlocks()->GetCount(), 0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
}

TEST_F(AnalyzeLayout, CancelDuringTheBuildLeavesThePageAsItWasAndAnotherRunCompletes)
{
    // Sets up the same previous layout as the failure test, but this time the user cancels while
    // the blocks are being typed.
    OpenTextPage();
    auto previous = std::make_unique<CLayout>();
    CLayout* kept = previous.get();
    Doc().Page().SetLayout(std::move(previous));
    Doc().SetLayoutModified(0);
    const QStringList toldBefore = m_prompt.texts();
    bool cancelShown = false;
    // Runs on the interface thread from inside the typer. It presses the progress window's Cancel
    // button after recording that the button was visible and labelled Cancel. An ASSERT failure
    // here leaves only this lambda.
    whileTyping = [&] {
        CProgressWindow* window = progressWindow();
        ASSERT_NE(window, nullptr);
        auto* cancel = window->findChild<QPushButton*>(QString::number(CProgressWindow::kIdCancel));
        ASSERT_NE(cancel, nullptr);
        cancelShown = cancel->isVisible() && cancel->text() == "Cancel";
        cancel->click();
    };
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
    Commands().Run(Cmd::AnalyzeLayout);
    EXPECT_TRUE(cancelShown);
    // The typer still ran once, but its result is dropped: the layout, marks, view and prompts are
    // as before, and no long operation is left running.
    EXPECT_EQ(classified, 1);
    EXPECT_EQ(Doc().Page().Layout(), kept);
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_EQ(Doc().Page().FeaturesComputed(), 0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(m_prompt.texts(), toldBefore);
    EXPECT_FALSE(IsLongOperationRunning());
    ASSERT_NE(Doc().Page().BasicBlocks(), nullptr);

    // With the hook cleared, a second run on the same page completes and replaces the previous
    // layout with a full five-level one.
    whileTyping = nullptr;
    script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
    Commands().Run(Cmd::AnalyzeLayout);
    ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1);
    EXPECT_NE(Doc().Page().Layout(), kept);
    EXPECT_EQ(LevelCounts(), 5);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(AnalyzeLayout, EditingBlocksThenCancelRestoresThePageAndContinueAnalyses)
{
    OpenTextPage();
    // Copies the page image bytes so the test can tell when block editing changes them and when a
    // Cancel restores them.
    const std::vector<std::uint8_t> original(Doc().Page().ImageBits(),
                                             Doc().Page().ImageBits() + Doc().Page().Image()->GetImageSize());
    ModalScript script;
    // Modify analysis switches to the block editing view instead of building the layout.
    script.Then([](QDialog& d) { Press(d, CSpreadFactorDlg::kModifyAnalysis); });
    Commands().Run(Cmd::AnalyzeLayout);
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::EditBasicBlocks);
    EXPECT_EQ(Doc().Page().IsEditingBlocks(), 1);
    auto* view = qobject_cast<CModifyBasicBlocksView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    // The instructions stay on screen above the main window, which owns them.
    ASSERT_NE(view->GetDialog(), nullptr);
    EXPECT_TRUE(view->GetDialog()->isVisible());
    EXPECT_EQ(view->GetDialog()->parentWidget(), &Frame());
    EXPECT_TRUE(view->GetDialog()->isWindow());
    const int count = Doc().Page().BasicBlocks()->GetCount();
    const Rect first = Doc().Page().BasicBlocks()->GetAt(0)->GetRect();
    // The first block's rectangle times four, passed through ScaleRectToZoom, gives its top-left
    // corner in view coordinates, where the delete is applied.
    Rect zoomed(first.left * 4, first.top * 4, first.right * 4, first.bottom * 4);
    view->ScaleRectToZoom(zoomed);
    ASSERT_TRUE(view->DeleteBlockAt(QPoint(zoomed.left, zoomed.top)));
    EXPECT_EQ(Doc().Page().BasicBlocks()->GetCount(), count - 1);
    // Deleting a block changes the image bytes as well as the block count.
    EXPECT_FALSE(std::equal(original.begin(), original.end(), Doc().Page().ImageBits()));

    // Cancel leaves editing, drops the blocks and restores the original bytes.
    view->RunViewCommand(CModifyBasicBlocksView::kCancel);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(Doc().Page().IsEditingBlocks(), 0);
    EXPECT_EQ(Doc().Page().BasicBlocks(), nullptr);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), Doc().Page().ImageBits()));

    // A second editing run ended with Continue builds the layout and, from then on, no reduced
    // page is kept.
    script.Then([](QDialog& d) { Press(d, CSpreadFactorDlg::kModifyAnalysis); });
    Commands().Run(Cmd::AnalyzeLayout);
    ASSERT_EQ(Doc().GetViewMode(), ViewMode::EditBasicBlocks);
    qobject_cast<CModifyBasicBlocksView*>(Frame().centralWidget())->RunViewCommand(CModifyBasicBlocksView::kContinue);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 1);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    EXPECT_EQ(Doc().Page().IsEditingBlocks(), 0);
    EXPECT_EQ(Doc().Page().ReducedPage(), nullptr);  // released after editing
}

// A cancelled editing of the basic blocks changes nothing: the page is not marked changed
// (Close asks nothing), and a page changed before the editing stays marked.
TEST_F(AnalyzeLayout, CancelledBlockEditingLeavesTheImageMarkAsItWas)
{
    OpenTextPage();
    // Runs once with the page unchanged before editing and once with it already marked changed.
    // After a Cancel the mark must return to what it was in each case.
    for (bool changedBefore : {false, true}) {
        Doc().SetModifiedFlag(changedBefore);
        ModalScript script;
        script.Then([](QDialog& d) { Press(d, CSpreadFactorDlg::kModifyAnalysis); });
        Commands().Run(Cmd::AnalyzeLayout);
        ASSERT_EQ(Doc().GetViewMode(), ViewMode::EditBasicBlocks);
        auto* view = qobject_cast<CModifyBasicBlocksView*>(Frame().centralWidget());
        ASSERT_NE(view, nullptr);
        const Rect first = Doc().Page().BasicBlocks()->GetAt(0)->GetRect();
        Rect zoomed(first.left * 4, first.top * 4, first.right * 4, first.bottom * 4);
        view->ScaleRectToZoom(zoomed);
        ASSERT_TRUE(view->DeleteBlockAt(QPoint(zoomed.left, zoomed.top)));
        EXPECT_TRUE(Doc().IsModified());
        view->RunViewCommand(CModifyBasicBlocksView::kCancel);
        EXPECT_EQ(Doc().IsModified(), changedBefore);
    }
    // Clears the mark and the recorded prompts so that the close checks only what the editing left
    // behind.
    Doc().SetModifiedFlag(false);
    m_prompt.Clear();
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
}

}  // namespace
