// Classify, Understand, the two viewers, the test writer, the layout view's class and block
// dialogs, and the import and export of layouts and rules, on a started program over a fresh
// database.
#include "shell/ClassificationCommands.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "processes/dialogs/SelectUserDlg.h"
#include "relational/dialogs/BlockUnderstandingDlg.h"
#include "relational/dialogs/ChoiseRulesDlg.h"
#include "relational/dialogs/ClassificationDlgs.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/LayoutView.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "shell/ViewMapping.h"
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestDatabase.h"
#include "tests/shell/LongWork.h"
#include "tests/shell/ScriptedStartup.h"
#include "tests/shell/TestPages.h"
#include "tests/shell/ViewEvents.h"
#include "tests/store/ModalScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using TestEnvironment::ReadBytes;

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // WriteOnly truncates an existing file. The file is closed when it goes out of scope, and an
    // ASSERT failure only leaves this helper.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QTreeWidgetItem* Find(const QTreeWidget* tree, const QString& text)
{
    // Returns the first exact match at any depth, or nullptr when there is none.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A started program as "user1" (or the administrator "root"), over a fresh database where
// user1 has the classes Letter (labels Sender, Date) and memo, and a stored document "post" of
// one page whose layout has two frame2 areas.
class Classification : public TestEnvironment::TestDatabase {
protected:
    // The application is destroyed before the database teardown, so it shuts down while its
    // database still exists.
    void TearDown() override
    {
        m_app.reset();
        TestDatabase::TearDown();
    }

    void Start(const QString& login)
    {
        // The users' Doc folders, the class folders and the classification, layout and recogniser
        // folders are made before the application starts, which needs them in place.
        for (const char* user : {"root", "user1"}) ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(user)));
        CUtenteSet users(db());
        users.AddUser("root", "pw", "A", "/Veltra/Users/root");
        users.AddUser("user1", "pw", "U", "/Veltra/Users/user1");
        CClassLabelHierarchy classes;
        // Letter carries the labels undefined, Sender and Date, each under ROOT, while memo has
        // only undefined.
        classes.AppendClass(StoredName("ROOT"), StoredName("Letter"), StoredNames({"ROOT", "ROOT", "ROOT"}),
                            StoredNames({"undefined", "Sender", "Date"}));
        classes.AppendClass(StoredName("ROOT"), StoredName("memo"), StoredNames({"ROOT"}), StoredNames({"undefined"}));
        CUserManager manager;
        manager.SaveClassesAndLabels(classes, "user1");
        manager.CreateClassDirectories(classes, "user1");
        ASSERT_TRUE(QDir().mkpath(Paths::UserClassifDir("user1")));
        ASSERT_TRUE(QDir().mkpath(Paths::UserLayoutDir("user1")));
        ASSERT_TRUE(QDir().mkpath(Paths::RecogDir()));

        m_app = std::make_unique<CVeltraApp>();
        // The scripted startup logs in as the given user without a login dialog.
        m_app->SetStartupHooks(ScriptedStartup(login));
        ASSERT_TRUE(m_app->InitInstance({}));
        DocumentDialogs dialogs;
        // m_chosen and m_pages are read when the dialog is called, not when it is installed, so a
        // document stored after Start is still offered. With nothing chosen, the open dialog
        // cancels.
        dialogs.openOwn = [this](const QString&) -> std::optional<ChosenDocument> {
            if (!m_chosen) return std::nullopt;
            return ChosenDocument{m_chosen->name, "user1", m_pages, false};
        };
        dialogs.selectAny = [this](const QString&) { return m_chosen; };
        dialogs.createModify = [this](const QString&) { return m_chosen; };
        Doc().SetDocumentDialogs(dialogs);
    }

    // A stored document of user1 with `count` pages, each with a layout of one basic block
    // and two frame2 areas (the first labelled Sender); the page images are `suffix` files.
    void StoreDocument(const QString& name, int count, const QString& documentClass = QString(),
                       const QString& suffix = QStringLiteral("png"))
    {
        // Each page gets a test image, a page row, an image row and a stored layout. The image is
        // 400 by 300 and named name, then page number, then suffix, such as post1.png.
        CDocumentoSet(db()).AddDocument("user1", name, count);
        m_pages.clear();
        for (int i = 1; i <= count; ++i) {
            const QString path =
                MakeTestPage(driveRoot(), QStringLiteral("%1%2.%3").arg(name).arg(i).arg(suffix), 400, 300);
            m_pages.append(path);
            const qint64 id = CPaginaSet(db()).AddPage("user1", name, path, i);
            CImmaginePaginaSet(db()).AddImage(path, 0, 0, 0, QString(), path);
            CLayout layout;
            layout.SetUserName("user1");
            layout.SetDocumentName(name);
            layout.SetPageNumber(i);
            layout.SetPageCount(count);
            layout.SetDocumentClass(documentClass);
            // The basic block and the first frame2 area share one rect. The second area is wider
            // and lower, so the two areas can be told apart by width.
            Put(layout, 0, {2, 5, 25, 10});
            Put(layout, 4, {2, 5, 25, 10}, {"Sender"});
            Put(layout, 4, {40, 30, 90, 50}, {"undefined"});
            ASSERT_EQ(CLayoutStore(db()).Save(layout, id), 1);
        }
        // The chosen document carries no pages: the open dialog supplies m_pages.
        m_chosen = ChosenDocument{name, "user1", {}, false};
    }

    static void Put(CLayout& layout, int level, const Rect& r, QStringList labels = {})
    {
        // The new block goes in at the current count, which is then raised by one. Two Puts at
        // level 4 give indices 0 and 1 and a count of 2.
        const int n = layout.GetBlockCount(level);
        auto block = std::make_unique<CBlock>(n, r.left, r.top, r.right, r.bottom, kBlockText);
        block->SetLabels(labels);
        layout.SetBlock(level, n, std::move(block));
        layout.SetBlockCount(level, n + 1);
    }

    // Opens the stored document on its first page, its layout shown alone.
    void OpenDocument()
    {
        // Opening goes through the File Open command and the scripted open dialog. Layout mode
        // puts the layout view in the frame's centre.
        ASSERT_TRUE(Commands().Run(Cmd::FileOpen));
        ASSERT_NE(Doc().Page().Layout(), nullptr);
        Doc().SetViewMode(ViewMode::Layout);
        ASSERT_NE(View(), nullptr);
    }

    // A recogniser that records its call and the rule file it found, and answers as told.
    void FakeRecognizer(RecognitionResult answer, std::function<void(CLayout&)> effect = {})
    {
        // The fake replaces the recogniser and records user, mode, document name, task, page
        // number and page count as one line.
        Doc().ClassificationCommands().SetRecognizer([this, answer, effect](CNaxoInterface& naxo, const QString& name,
                                                                            CLayout& layout, const LearningTask& task,
                                                                            int pageNumber, int pageCount) {
            m_calls.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(naxo.GetUser(), naxo.GetMode(), name, task.Name())
                               .arg(pageNumber)
                               .arg(pageCount));
            // The rule file is read during the call because the commands delete it once the run
            // ends. Understanding rules are looked up under the layout's document class.
            m_ruleFile = ReadBytes(task == LearningTask::Classification()
                                       ? Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1")
                                       : Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, "user1",
                                                             {layout.GetDocumentClass()}));
            // The effect runs before the answer is returned, so a test can change the layout or
            // press Cancel mid-run.
            if (effect) effect(layout);
            return answer;
        });
    }

    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CCommandTable& Commands() { return m_app->GetMainFrame()->Commands(); }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CLayoutView* View() { return qobject_cast<CLayoutView*>(m_app->GetMainFrame()->centralWidget()); }
    bool Enabled(int id)
    {
        // Update is run first so the action reflects the current state, not the state at the
        // previous update.
        Commands().Update();
        return Commands().Action(id)->isEnabled();
    }

    // A press, release and double click at a point of the page (content coordinates).
    void DoubleClick(const QPoint& contentPoint)
    {
        CLayoutView* view = View();
        // The content point is shifted by the scroll into viewport coordinates. Posted deferred
        // deletes are then processed, so the closed dialog is gone before the next step.
        ViewEvents::UserDoubleClick(view->viewport(), contentPoint - view->GetScrollPosition());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The middle of a block of the displayed layout, in content coordinates.
    QPoint MiddleOf(int level, int index)
    {
        // The integer middle of the block scaled to the zoom. For a rect from 40 to 90 it is 65.
        const Rect r =
            ScaleLayoutRectToZoom(Doc().Page().Layout()->GetBlock(level, index)->GetRect(), View()->GetZoomedSize());
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    ScopedScriptedPrompt m_prompt;
    std::unique_ptr<CVeltraApp> m_app;
    std::optional<ChosenDocument> m_chosen;
    QStringList m_pages;
    QStringList m_calls;
    QByteArray m_ruleFile;
};

}  // namespace

TEST_F(Classification, ClassifyWritesTheRulesRunsAndRemovesThem)
{
    Start("user1");
    StoreDocument("post", 1);
    OpenDocument();
    // The rules are stored with bare newlines, and the file handed to the recogniser uses CR LF.
    CUtenteSet(db()).SetClassifRules("user1", "rule(1,[class(X)=.letter],[width(X)=.[1..5]]).\nend.\n");
    CClassesSet(db()).AddClass("user1", StoredName("Letter"));
    CClassesSet(db()).SetUnderRules("user1", StoredName("Letter"), "rule.\n");
    FakeRecognizer({QString(), StoredNames({"Letter"})}, [](CLayout& layout) { layout.SetDocumentClass("Letter"); });
    // Before classifying, Understand is greyed because the page has no class yet.
    ASSERT_TRUE(Enabled(Cmd::Classify));
    EXPECT_FALSE(Enabled(Cmd::Understand));

    EXPECT_TRUE(Commands().Run(Cmd::Classify));
    EXPECT_EQ(m_calls, QStringList{"user1 Recog post Classification 0 1"});
    EXPECT_EQ(m_ruleFile, "rule(1,[class(X)=.letter],[width(X)=.[1..5]]).\r\nend.\r\n");
    // After the run the rules file is deleted.
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1")));
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "Letter");
    EXPECT_FALSE(Doc().Page().Understood());
    EXPECT_TRUE(Doc().Page().LayoutModified());
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    // Once classified as Letter, which has understanding rules, Understand becomes available.
    EXPECT_TRUE(Enabled(Cmd::Understand));
    // The user sees what came of it.
    EXPECT_EQ(Frame().StatusMessage(), "Classify: recognised Letter; the document class is Letter.");
    EXPECT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:Letter");
}

// The status words after Classify: an unclassified page's class reads "not chosen" whether
// or not a class was recognised.
TEST(ClassifiedText, NamesTheClassesRecognisedAndTheClassKept)
{
    struct Case {
        QStringList recognised;
        std::optional<QString> kept;
        QString words;
    };
    // The recognised classes are joined with ", ", and a page with no kept class reads "not
    // chosen".
    for (const Case& c :
         {Case{{}, std::nullopt, "Classify: no class recognised; the document class is not chosen."},
          Case{{}, "memo", "Classify: no class recognised; the document class is memo."},
          Case{
              {"Letter", "memo"}, std::nullopt, "Classify: recognised Letter, memo; the document class is not chosen."},
          Case{{"Letter", "memo"}, "memo", "Classify: recognised Letter, memo; the document class is memo."}}) {
        // The optional text becomes an optional class name, with no name when no class is kept.
        const std::optional<ClassLabelName> kept = c.kept ? std::optional(StoredName(*c.kept)) : std::nullopt;
        EXPECT_EQ(CClassificationCommands::ClassifiedText(StoredNames(c.recognised), kept), c.words);
    }
}

TEST_F(Classification, ClassifyWithoutRulesOrWithAFailedRunChangesNothing)
{
    Start("user1");
    StoreDocument("post", 1);
    OpenDocument();
    // Once the run is allowed, the recogniser fails with this error text.
    FakeRecognizer({QStringLiteral("/x/Naxo/recog not found!"), {}});
    // Without rules neither command can work: both are greyed, and the Operate menu says why
    // and who gives rules.
    EXPECT_FALSE(Enabled(Cmd::Classify));
    EXPECT_FALSE(Enabled(Cmd::Understand));
    EXPECT_FALSE(Commands().Run(Cmd::Classify));
    EXPECT_TRUE(m_calls.isEmpty());
    QMenu* operate = nullptr;
    // The menu is found by its text with the mnemonic ampersand removed.
    for (QAction* top : Frame().menuBar()->actions())
        if (top->text().remove('&') == "Operate") operate = top->menu();
    ASSERT_NE(operate, nullptr);
    // Emitting aboutToShow, as opening the menu does, makes the frame write the greyed reason into
    // the status bar.
    emit operate->aboutToShow();
    EXPECT_EQ(Frame().StatusMessage(),
              "Classify needs classification rules, and user1 has none. An administrator teaches rules "
              "(Learning/Start Learning Process) or imports them (File/Import Rules).");
    EXPECT_EQ(Commands().GreyedReason(Cmd::Understand),
              "Understand labels the areas of a classified page: classify the page first.");
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();

    // With rules in place, Classify runs. The recogniser's error is shown as a prompt, the layout
    // stays unmodified, and the rules file is still removed.
    CUtenteSet(db()).SetClassifRules("user1", "rule.\n");
    m_prompt.Clear();
    EXPECT_TRUE(Commands().Run(Cmd::Classify));
    EXPECT_EQ(m_calls.size(), 1);
    EXPECT_EQ(m_prompt.texts(), QStringList{"/x/Naxo/recog not found!"});
    EXPECT_FALSE(Doc().Page().LayoutModified());
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1")));
}

TEST_F(Classification, ClassifyGreyedOnALaterPageSaysWhyInItsToolTip)
{
    Start("user1");
    StoreDocument("post", 2);
    OpenDocument();
    CUtenteSet(db()).SetClassifRules("user1", "rule.\n");
    ASSERT_TRUE(Enabled(Cmd::Classify));
    // While enabled, the tooltip is the plain command name. Greyed on page 2, it becomes the
    // reason.
    EXPECT_EQ(Commands().Action(Cmd::Classify)->toolTip(), "Classify");
    ASSERT_TRUE(Commands().Run(Cmd::NextPage));
    EXPECT_FALSE(Enabled(Cmd::Classify));
    const QString reason =
        "Classify classifies a document by its first page: go to page 1 (First Page) to classify post.";
    EXPECT_EQ(Commands().GreyedReason(Cmd::Classify), reason);
    EXPECT_EQ(Commands().Action(Cmd::Classify)->toolTip(), reason);
}

TEST_F(Classification, SeveralClassesAreNarrowedInTheResultDialog)
{
    Start("user1");
    StoreDocument("post", 1, "memo");
    OpenDocument();
    CUtenteSet(db()).SetClassifRules("user1", "rule.\n");
    FakeRecognizer({QString(), StoredNames({"Letter", "memo"})});
    ModalScript script;
    script.Then([](QDialog& d) {
        // Two recognised classes open the result dialog, which lists both. Picking the second
        // entry turns the page from memo into Letter.
        auto& result = static_cast<CClassificationResultDlg&>(d);
        EXPECT_EQ(result.GetClassCount(), 2);
        result.OnListDoubleClick(1);
        ModalScript::Ok(d);
    });
    EXPECT_TRUE(Commands().Run(Cmd::Classify));
    EXPECT_EQ(script.seen(), QStringList{"146"});
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "Letter");

    // Cancel keeps the class the page had.
    script.Then(ModalScript::Cancel);
    EXPECT_TRUE(Commands().Run(Cmd::Classify));
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "Letter");
}

TEST_F(Classification, CancelWhileTheRecogniserRunsLeavesThePageAsItWas)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    CUtenteSet(db()).SetClassifRules("user1", "rule.\n");
    CClassesSet(db()).SetUnderRules("user1", StoredName("Letter"), "rule.\n");
    // The modified flag is cleared so the check after each run shows that the cancelled run did
    // not set it.
    Doc().SetLayoutModified(0);
    const QString status = Frame().StatusMessage();
    // The recogniser answers, and changes the page, as the user presses Cancel.
    FakeRecognizer({QString(), StoredNames({"memo"})}, [](CLayout& layout) {
        EXPECT_TRUE(longwork::PressCancel());
        layout.SetDocumentClass("memo");
        layout.GetBlock(kLevelFrame2, 0)->SetLabels({"Date"});
        layout.GetBlock(kLevelFrame2, 1)->SetLabels({"Sender"});
    });
    // Classify and Understand each run once, and each is cancelled mid-run by the same effect.
    for (const int command : {int(Cmd::Classify), int(Cmd::Understand)}) {
        SCOPED_TRACE(command);
        const int calls = int(m_calls.size());
        EXPECT_TRUE(Commands().Run(command));
        // The recogniser really ran, so the restored page comes from discarding its changes, not
        // from skipping the call.
        EXPECT_EQ(int(m_calls.size()), calls + 1);
        EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "Letter");
        EXPECT_EQ(Doc().Page().Layout()->GetBlock(kLevelFrame2, 0)->GetLabelList(), QStringList{"Sender"});
        EXPECT_EQ(Doc().Page().Layout()->GetBlock(kLevelFrame2, 1)->GetLabelList(), QStringList{"undefined"});
        EXPECT_FALSE(Doc().Page().LayoutModified());
        EXPECT_FALSE(Doc().Page().Understood());
        EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
        EXPECT_EQ(Frame().StatusMessage(), status);
        // The run's rule file goes all the same.
        EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1")));
        EXPECT_FALSE(
            QFile::exists(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, "user1", {"Letter"})));
    }
}

// The test sets only understanding rules, because Understand needs just those.
TEST_F(Classification, AnAreaNoRuleLabelledIsNotCountedAmongTheLabelled)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    CClassesSet(db()).SetUnderRules("user1", StoredName("Letter"), "rule.\n");
    FakeRecognizer({QString(), StoredNames({"Sender"})}, [](CLayout& layout) {
        layout.GetBlock(kLevelFrame2, 0)->SetLabels({"Sender"});
        layout.GetBlock(kLevelFrame2, 1)->SetLabels({"undefined"});
    });
    EXPECT_TRUE(Commands().Run(Cmd::Understand));
    // Only labels other than undefined count: one of two areas is labelled, with its label listed.
    EXPECT_EQ(Frame().StatusMessage(), "Understand: 1 of 2 areas labelled (Sender).");
    FakeRecognizer({QString(), {}}, [](CLayout& layout) {
        layout.GetBlock(kLevelFrame2, 0)->SetLabels({"undefined"});
        layout.GetBlock(kLevelFrame2, 1)->SetLabels({"undefined"});
    });
    EXPECT_TRUE(Commands().Run(Cmd::Understand));
    // When every area is left undefined, the status names the class whose rules labelled none.
    EXPECT_EQ(Frame().StatusMessage(), "Understand: the rules of Letter labelled none of the 2 areas.");
}

TEST_F(Classification, UnderstandLabelsTheFrame2AreasThroughTheRealRecogniser)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    // The real recogniser is copied into the path the program runs it from.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    // A wide area is the sender, a narrow one the date.
    CClassesSet(db()).SetUnderRules("user1", StoredName("Letter"),
                                    "rule(1,[sender(X)=.true],[width(X)=.[40..100]]).\n"
                                    "rule(2,[date(X)=.true],[width(X)=.[1..30]]).\n");
    // Labels are hidden and the basic blocks are shown, so the checks below can prove that
    // Understand turns labels on and shows level 4.
    Doc().Page().SetShowLabels(false);
    View()->RunViewCommand(CLayoutView::kLevelBasicBlocks);
    ASSERT_EQ(View()->GetDisplayedLevel(), 0);
    ASSERT_TRUE(Enabled(Cmd::Understand));
    EXPECT_TRUE(Commands().Run(Cmd::Understand));
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    const CLevelLay* frames = Doc().Page().Layout()->GetLevel(kLevelFrame2);
    ASSERT_EQ(frames->GetCount(), 2);
    EXPECT_EQ(frames->GetAt(0)->GetLabelList(), QStringList{"Date"});
    EXPECT_EQ(frames->GetAt(1)->GetLabelList(), QStringList{"Sender"});
    EXPECT_TRUE(Doc().Page().Understood());
    EXPECT_TRUE(Doc().Page().ShowLabels());
    EXPECT_TRUE(Doc().Page().LayoutModified());
    EXPECT_EQ(View()->GetDisplayedLevel(), 4);
    EXPECT_FALSE(
        QFile::exists(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Rules, "user1", {"Letter"})));

    // The user sees what came of it.
    EXPECT_EQ(Frame().StatusMessage(), "Understand: 2 of 2 areas labelled (Date, Sender).");

    // Without rules of the class Understand is greyed, and says why.
    CClassesSet(db()).SetUnderRules("user1", StoredName("Letter"), "");
    EXPECT_FALSE(Enabled(Cmd::Understand));
    EXPECT_EQ(Commands().GreyedReason(Cmd::Understand),
              "Understand needs understanding rules of the class Letter, and there are none. An administrator "
              "teaches rules (Learning/Start Learning Process) or imports them (File/Import Rules).");
}

TEST_F(Classification, ViewersShowTheRulesAndTheDescriptionBehindTheResult)
{
    Start("user1");
    StoreDocument("post", 1);
    OpenDocument();
    // An unclassified page shows the listing of the user's decision tree.
    const QString listing = Paths::UserRulesDir("user1") + "/Blocks.rul";
    WriteBytes(listing, "tree listing\r\n");
    ModalScript script;
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Rule Description - [" + listing + "]");
        d.accept();
    });
    EXPECT_TRUE(Commands().Run(Cmd::ViewRuleDescription));
    EXPECT_EQ(script.seen(), QStringList{"165"});
    // ... and the description of its basic blocks, in the user's Doc folder.
    QString blocks = Doc().User().DocFolder() + QFileInfo(Doc().GetPathName()).fileName();
    // chop(4) drops ".png" here, giving the page's .dat name in the Doc folder.
    blocks.chop(4);
    WriteBytes(blocks + ".dat", "1 2 3\r\n");
    script.Then([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(Commands().Run(Cmd::ViewDocumentDescription));
    EXPECT_EQ(script.seen(), (QStringList{"165", "135"}));

    // Classified, not understood: the classification rules, written out and left on disk.
    Doc().Page().Layout()->SetDocumentClass("Letter");
    CUtenteSet(db()).SetClassifRules("user1", "rule(1).\n");
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Rule Description - [" +
                                       Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1") +
                                       "]");
        d.accept();
    });
    EXPECT_TRUE(Commands().Run(Cmd::ViewRuleDescription));
    EXPECT_EQ(ReadBytes(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "user1")), "rule(1).\r\n");

    // The classification test description of the page, or a message when there is none.
    EXPECT_TRUE(Commands().Run(Cmd::ViewDocumentDescription));
    EXPECT_EQ(
        m_prompt.texts(),
        QStringList{Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "user1") + " not found!"});
    WriteBytes(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "user1"), "object.\r\n");
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Document Description - [" +
                                       Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Test, "user1") +
                                       "]");
        d.accept();
    });
    EXPECT_TRUE(Commands().Run(Cmd::ViewDocumentDescription));
    // Every scripted step was used and no unscripted dialog appeared.
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.unexpected(), 0);
}

// The description of a page's blocks, in the user's Doc folder, replaces the image's
// extension, however long it is.
TEST_F(Classification, TheBlockDescriptionOfAPageReplacesItsExtension)
{
    Start("user1");
    StoreDocument("scan", 1, QString(), "tiff");
    OpenDocument();
    ASSERT_TRUE(Doc().GetPathName().endsWith("/scan1.tiff"));
    // For scan1.tiff the description is scan1.dat. Dropping four characters would have given
    // scan1..dat instead, and the viewer opened without a message.
    WriteBytes(Doc().User().DocFolder() + "scan1.dat", "1 2 3\r\n");
    ModalScript script;
    script.Then([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(Commands().Run(Cmd::ViewDocumentDescription));
    EXPECT_EQ(script.seen(), QStringList{"135"});
    EXPECT_EQ(m_prompt.texts(), QStringList{});
}

TEST_F(Classification, TheUnderstandingTestWriterRefusesUnlabelledAreas)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    CClassificationCommands& commands = Doc().ClassificationCommands();
    // The second area gets an empty label list, which the writer refuses.
    Doc().Page().Layout()->GetBlock(kLevelFrame2, 1)->SetLabels({});
    // The writer returns false, shows the error, writes no test file, and the layout stays marked
    // modified.
    EXPECT_FALSE(commands.WriteTestExample(2, "post", 1, 1));
    EXPECT_EQ(m_prompt.texts(), QStringList{"ERROR!\nSome blocks are not labelled."});
    EXPECT_FALSE(
        QFile::exists(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, "user1", {"Letter"})));
    EXPECT_TRUE(Doc().Page().LayoutModified());

    Doc().Page().Layout()->GetBlock(kLevelFrame2, 1)->SetLabels({"Date"});
    // Once every area is labelled, the test file gains an object entry and the page counts as
    // understood.
    EXPECT_TRUE(commands.WriteTestExample(2, "post", 1, 1));
    EXPECT_TRUE(ReadBytes(Paths::TaskFilePath(LearningTask::Understanding(), TaskFile::Test, "user1", {"Letter"}))
                    .contains("object("));
    EXPECT_TRUE(Doc().Page().Understood());
}

TEST_F(Classification, ABlocksLabelsChangedInItsDialogAreStoredWithTheLayout)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    ModalScript script;
    script.Then([](QDialog& d) {
        auto& block = static_cast<CBlockUnderstandingDlg&>(d);
        // The second area opens showing only undefined, and Recognize is enabled while the page
        // image is loaded.
        EXPECT_EQ(ClassLabelName::StoredOf(block.GetLabels()), QStringList{"undefined"});
        EXPECT_TRUE(block.RecognizeButton()->isEnabled()) << "the page image is there to read";
        // Double-clicking the list entry and then Date in the tree replaces undefined with Date.
        block.OnListDoubleClick(0);
        block.OnTreeDoubleClick(Find(block.Tree(), "Date"));
        ModalScript::Ok(d);
    });
    DoubleClick(MiddleOf(kLevelFrame2, 1));
    EXPECT_EQ(script.seen(), QStringList{"133"});
    EXPECT_EQ(Doc().Page().Layout()->GetBlock(kLevelFrame2, 1)->GetLabelList(), QStringList{"Date"});
    EXPECT_TRUE(Doc().Page().LayoutModified());

    // Saving writes the edited label to the store. Reloading the page shows the first area kept
    // Sender and the second now holds Date.
    EXPECT_TRUE(Commands().Run(Cmd::SaveLayout));
    EXPECT_EQ(Frame().StatusMessage(), "Layout saved: page 1 of post.");
    CLayout stored;
    stored.SetUserName("user1");
    stored.SetDocumentName("post");
    stored.SetPageNumber(1);
    ASSERT_EQ(CLayoutStore(db()).Load(stored), 1);
    QStringList labels;
    for (int i = 0; i < stored.GetBlockCount(kLevelFrame2); ++i)
        labels.append(stored.GetBlock(kLevelFrame2, i)->GetLabelList().join('+'));
    EXPECT_EQ(labels, (QStringList{"Sender", "Date"}));
}

TEST_F(Classification, RecognizeInTheBlockDialogReadsTheBlocksTextAfterItsEdits)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    OpenDocument();
    ModalScript script;
    script.Then([](QDialog& d) {
        auto& block = static_cast<CBlockUnderstandingDlg&>(d);
        block.OnListDoubleClick(0);
        block.OnTreeDoubleClick(Find(block.Tree(), "Date"));
        // Recognize is pressed after the label edit, and the block keeps both the new label and
        // the read text.
        ModalScript::Click(d, CBlockUnderstandingDlg::kRecognize);
    });
    DoubleClick(MiddleOf(kLevelFrame2, 1));
    const CBlock* block = Doc().Page().Layout()->GetBlock(kLevelFrame2, 1);
    EXPECT_EQ(block->GetLabelList(), QStringList{"Date"});
    // The test programs' engine library is the fake, whose text this is.
    EXPECT_EQ(block->GetText(), QStringLiteral("fake text\r\n"));
    EXPECT_TRUE(Doc().Page().LayoutModified());
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

TEST_F(Classification, RecognizeIsNotOfferedForALayoutWhosePageImageIsMissing)
{
    Start("user1");
    StoreDocument("post", 1, "Letter");
    // The stored page's image went away: its layout opens alone, with nothing to read from.
    ASSERT_TRUE(QFile::remove(m_pages[0]));
    OpenDocument();
    ASSERT_FALSE(Doc().Page().IsImageLoaded());
    bool enabled = true;
    ModalScript script;
    script.Then([&enabled](QDialog& d) {
        // The button state is captured inside the dialog, which is then cancelled.
        enabled = static_cast<CBlockUnderstandingDlg&>(d).RecognizeButton()->isEnabled();
        ModalScript::Cancel(d);
    });
    DoubleClick(MiddleOf(kLevelFrame2, 1));
    ASSERT_EQ(script.seen(), QStringList{"133"});
    EXPECT_FALSE(enabled);
}

TEST_F(Classification, ADoubleClickOnTheEmptyFirstPageChangesItsClass)
{
    Start("user1");
    StoreDocument("post", 1, "memo");
    OpenDocument();
    // Below the second block, on the small page (image pixels 240, 248 of 400 by 300).
    const Rect spot = ScaleLayoutRectToZoom(Rect(60, 62, 61, 63), View()->GetZoomedSize());
    const QPoint empty(spot.left, spot.top);
    // The same class again changes nothing.
    ModalScript script;
    // Confirming the class the page already has leaves the layout unmodified.
    script.Then(ModalScript::Ok);
    DoubleClick(empty);
    EXPECT_EQ(script.seen(), QStringList{"146"});
    EXPECT_FALSE(Doc().Page().LayoutModified());

    script.Then([](QDialog& d) {
        auto& result = static_cast<CClassificationResultDlg&>(d);
        EXPECT_EQ(result.ClassEdit()->text(), "memo");
        // Choosing Letter in the class tree replaces memo.
        result.OnTreeDoubleClick(Find(result.Tree(), "Letter"));
        ModalScript::Ok(d);
    });
    DoubleClick(empty);
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "Letter");
    EXPECT_TRUE(Doc().Page().LayoutModified());
    ASSERT_EQ(Doc().Page().Layout()->GetBlockCount(kLevelFrame2), 2);
    // After the class change both areas read undefined, so the earlier Sender label is dropped.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Doc().Page().Layout()->GetBlock(kLevelFrame2, i)->GetLabelList(), QStringList{"undefined"}) << i;
}

TEST_F(Classification, RulesRoundTripThroughTheDatabase)
{
    Start("root");
    const QString file = Paths::UserClassifDir("user1") + "/learnt.rul";
    // The file uses CR LF. Imported, the rules are stored with bare newlines, and exported, they
    // come back with CR LF.
    WriteBytes(file, "rule(1).\r\nrule(2).\r\nrule(3).\r\n");
    // Two steps: pick user1 in the user list and press Next, then tick the kind of rules and press
    // OK.
    auto chooseUserAndKind = [](const char* kind) {
        return std::vector<ModalScript::Step>{[](QDialog& d) {
                                                  auto* list = d.findChild<QListWidget*>(CSelectUserDlg::kIdList);
                                                  list->findItems("user1", Qt::MatchExactly).first()->setSelected(true);
                                                  ModalScript::Click(d, CSelectUserDlg::kIdNext);
                                              },
                                              [kind](QDialog& d) {
                                                  ModalScript::Check(d, kind);
                                                  ModalScript::Ok(d);
                                              }};
    };
    ModalScript script;
    for (auto& step : chooseUserAndKind(CChoiseRulesDlg::kIdClassificationRules)) script.Then(step);
    // The queued path answers the file prompt that the import asks for.
    m_prompt.Queue(file);
    EXPECT_TRUE(Commands().Run(Cmd::ImportRules));
    EXPECT_EQ(CUtenteSet(db()).GetClassifRules("user1"), "rule(1).\nrule(2).\nrule(3).\n");

    for (auto& step : chooseUserAndKind(CChoiseRulesDlg::kIdClassificationRules)) script.Then(step);
    EXPECT_TRUE(Commands().Run(Cmd::ExportRules));
    EXPECT_EQ(ReadBytes(Paths::UserClassifDir("user1") + "/classifNaxoDB.rul"), "rule(1).\r\nrule(2).\r\nrule(3).\r\n");

    // Understanding rules of a class: the class dialog comes between.
    for (auto& step : chooseUserAndKind(CChoiseRulesDlg::kIdUnderstandingRules)) script.Then(step);
    // Understanding rules belong to a class, so a third dialog picks Letter.
    script.Then([](QDialog& d) {
        auto& classes = static_cast<CUnderstandingClassesDlg&>(d);
        classes.Tree()->setCurrentItem(Find(classes.Tree(), "Letter"));
        ModalScript::Ok(d);
    });
    m_prompt.Queue(file);
    EXPECT_TRUE(Commands().Run(Cmd::ImportRules));
    EXPECT_EQ(CClassesSet(db()).GetUnderRules("user1", StoredName("Letter")), "rule(1).\nrule(2).\nrule(3).\n");

    // Correct-global rules the user has none of: named, nothing written.
    for (auto& step : chooseUserAndKind(CChoiseRulesDlg::kIdCorrectGlobalRules)) script.Then(step);
    EXPECT_TRUE(Commands().Run(Cmd::ExportRules));
    EXPECT_EQ(m_prompt.texts(), QStringList{Paths::UserLayoutDir("user1") + "/correctglobalNaxoDB.rul not found!"});
    EXPECT_FALSE(QFile::exists(Paths::UserLayoutDir("user1") + "/correctglobalNaxoDB.rul"));
    // Every run showed the user dialog and then the kind dialog, and the understanding import had
    // the class dialog in between.
    EXPECT_EQ(script.seen(), (QStringList{"175", "227", "175", "227", "175", "227", "228", "175", "227"}));
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(Classification, LayoutsGoOutAndComeBackFromTheMenu)
{
    Start("user1");
    StoreDocument("post", 2);
    // Export is enabled with no document open.
    EXPECT_TRUE(Enabled(Cmd::ExportLayout));
    const QDir folder(Paths::UserDocDir("user1"));
    // Each runs on the worker; cancelled, it leaves no file and no document behind.
    {
        // Each cancel scope must cancel exactly one long work.
        longwork::CancelEveryWork cancel;
        EXPECT_TRUE(Commands().Run(Cmd::ExportLayout));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    // The cancelled export left no file starting with post in the Doc folder.
    EXPECT_TRUE(folder.entryList({"post*"}, QDir::Files | QDir::Hidden).isEmpty())
        << folder.entryList().join('|').toStdString();
    EXPECT_TRUE(Commands().Run(Cmd::ExportLayout));
    const QString list = folder.filePath("post.mpd");
    ASSERT_TRUE(QFile::exists(list)) << m_prompt.texts().join('|').toStdString();
    // A copy of the exported list is imported under cancellation. Afterwards the database still
    // lists only post.
    ASSERT_TRUE(QFile::copy(list, folder.filePath("copy.mpd")));
    m_prompt.Queue(folder.filePath("copy.mpd"));
    {
        longwork::CancelEveryWork cancel;
        EXPECT_TRUE(Commands().Run(Cmd::ImportLayout));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    QStringList documents;
    CDocumentoSet(db()).ListDocuments("user1", documents);
    EXPECT_EQ(documents, QStringList{"post"});
    m_prompt.Clear();

    m_prompt.Queue(list);
    EXPECT_TRUE(Enabled(Cmd::ImportLayout));
    // Importing the list itself asks for a file first, then stores both pages of post without any
    // message.
    EXPECT_TRUE(Commands().Run(Cmd::ImportLayout));
    EXPECT_EQ(m_prompt.shown().front().kind, ScriptedPromptService::Kind::OpenFile);
    EXPECT_EQ(CDocumentoSet(db()).GetPageCount("user1", "post"), 2);
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
}
