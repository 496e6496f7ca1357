// The acquisition commands in the running program, on a fake source: Acquire saves the
// scanned page where the user says, Acquisition Setup changes the settings, and the main
// window's popup offers the three commands.
#include "tests/shell/FakeScanSource.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "platform/Paths.h"
#include "shell/Acquisition.h"
#include "shell/AcquisitionSetupDlg.h"
#include "shell/CommandIds.h"
#include "shell/PageViews.h"
#include "shell/TiffView.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>

namespace {

// Runs the acquisition commands in a started program; the settings they change are program-wide,
// so each test puts them back.
class AcquisitionCommands : public ShellFixture {
protected:
    void TearDown() override
    {
        // Back to black and white, forced 300 dpi and the driver interface shown, the values the
        // setup test expects at its start.
        CAcquisition settings;
        settings.SetPixelType(1);
        settings.SetForce300(1);
        settings.SetShowUI(1);
        ShellFixture::TearDown();
    }
};

TEST_F(AcquisitionCommands, AcquireSavesThePageAndLeavesTheOpenDocumentAlone)
{
    const QString page = MakePage("open.png");
    ASSERT_TRUE(Start("user1", "pw1", {page}));
    // The open document's name and the recent files are recorded before acquiring, to show
    // afterwards that a scan neither replaces nor adds to them.
    const QString pathName = Doc().GetPathName();
    const QStringList recent = Frame().RecentFiles();
    FakeScanSource fake;
    // An 8-bit page of two rows of three pixels; rows 0,255,0 and 255,0,255 pack into the two
    // bytes checked after the header.
    fake.pages.push_back(MakeScanImage(8, {{0, 255, 0}, {255, 0, 255}}));
    m_prompt.Clear();
    // The save prompt answers with this name, and the file appears as scan.tif.
    m_prompt.Queue(driveRoot() + "/scan");

    ASSERT_TRUE(Commands().Run(Cmd::Acquire));
    const QString saved = driveRoot() + "/scan.tif";
    // The command finishes through the event loop, so the test pumps until the file appears and
    // once more for the closing message.
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(saved); }));
    Pump();
    const auto shown = m_prompt.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, ScriptedPromptService::Kind::SaveFile);
    EXPECT_EQ(shown[0].text, "Insert tif name for acquiring document");
    // The save prompt opens in the user's document folder.
    EXPECT_EQ(shown[0].folder, Paths::UserDocDir("user1"));
    EXPECT_EQ(shown[1].text, "The document has been scanned and saved");
    EXPECT_EQ(shown[1].icon, PromptIcon::None);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header is 178 bytes. With 128 and above white, row 0,255,0 gives bits 010 and five white
    // padding bits, 0x5f; row 255,0,255 gives 101 and padding, 0xbf.
    EXPECT_EQ(file.readAll().mid(178).toHex(), "5fbf");
    // The open page keeps its name and the recent files stay as they were.
    EXPECT_EQ(Doc().GetPathName(), pathName);
    EXPECT_EQ(Frame().RecentFiles(), recent);
    // The page that was already open stays loaded.
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);

    // No file name: nothing is written and the page is dropped.
    fake.pages.push_back(MakeScanImage(8, {{0}}));
    // Nothing is queued for the save prompt this time, so no file name is given.
    m_prompt.Clear();
    ASSERT_TRUE(Commands().Run(Cmd::Acquire));
    ASSERT_TRUE(PumpUntil([] { return !CAcquisition::IsSourceEnabled(); }));
    Pump();
    EXPECT_EQ(m_prompt.texts(), QStringList());
    // Only the save prompt appeared and no message followed; the scanned page is freed instead of
    // kept.
    EXPECT_EQ(m_prompt.shown().size(), 1u);
    EXPECT_FALSE(CAcquisition::HasDib());
}

TEST_F(AcquisitionCommands, APageReadyBeforeEnablingHasEndedIsStillTaken)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    FakeScanSource fake;
    // The fake reports the page while enabling is still under way; the command must still take it.
    fake.eventHandledBeforeEnabled = true;
    fake.pages.push_back(MakeScanImage(8, {{0}}));
    m_prompt.Clear();
    ASSERT_TRUE(Commands().Run(Cmd::Acquire));
    ASSERT_TRUE(PumpUntil([] { return !CAcquisition::IsSourceEnabled(); }));
    Pump();
    // The transfer took place and the source was closed afterwards.
    EXPECT_TRUE(fake.calls.contains("NativeTransfer"));
    EXPECT_FALSE(fake.enabled());
    // The page reached the command, which asked where to save it.
    ASSERT_EQ(m_prompt.shown().size(), 1u);
    EXPECT_EQ(m_prompt.shown()[0].text, "Insert tif name for acquiring document");
    // No name was given, so the page is freed.
    EXPECT_FALSE(CAcquisition::HasDib());
}

TEST_F(AcquisitionCommands, SetupShowsTheSettingsAndOnlyOkKeepsChanges)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    ModalScript script;
    // One step per modal dialog, in order: the first run of setup changes values and confirms, the
    // second finds those values, changes them again and cancels.
    script
        .Then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), CAcquisitionSetupDlg::kIdDialog);
            EXPECT_TRUE(d.findChild<QCheckBox*>(CAcquisitionSetupDlg::kIdShowUI)->isChecked());
            EXPECT_TRUE(d.findChild<QCheckBox*>(CAcquisitionSetupDlg::kIdForce300)->isChecked());
            // Starting values: interface shown, 300 dpi forced, black and white.
            EXPECT_TRUE(d.findChild<QRadioButton*>(CAcquisitionSetupDlg::kIdBlackWhite)->isChecked());
            d.findChild<QRadioButton*>(CAcquisitionSetupDlg::kIdGrayscale)->click();
            d.findChild<QCheckBox*>(CAcquisitionSetupDlg::kIdShowUI)->setChecked(false);
            ModalScript::Ok(d);
        })
        .Then([](QDialog& d) {
            EXPECT_TRUE(d.findChild<QRadioButton*>(CAcquisitionSetupDlg::kIdGrayscale)->isChecked());
            EXPECT_FALSE(d.findChild<QCheckBox*>(CAcquisitionSetupDlg::kIdShowUI)->isChecked());
            d.findChild<QRadioButton*>(CAcquisitionSetupDlg::kIdNoDepth)->click();
            d.findChild<QCheckBox*>(CAcquisitionSetupDlg::kIdForce300)->setChecked(false);
            ModalScript::Cancel(d);
        });
    ASSERT_TRUE(Commands().Run(Cmd::AcquisitionSetup));
    ASSERT_TRUE(Commands().Run(Cmd::AcquisitionSetup));
    // Every dialog that opened was one the script expected.
    EXPECT_EQ(script.unexpected(), 0);
    CAcquisition settings;
    // Grey scale is stored as pixel type 2; the cancelled second run left the interface off and
    // 300 dpi forced.
    EXPECT_EQ(settings.GetPixelType(), 2);
    EXPECT_EQ(settings.GetShowUI(), 0);
    EXPECT_EQ(settings.GetForce300(), 1);

    // The next acquisition asks the source for grey scale without its interface.
    FakeScanSource fake;
    // Holding the event keeps the transfer from starting, so only the setup calls of Acquire are
    // looked at.
    fake.holdEvent = true;
    ASSERT_TRUE(Commands().Run(Cmd::Acquire));
    // Pixel type 2 reaches the source as capability value 1, and the hidden interface as
    // EnableSource(0).
    EXPECT_TRUE(fake.calls.contains("SetCapability(PixelType,1)"));
    EXPECT_TRUE(fake.calls.contains("EnableSource(0)"));
    // The held source is still enabled and is closed here.
    settings.CloseAll();
}

TEST_F(AcquisitionCommands, TheMainWindowPopupOffersTheAcquisitionSubMenu)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    auto* view = qobject_cast<CTiffView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    // The main frame's view uses the main popup, which is the one BuildPagePopup is asked for.
    ASSERT_EQ(view->PopupSubMenu(), kMainFramePopup);
    const std::unique_ptr<QMenu> menu = BuildPagePopup(Frame(), *view, kMainFramePopup);
    ASSERT_NE(menu, nullptr);
    QMenu* acquisition = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == "Acquisition") acquisition = action->menu();
    ASSERT_NE(acquisition, nullptr);
    // The submenu holds the command actions themselves, in this order, so a command's enabled
    // state is the same in the popup.
    EXPECT_EQ(acquisition->actions(),
              (QList<QAction*>{Commands().Action(Cmd::Acquire), Commands().Action(Cmd::SelectSource),
                               Commands().Action(Cmd::AcquisitionSetup)}));
    // All three are usable right after logging in.
    for (int id : {Cmd::Acquire, Cmd::SelectSource, Cmd::AcquisitionSetup}) EXPECT_TRUE(Enabled(id)) << id;
}

}  // namespace
