// The document's OCR commands over the fake engine library the test programs load: the setup
// dialog's labels, OCR of the enabled areas, one block read on its own, the executable path in
// the profile, the Show Label rule, and the engine that cannot be loaded.
#include "tests/common/StoredNames.h"
#include "tests/output/fake/FakeOcrEngine.h"
#include "tests/shell/LongWork.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"
#include "output/dialogs/OcrSetupDlg.h"
#include "shell/CommandIds.h"
#include "shell/OcrCommands.h"

#include <QListWidget>
#include <algorithm>
#include <dlfcn.h>

namespace {

// Each test loads the fake engine library itself to reach its control state and resets it, so a
// test starts from the engine's reset state.
class OcrCommandsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // When the shell loads the same file, dlopen hands back the instance already loaded, so
        // m_fake steers the engine the commands call.
        m_handle = dlopen(VELTRA_FAKE_OCR_ENGINE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        // The control function returns the engine's own state object, which is used until dlclose
        // in TearDown.
        m_fake = reinterpret_cast<FakeOcrControlFunction>(dlsym(m_handle, "FakeOcrEngineControl"))();
        m_fake->Reset();
    }
    void TearDown() override
    {
        // The shell is torn down and the engine path reset before the handle is closed, so the
        // library is released last.
        ShellFixture::TearDown();
        SetEngineLibraryPath({});
        dlclose(m_handle);
    }

    // The program started with a page and a layout whose frame2 areas carry the labels given.
    void StartWithLayout(const QList<QStringList>& frame2Labels)
    {
        ASSERT_TRUE(Start(QStringLiteral("root"), QStringLiteral("s3cret"), {MakePage("page.png", 800, 600)}));
        auto layout = std::make_unique<CLayout>();
        // A level-0 basic block; its label noise is offered in the setup's list even though no
        // frame2 area carries it.
        auto basic = std::make_unique<CBlock>(0, 5, 5, 20, 10, kBlockText);
        basic->SetLabels({QStringLiteral("noise"), QStringLiteral("title")});
        layout->SetBlock(0, 0, std::move(basic));
        layout->SetBlockCount(0, 1);
        for (int i = 0; i < frame2Labels.size(); ++i) {
            // Areas stack 30 rows apart on level 4. Area 2, for example, spans rows 70..95, so no
            // two overlap.
            auto block = std::make_unique<CBlock>(i, 10, 10 + 30 * i, 150, 35 + 30 * i, kBlockText);
            block->SetLabels(frame2Labels[i]);
            layout->SetBlock(4, i, std::move(block));
        }
        layout->SetBlockCount(4, int(frame2Labels.size()));
        Doc().Page().SetLayout(std::move(layout));
        // The page is marked understood and unmodified, and the call log is emptied, so each test
        // sees only what its own command does.
        Doc().Page().SetUnderstood(1);
        Doc().SetLayoutModified(0);
        m_fake->calls.clear();
    }
    // Level 4 holds the frame2 areas that OCR reads.
    QString Text(int index) { return Doc().Page().Layout()->GetBlock(4, index)->GetText(); }

    void* m_handle = nullptr;
    FakeOcrControl* m_fake = nullptr;
};

TEST_F(OcrCommandsTest, OcrReadsTheAreasOfTheLabelsKeptInTheSetup)
{
    StartWithLayout({{"title"}, {"body"}, {"footer"}, {}});
    ASSERT_TRUE(Enabled(int(Cmd::Ocr)));
    QStringList offered;
    ModalScript script;
    // The dialog offers each label of every level once, sorted. Deselecting footer and noise keeps
    // body and title.
    script.Then([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(COcrSetupDlg::kIdLabels);
        for (int i = 0; i < list->count(); ++i) offered.append(list->item(i)->text());
        list->findItems(QStringLiteral("footer"), Qt::MatchExactly).first()->setSelected(false);
        list->findItems(QStringLiteral("noise"), Qt::MatchExactly).first()->setSelected(false);
        ModalScript::Ok(d);
    });
    Commands().Action(int(Cmd::Ocr))->trigger();
    EXPECT_EQ(offered, (QStringList{"body", "footer", "noise", "title"}));
    EXPECT_EQ(Doc().OcrCommands().Driver().GetLabels(), StoredNames({"body", "title"}));
    EXPECT_EQ(Doc().OcrCommands().Driver().GetWorkDir(), Doc().User().DocFolder());
    EXPECT_EQ(Text(0), QStringLiteral("fake text\r\n"));
    EXPECT_EQ(Text(1), QStringLiteral("fake text\r\n"));
    // Area 2 is labelled footer, which was deselected, so nothing is read into it.
    EXPECT_EQ(Text(2), QString());
    EXPECT_EQ(Text(3), QStringLiteral("fake text\r\n")) << "an area without a label is always read";
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

TEST_F(OcrCommandsTest, CancelledSetupReadsNothingAndKeepsTheLabels)
{
    StartWithLayout({{"title"}});
    // A label kept before the dialog; Cancel must leave it in place and make no engine call.
    Doc().OcrCommands().Driver().AddLabel(StoredName("body"));
    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Cancel(d); });
    Commands().Run(Cmd::Ocr);
    EXPECT_EQ(Text(0), QString());
    EXPECT_EQ(Doc().Page().LayoutModified(), 0);
    EXPECT_EQ(Doc().OcrCommands().Driver().GetLabels(), StoredNames({"body"}));
    EXPECT_TRUE(m_fake->calls.empty());
}

TEST_F(OcrCommandsTest, CancelWhileReadingLeavesEveryTextAsItWas)
{
    StartWithLayout({{"title"}, {"body"}, {"footer"}});
    Doc().Page().Layout()->GetBlock(4, 0)->SetText(QStringLiteral("read before"));
    // Cancel is pressed while the first area is read: no further area is read, and what the
    // reading wrote goes again.
    m_fake->onRecognize = [](void*) { EXPECT_TRUE(longwork::PressCancel()); };
    // The whole-page command with its dialog accepted and a single block read directly must both
    // react to Cancel the same way.
    for (const bool wholePage : {true, false}) {
        SCOPED_TRACE(wholePage);
        m_fake->calls.clear();
        ModalScript script;
        if (wholePage) {
            script.Then([](QDialog& d) { ModalScript::Ok(d); });
            ASSERT_TRUE(Commands().Run(Cmd::Ocr));
        } else {
            Doc().OcrCommands().OcrBlock(4, 0);
        }
        // rfind at position 0 is a starts-with test: exactly one recognize call was made before
        // the stop.
        EXPECT_EQ(std::count_if(m_fake->calls.begin(), m_fake->calls.end(),
                                [](const std::string& call) { return call.rfind("Recogni", 0) == 0; }),
                  1);
        // The engine stopped within the area, at the first percentage it reported.
        EXPECT_EQ(m_fake->stoppedAt, 0);
        EXPECT_EQ(std::count(m_fake->calls.begin(), m_fake->calls.end(), "ExportLayout ocr_tmp.TXT 5"), 0);
        // Reset so that the next pass checks its own stop.
        m_fake->stoppedAt = -1;
        EXPECT_EQ(Text(0), QStringLiteral("read before"));
        EXPECT_EQ(Text(1), QString());
        EXPECT_FALSE(Doc().Page().LayoutModified());
        EXPECT_TRUE(m_prompt.texts().isEmpty());
        // The status bar says what was cancelled and what was kept.
        EXPECT_EQ(Frame().StatusMessage(), wholePage ? "OCR cancelled: the areas keep the texts they had."
                                                     : "OCR cancelled: the area keeps the text it had.");
        // The long operation has ended, so the next pass can start another one.
        EXPECT_FALSE(IsLongOperationRunning());
    }
    m_fake->onRecognize = nullptr;
}

TEST_F(OcrCommandsTest, OneBlockIsReadWhateverItsLabel)
{
    StartWithLayout({{"title"}, {"footer"}});
    // The kept labels name only title, yet OcrBlock still reads area 1, which is labelled footer.
    Doc().OcrCommands().Driver().AddLabel(StoredName("title"));
    Doc().OcrCommands().OcrBlock(4, 1);
    EXPECT_EQ(Text(0), QString());
    EXPECT_EQ(Text(1), QStringLiteral("fake text\r\n"));
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    // An engine error comes up once the block is done; the block keeps its text.
    m_fake->failCall = "LoadImageFile";
    m_fake->failDescription = "Cannot open ocr_tmp.TIF";
    Doc().OcrCommands().OcrBlock(4, 0);
    EXPECT_EQ(Text(0), QString());
    EXPECT_EQ(m_prompt.texts(), QStringList{"Cannot open ocr_tmp.TIF"});
}

TEST_F(OcrCommandsTest, SetupWithoutLayoutOffersNothingAndOkReadsEveryArea)
{
    // The executable stored in the settings before Start is the one the driver holds once the
    // document is made.
    Settings::SetValue(SettingsKey::OcrExecutable, QStringLiteral("/opt/ocr/run"));
    ASSERT_TRUE(Start(QStringLiteral("root"), QStringLiteral("s3cret")));
    COcrDriver& driver = Doc().OcrCommands().Driver();
    EXPECT_EQ(driver.GetExecutable(), QStringLiteral("/opt/ocr/run"));
    driver.AddLabel(StoredName("title"));
    int offered = -1;
    ModalScript script;
    script.Then([&](QDialog& d) {
        offered = d.findChild<QListWidget*>(COcrSetupDlg::kIdLabels)->count();
        ModalScript::SetText(d, COcrSetupDlg::kIdExecutable, QStringLiteral("/usr/bin/other"));
        ModalScript::Ok(d);
    });
    EXPECT_EQ(Doc().OcrCommands().RunOcrSetup(), 1);
    EXPECT_EQ(offered, 0);
    // With no layout the list is empty, so OK replaces the kept title with that empty selection.
    EXPECT_TRUE(driver.GetLabels().isEmpty());
    EXPECT_EQ(driver.GetExecutable(), QStringLiteral("/usr/bin/other"));
    // The executable typed in the dialog is written back to the settings as well.
    EXPECT_EQ(Settings::Text(SettingsKey::OcrExecutable), QStringLiteral("/usr/bin/other"));
}

TEST_F(OcrCommandsTest, ShowLabelFollowsTheFirstFrame2AreasLabel)
{
    ASSERT_TRUE(Start(QStringLiteral("root"), QStringLiteral("s3cret")));
    EXPECT_FALSE(Enabled(int(Cmd::ShowLabel))) << "no layout";
    struct Case {
        const char* name;
        QList<QStringList> labels;
        int level;
        bool enabled;
    };
    // Enabled only while level 4 is shown and its first area has a label. A labelled later area
    // does not count, and showing level 3 disables it.
    for (const Case& c :
         {Case{"no frame2 area", {}, 4, false}, Case{"first area unlabelled", {{}, {"body"}}, 4, false},
          Case{"first area labelled", {{"title"}, {}}, 4, true}, Case{"other level shown", {{"title"}}, 3, false}}) {
        SCOPED_TRACE(c.name);
        auto layout = std::make_unique<CLayout>();
        for (int i = 0; i < c.labels.size(); ++i) {
            auto block = std::make_unique<CBlock>(i, 10, 10, 50, 50, kBlockText);
            block->SetLabels(c.labels[i]);
            layout->SetBlock(4, i, std::move(block));
        }
        layout->SetBlockCount(4, int(c.labels.size()));
        Doc().Page().SetLayout(std::move(layout));
        Doc().SetLevel(c.level);
        EXPECT_EQ(Enabled(int(Cmd::ShowLabel)), c.enabled);
    }
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << "the rule never asks anything";

    Doc().SetLevel(4);
    ASSERT_TRUE(Enabled(int(Cmd::ShowLabel)));
    Commands().Action(int(Cmd::ShowLabel))->trigger();
    // Update refreshes the action's check mark from the page's ShowLabels; running the command
    // again toggles it back to 0.
    Commands().Update();
    EXPECT_EQ(Doc().Page().ShowLabels(), 1);
    EXPECT_TRUE(Commands().Action(int(Cmd::ShowLabel))->isChecked());
    Commands().Run(Cmd::ShowLabel);
    EXPECT_EQ(Doc().Page().ShowLabels(), 0);
}

TEST_F(OcrCommandsTest, EngineThatCannotBeLoadedIsReportedWhenTheDocumentIsMade)
{
    // The engine fails to load from this path, so the error is prompted during Start and the
    // driver reports no engine loaded.
    SetEngineLibraryPath(driveRoot() + QStringLiteral("/Bin/libocrengine.so"));
    ASSERT_TRUE(Start(QStringLiteral("root"), QStringLiteral("s3cret"), {MakePage("page.png")}));
    EXPECT_TRUE(m_prompt.texts().contains(QStringLiteral("Error while loading Veltra OCR Engine")));
    EXPECT_EQ(Doc().OcrCommands().Driver().IsEngineLoaded(), 0);
}

// OCR is offered on a page whose frame2 areas were labelled by hand or came labelled with a
// stored layout, not only after Understand; without a label it stays greyed. What it read is
// said in the status bar.
TEST_F(OcrCommandsTest, OcrIsOfferedOnAPageLabelledByHandAndSaysWhatItRead)
{
    StartWithLayout({{"title"}, {"body"}});
    // The page is no longer understood, yet the labels on its areas are enough to enable OCR.
    Doc().Page().SetUnderstood(0);
    EXPECT_TRUE(Enabled(int(Cmd::Ocr)));
    ModalScript script;
    script.Then([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(COcrSetupDlg::kIdLabels);
        // Only title stays selected, so one area is read and it gets text, which is what the
        // status message counts.
        list->findItems(QStringLiteral("body"), Qt::MatchExactly).first()->setSelected(false);
        list->findItems(QStringLiteral("noise"), Qt::MatchExactly).first()->setSelected(false);
        ModalScript::Ok(d);
    });
    Commands().Run(Cmd::Ocr);
    EXPECT_EQ(Text(0), QStringLiteral("fake text\r\n"));
    EXPECT_EQ(Text(1), QString());
    EXPECT_EQ(Frame().StatusMessage(), QStringLiteral("OCR: 1 area read, 1 with text."));

    // Clearing both areas' labels greys OCR and sets the reason shown.
    for (int i = 0; i < 2; ++i) Doc().Page().Layout()->GetBlock(4, i)->SetLabels({});
    EXPECT_FALSE(Enabled(int(Cmd::Ocr))) << "no area labelled";
    EXPECT_EQ(Commands().GreyedReason(Cmd::Ocr), "OCR reads the labelled frame2 areas: label them first (Understand, "
                                                 "or by hand in an area's dialog).");
}

}  // namespace
