// The block classifier commands: the file and settings they hand to the classifier, the
// dialogs' Cancel, the checks before a run, the rules of the command table, and the whole
// round of correcting block types, updating the tree and analysing the page again.
#include "tests/classifier/BlockFixtures.h"
#include "tests/shell/LongWork.h"
#include "tests/shell/PageFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/ViewEvents.h"
#include "tests/store/ModalScript.h"

#include "classifier/BlockClassifier.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/model/Layout.h"
#include "relational/dialogs/BlockUnderstandingDlg.h"
#include "shell/BlockClassifierCommands.h"
#include "shell/CommandIds.h"
#include "shell/LayoutView.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/ViewMapping.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>

namespace {

struct RunSeen {
    ClassifierRun kind;
    QString path;
    QString names;
    CTrainingSetup settings;
    bool withLayout;
};

class BlockClassifierCommands : public ShellFixture {
protected:
    // A started program whose classifier runs and dialogs are recorded and answered here.
    void StartAs(const QString& login, const QStringList& arguments = {})
    {
        // The login picks the password, with root using its own. A failed ASSERT here only leaves
        // this helper, so callers carry on after a failed start.
        ASSERT_TRUE(Start(login, login == "root" ? "s3cret" : "pw1", arguments));
        CBlockClassifierCommands& commands = Doc().BlockClassifierCommands();
        // The real classifier never runs in these tests. Each call is recorded as a RunSeen and
        // answered with 1, and only whether a layout was passed is kept, not the pointer.
        commands.SetRunner([this](ClassifierRun kind, const QString& path, const QString& names,
                                  const CTrainingSetup& settings, CLayout* layout) {
            runs.push_back({kind, path, names, settings, layout != nullptr});
            return 1;
        });
        // The dialogs answer from the fixture's fields, so a test sets those fields before running
        // a command. An empty optional plays the part of Cancel.
        CBlockClassifierCommands::Dialogs dialogs;
        // The settings sheet records what it was shown and hands back sheetAnswer unchanged, with
        // nullopt meaning Cancel.
        dialogs.setupTraining = [this](const CTrainingSetup& s) -> std::optional<CTrainingSetup> {
            shownSettings.push_back(s);
            return sheetAnswer;
        };
        // The plain file dialog records its title, folder and filter as one three-item list, which
        // tests compare whole.
        dialogs.openFile = [this](const QString& title, const QString& folder, const QString& filter) {
            opened.push_back({title, folder, filter});
            return fileAnswer;
        };
        // The combined file-and-settings dialog cancels when fileAnswer is empty. Otherwise it
        // returns a copy of the settings with pruning 1 and none 0, and with the tree path
        // replaced only when dialogTreePath is set (an empty QString gives an empty path).
        dialogs.trainOpen =
            [this](const QString& title, const QString& folder, const QString& filter,
                   const CTrainingSetup& s) -> std::optional<CBlockClassifierCommands::Dialogs::Chosen> {
            opened.push_back({title, folder, filter});
            shownSettings.push_back(s);
            if (!fileAnswer) return std::nullopt;
            CTrainingSetup edited = s;
            if (dialogTreePath) edited.treeFilePath = *dialogTreePath;
            edited.pruning = 1;
            edited.none = 0;
            return CBlockClassifierCommands::Dialogs::Chosen{*fileAnswer, edited};
        };
        // The dialogs are installed after the runner. Clearing the prompt drops anything shown
        // during startup, so each test sees only its own messages.
        commands.SetDialogs(dialogs);
        m_prompt.Clear();
    }

    // Runs, settings shown and dialogs opened accumulate across a test until a test clears them
    // itself.
    std::vector<RunSeen> runs;
    std::vector<CTrainingSetup> shownSettings;
    std::vector<QStringList> opened;
    std::optional<QString> fileAnswer;
    std::optional<CTrainingSetup> sheetAnswer;
    std::optional<QString> dialogTreePath;
};

// Each learning command opens its own titled dialog in the user's rules folder, then runs with the
// chosen file, the shared names file and no layout.
TEST_F(BlockClassifierCommands, LearningRunsTakeTheChosenDescriptionFileAndTheirSettings)
{
    StartAs("root");
    const QString rules = Paths::UserRulesDir("root");
    const QString tree = Paths::UserTreeFile("root");
    struct Case {
        int command;
        ClassifierRun kind;
        const char* title;
    };
    const Case cases[] = {
        {Cmd::BlocksLearningBatch, ClassifierRun::Batch, "Batch Train - Open"},
        {Cmd::BlocksLearningIncremental, ClassifierRun::Incremental, "Incremental Train - Open"},
        {Cmd::BlocksLearningErrorCorrection, ClassifierRun::ErrorCorrection, "Error Correction Train - Open"},
        {Cmd::BlocksLearningTest, ClassifierRun::Test, "Test - Open"},
    };
    for (const Case& c : cases) {
        // Cleared per case so each case sees exactly one dialog and one run.
        runs.clear();
        opened.clear();
        // The empty tree path becomes the user's tree before the dialog opens.
        CTrainingSetup settings = Doc().Training();
        // The cleared path is written back to the document, so every case starts from an empty
        // tree path whatever the previous case stored.
        settings.treeFilePath.clear();
        Doc().Training() = settings;
        // The upper-case extension is accepted, so the .dat check ignores case.
        fileAnswer = driveRoot() + "/train.DAT";
        ASSERT_TRUE(Commands().Run(c.command)) << c.title;
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QStringList({c.title, rules, CBlockClassifierCommands::kFilter}));
        ASSERT_EQ(runs.size(), 1u) << c.title;
        EXPECT_EQ(runs[0].kind, c.kind);
        EXPECT_EQ(runs[0].path, *fileAnswer);
        EXPECT_EQ(runs[0].names, Paths::NamesFile());
        EXPECT_FALSE(runs[0].withLayout);
        // The user's tree fills the empty path both for the run and in the document's stored
        // settings.
        EXPECT_EQ(runs[0].settings.treeFilePath, tree);
        EXPECT_EQ(Doc().Training().treeFilePath, tree);
        // The dialog's settings serve the run only; Batch has none of its own.
        EXPECT_EQ(runs[0].settings.pruning, c.kind == ClassifierRun::Batch ? 0 : 1);
        EXPECT_EQ(Doc().Training().pruning, 0);
    }
    // Across all four cases no message was shown.
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

TEST_F(BlockClassifierCommands, AFileThatIsNotDatOrATreeLessDialogRunsNothing)
{
    StartAs("root");
    fileAnswer = driveRoot() + "/train.txt";
    for (int command : {Cmd::BlocksLearningBatch, Cmd::BlocksLearningIncremental, Cmd::BlocksLearningErrorCorrection,
                        Cmd::BlocksLearningTest})
        ASSERT_TRUE(Commands().Run(command));
    // Each of the four commands rejects the .txt file once with the same text, under the
    // exclamation icon.
    EXPECT_EQ(m_prompt.texts(), QStringList(4, "this is not .dat file"));
    EXPECT_EQ(m_prompt.shown()[0].icon, PromptIcon::Exclamation);

    m_prompt.Clear();
    fileAnswer = driveRoot() + "/train.dat";
    // An empty dialogTreePath makes trainOpen return settings with an empty tree path. Batch is
    // left out because its settings never pass through trainOpen.
    dialogTreePath = QString();
    for (int command : {Cmd::BlocksLearningIncremental, Cmd::BlocksLearningErrorCorrection, Cmd::BlocksLearningTest})
        ASSERT_TRUE(Commands().Run(command));
    EXPECT_EQ(m_prompt.texts(), QStringList(3, "The decision tree path not exist"));
    // The missing tree is reported with the Stop icon, unlike the wrong extension.
    EXPECT_EQ(m_prompt.shown()[0].icon, PromptIcon::Stop);

    // Cancel in any dialog.
    m_prompt.Clear();
    // With no file answer both openFile and trainOpen cancel.
    fileAnswer.reset();
    for (int command : {Cmd::BlocksLearningBatch, Cmd::BlocksLearningIncremental, Cmd::BlocksLearningTest})
        ASSERT_TRUE(Commands().Run(command));
    // Runs was never cleared in this test, so this also proves that neither the rejected files nor
    // the missing tree started a run.
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

TEST_F(BlockClassifierCommands, UpdateAsksFirstAndHandsTheLayoutAndTheDocumentsSettings)
{
    const QString page = MakePage("page.png");
    StartAs("root", {page});
    // An empty layout is enough: Update needs a layout present, not blocks.
    auto layout = std::make_unique<CLayout>();
    Doc().Page().SetLayout(std::move(layout));
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    // The substitute question is asked before anything runs. No stops the command and Yes lets one
    // Update run through.
    m_prompt.Queue(PromptAnswer::No);
    Doc().BlockClassifierCommands().OnBlockClassifierUpdate();
    EXPECT_TRUE(runs.empty());
    m_prompt.Queue(PromptAnswer::Yes);
    Doc().BlockClassifierCommands().OnBlockClassifierUpdate();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].kind, ClassifierRun::Update);
    // The page's description goes to the user's Doc folder.
    EXPECT_EQ(runs[0].path, Doc().User().DocFolder() + QFileInfo(Doc().GetPathName()).fileName());
    EXPECT_EQ(runs[0].names, Paths::NamesFile());
    EXPECT_TRUE(runs[0].withLayout);
    // Both calls asked the same question, the No as well as the Yes.
    EXPECT_EQ(m_prompt.texts(), QStringList(2, kSubstituteTreeQuestion));
}

TEST_F(BlockClassifierCommands, SetUpTrainingStartsFromTheUsersTreeAndKeepsItOnCancel)
{
    StartAs("root");
    // The document starts with a foreign tree and none set to 1, to show which fields the command
    // resets and which it keeps.
    CTrainingSetup before = Doc().Training();
    before.treeFilePath = driveRoot() + "/other.dtr";
    before.pruning = 0;
    before.none = 1;
    Doc().Training() = before;

    // No sheetAnswer is set, so the sheet cancels. Even so, it was shown the user's tree, the
    // document now holds that tree, and none keeps the 1 set above.
    ASSERT_TRUE(Commands().Run(Cmd::SetUpTraining));  // Cancel
    ASSERT_EQ(shownSettings.size(), 1u);
    EXPECT_EQ(shownSettings[0].treeFilePath, Paths::UserTreeFile("root"));
    EXPECT_EQ(Doc().Training().treeFilePath, Paths::UserTreeFile("root"));
    EXPECT_EQ(Doc().Training().none, 1);

    // An accepted sheet replaces tree, pruning, none and test, while the names file stays the
    // shared one.
    CTrainingSetup edited = shownSettings[0];
    edited.treeFilePath = driveRoot() + "/mine.dtr";
    edited.pruning = 1;
    edited.none = 0;
    edited.test = 0;
    sheetAnswer = edited;
    ASSERT_TRUE(Commands().Run(Cmd::SetUpTraining));
    const CTrainingSetup& now = Doc().Training();
    EXPECT_EQ(now.treeFilePath, driveRoot() + "/mine.dtr");
    EXPECT_EQ(now.pruning, 1);
    EXPECT_EQ(now.none, 0);
    EXPECT_EQ(now.test, 0);
    EXPECT_EQ(now.namesFilePath, Paths::NamesFile());
}

TEST_F(BlockClassifierCommands, TheLearningCommandsAreForAdministratorsWithoutAPage)
{
    // user1 is not an administrator, so each learning command is greyed.
    StartAs("user1");
    for (int command : {Cmd::BlocksLearningBatch, Cmd::BlocksLearningIncremental, Cmd::BlocksLearningErrorCorrection,
                        Cmd::BlocksLearningTest}) {
        EXPECT_FALSE(Enabled(command)) << command;
        // A stale button still reaches the table, which asks again.
        Commands().Action(command)->setEnabled(true);
        EXPECT_FALSE(Commands().Run(command)) << command;
    }
    EXPECT_TRUE(runs.empty());
    // Setting up training stays open to non-administrators, while Update needs a page.
    EXPECT_TRUE(Enabled(Cmd::SetUpTraining));
    EXPECT_FALSE(Enabled(Cmd::BlockClassifierUpdate));

    // The application is dropped so it can restart as root with a page loaded. A loaded page greys
    // the learning commands even for the administrator.
    m_app.reset();
    StartAs("root", {MakePage("page.png")});
    ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);
    for (int command : {Cmd::BlocksLearningBatch, Cmd::BlocksLearningIncremental, Cmd::BlocksLearningErrorCorrection,
                        Cmd::BlocksLearningTest})
        EXPECT_FALSE(Enabled(command)) << command;
}

// The real classifier: a page analysed with the user's tree, its blocks' types changed by
// hand, the tree updated from them; the next analysis gives the corrected types.
class BlockClassifierRound : public ShellFixture {
protected:
    // The scripted step presses OK in the spread factor dialog. Any other dialog counts as
    // unexpected, and a missing layout prints the prompts shown, to explain the failure.
    void Analyze()
    {
        ModalScript script;
        script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
        ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
        ASSERT_EQ(script.unexpected(), 0);
        ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1) << m_prompt.texts().join("|").toStdString();
    }
    // The block types of level 0, in block order.
    std::vector<int> Types()
    {
        std::vector<int> types;
        const CLayout& layout = *Doc().Page().Layout();
        for (int i = 0; i < layout.GetBlockCount(0); ++i) types.push_back(layout.GetBlock(0, i)->GetType());
        return types;
    }
};

TEST_F(BlockClassifierRound, CorrectedTypesComeBackOnTheNextAnalysis)
{
    const QString page = pagetest::SavePage(pagetest::TextPage(), driveRoot() + "/text.png");
    // The tree is installed before startup, so the program analyses with it from the start.
    ASSERT_NO_FATAL_FAILURE(blocktest::InstallUserTree("root", driveRoot()));
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    Analyze();
    std::vector<int> first = Types();
    ASSERT_FALSE(first.empty());

    // Text becomes graphics, chosen block by block in the block dialog of the basic blocks'
    // view. Blocks alike in every feature keep one type, so the tree can learn the change.
    std::vector<int> corrected = first;
    // Only type 1 changes, so {1, 2, 1} becomes {5, 2, 5}. The next assert ensures at least one
    // block really changes.
    for (int& type : corrected) type = type == 1 ? 5 : type;
    ASSERT_NE(corrected, first);
    CLayoutView* view = qobject_cast<CLayoutView*>(Frame().centralWidget());
    ASSERT_NE(view, nullptr);
    // Showing the basic blocks makes each double click hit a level 0 block, whose type is the one
    // being corrected.
    view->RunViewCommand(CLayoutView::kLevelBasicBlocks);
    ASSERT_EQ(view->GetDisplayedLevel(), 0);
    // Only blocks that were first typed 1 are opened. Each click lands at the block's centre,
    // scaled to the zoom and shifted by the scroll into viewport coordinates.
    for (int i = 0; i < Doc().Page().Layout()->GetBlockCount(0); ++i) {
        if (first[size_t(i)] != 1) continue;
        ModalScript script;
        script.Then([](QDialog& d) {
            auto& block = static_cast<CBlockUnderstandingDlg&>(d);
            // The user's choice of the fifth type in the combo.
            block.TypeCombo()->setCurrentIndex(4);
            // Qt emits activated only for user interaction, so the test emits it itself after
            // setting the index, as a user's pick would.
            emit block.TypeCombo()->activated(4);
            ModalScript::Ok(d);
        });
        const Rect r = ScaleLayoutRectToZoom(Doc().Page().Layout()->GetBlock(0, i)->GetRect(), view->GetZoomedSize());
        ViewEvents::UserDoubleClick(view->viewport(),
                                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->GetScrollPosition());
        // Objects scheduled for deferred deletion during the click are deleted now, before the
        // next block's dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each double click must open exactly the one expected dialog.
        ASSERT_EQ(script.seen(), QStringList{"133"}) << "block " << i;
    }
    ASSERT_EQ(Types(), corrected);

    m_prompt.Clear();
    m_prompt.Queue(PromptAnswer::Yes);  // substitute the decision tree
    ModalScript report;
    // The update shows a report dialog, which this script accepts.
    report.Then([](QDialog& d) { d.accept(); });
    ASSERT_TRUE(Enabled(Cmd::BlockClassifierUpdate));
    ASSERT_TRUE(Commands().Run(Cmd::BlockClassifierUpdate));
    EXPECT_EQ(m_prompt.texts(), QStringList({"Do you want to substitute the decision tree?"}));

    // Analysed again with the updated tree, every block must carry its corrected type.
    Analyze();
    EXPECT_EQ(Types(), corrected);
}

// The tree (with its compact file), listing and description files below the drive root, each
// with its bytes.
QStringList ClassifierFiles(const QString& root)
{
    // Files of these kinds, hidden ones too, anywhere below root, each listed as "path=base64 of
    // its bytes". Sorting makes two listings equal only when the same files hold the same bytes.
    QStringList files;
    QDirIterator it(root, {"*.dtr", "*.dtc", "*.rul", "*.dat", "*.old", "*.dtr.*"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files << path + QLatin1Char('=') + QString::fromLatin1(TestEnvironment::ReadBytes(path).toBase64());
    }
    files.sort();
    return files;
}

// Each classifier command cancelled as a user cancels it: the user's tree, its listing and
// the description files stay as they were, no report shows and nothing is told.
TEST_F(BlockClassifierRound, EachRunCancelledKeepsTheTreeAndTheDescriptionFiles)
{
    const QString page = pagetest::SavePage(pagetest::TextPage(), driveRoot() + "/text.png");
    ASSERT_NO_FATAL_FAILURE(blocktest::InstallUserTree("root", driveRoot()));
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    Analyze();
    // One extra description file in the rules folder serves as the answer of both dialogs.
    const QString data = CBlockClassifierCommands::RulesFolder("root") + "/more.dat";
    blocktest::WriteFile(data, blocktest::Description(40, 11));
    CBlockClassifierCommands& commands = Doc().BlockClassifierCommands();
    CBlockClassifierCommands::Dialogs dialogs;
    // Both dialogs answer at once, and trainOpen passes the settings through unchanged.
    dialogs.openFile = [&](const QString&, const QString&, const QString&) { return std::optional<QString>(data); };
    dialogs.trainOpen = [&](const QString&, const QString&, const QString&, const CTrainingSetup& settings) {
        return std::optional<CBlockClassifierCommands::Dialogs::Chosen>({data, settings});
    };
    commands.SetDialogs(dialogs);
    const QStringList before = ClassifierFiles(driveRoot());
    // The snapshot must not be empty, or comparing it later would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    using Handler = void (CBlockClassifierCommands::*)();
    // The handlers are called directly through member pointers, bypassing the command table's
    // enabling rules. That lets Update and the learning runs be cancelled under the same
    // conditions.
    for (const Handler run : {&CBlockClassifierCommands::OnBlockClassifierUpdate,
                              &CBlockClassifierCommands::OnBlocksLearningBatch,
                              &CBlockClassifierCommands::OnBlocksLearningIncremental,
                              &CBlockClassifierCommands::OnBlocksLearningErrorCorrection,
                              &CBlockClassifierCommands::OnBlocksLearningTest}) {
        const bool update = run == &CBlockClassifierCommands::OnBlockClassifierUpdate;
        SCOPED_TRACE(update ? "update" : "learning");
        m_prompt.Clear();
        // Only Update asks the substitute question. A Yes lets it reach the long work that is then
        // cancelled.
        if (update) m_prompt.Queue(PromptAnswer::Yes);  // substitute the decision tree
        // A script with no steps: any dialog shown, such as a report, would appear in seen.
        ModalScript noReport;
        longwork::CancelEveryWork cancel;
        (commands.*run)();
        // Each handler starts exactly one long work, and it is the one cancelled.
        EXPECT_EQ(cancel.cancelled, 1);
        EXPECT_EQ(noReport.seen(), QStringList());
        EXPECT_EQ(m_prompt.texts(), update ? QStringList({kSubstituteTreeQuestion}) : QStringList());
        EXPECT_EQ(ClassifierFiles(driveRoot()), before);
        // After cancelling, no long operation is left running.
        EXPECT_FALSE(IsLongOperationRunning());
    }

    // Not cancelled, the update writes the tree, and its report shows.
    m_prompt.Queue(PromptAnswer::Yes);
    ModalScript report;
    report.Then([](QDialog& d) { d.accept(); });
    commands.OnBlockClassifierUpdate();
    EXPECT_EQ(report.seen().size(), 1);
    EXPECT_NE(ClassifierFiles(driveRoot()), before);
}

}  // namespace
