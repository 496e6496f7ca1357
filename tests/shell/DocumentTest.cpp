/*
 * Tests the shell's document handling: closing with unsaved changes, opening files that fail or
 * are cancelled, Save As and the stored page rows, opening a dropped file, and Save Image over
 * TIFF files. Each test starts a session with Start, giving a login, a password and the page files
 * to open. It then runs commands through Commands().Run and checks Doc(), the page, the navigation
 * list and the prompts. Prompts take their answers from m_prompt in the order they were queued, so
 * each answer is queued before the command that asks. A longwork::CancelEveryWork object cancels
 * long work only while it is in scope.
 */
#include "tests/shell/LongWork.h"
#include "tests/shell/ShellFixture.h"

#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "platform/TextFile.h"
#include "shell/CommandIds.h"

namespace {

// Adds nothing to ShellFixture and only names the test group.
class Document : public ShellFixture {};

// Cancel at the layout question must leave every part as it was: the same layout object, its
// modified mark, the navigation list and the loaded image.
TEST_F(Document, CloseWithAModifiedLayoutAsksAndCancelKeepsEverything)
{
    const QString page = MakePage("letter.png");
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass("letter");
    // The raw pointer is taken before the move, so the test can check that the page still holds
    // this exact object and not a replacement.
    CLayout* kept = layout.get();
    Doc().Page().SetLayout(std::move(layout));
    Doc().Navigation().SetDocument("letters", {page}, 0);
    Doc().SetLayoutModified(1);

    m_prompt.Queue(PromptAnswer::Cancel);
    // Run still returns true when the close stops at Cancel.
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    ASSERT_EQ(m_prompt.shown().size(), 1u);
    // The layout question names the page by its short file name, letter.png, not by its full path.
    EXPECT_EQ(m_prompt.shown()[0].text, "Save modified layout of letter.png?");
    EXPECT_EQ(m_prompt.shown()[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(m_prompt.shown()[0].icon, PromptIcon::None);

    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().Page().Layout(), kept);
    ASSERT_TRUE(Doc().Page().Layout());
    EXPECT_EQ(Doc().Page().Layout()->GetDocumentClass(), "letter");
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_EQ(Doc().Navigation().GetPages(), QStringList({page}));
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 0);
    EXPECT_EQ(Doc().Navigation().GetDocumentName(), "letters");
    EXPECT_NE(Doc().Page().Image(), nullptr);
}

// After Yes the layout stays present and marked modified, and the image stays loaded, so this
// close does not go on past the answer.
TEST_F(Document, CloseKeepsALayoutThatYesDidNotSave)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("letter.png")}));
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    Doc().SetLayoutModified(1);
    m_prompt.Queue(PromptAnswer::Yes);
    Commands().Run(Cmd::FileClose);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 1);
    EXPECT_EQ(Doc().Page().LayoutModified(), 1);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
}

TEST_F(Document, CloseAnsweredNoEmptiesTheDocument)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("letter.png")}));
    Doc().Page().SetLayout(std::make_unique<CLayout>());
    // The navigation list points at another path, yet the question below still says letter.png, so
    // the name comes from the loaded page and not from the list.
    Doc().Navigation().SetDocument("letters", {"/x.tif"}, 0);
    Doc().SetLayoutModified(1);
    Doc().Page().SetShowLabels(1);

    m_prompt.Queue(PromptAnswer::No);
    EXPECT_TRUE(Commands().Run(Cmd::FileClose));
    EXPECT_EQ(m_prompt.texts(), QStringList({"Save modified layout of letter.png?"}));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 0);
    EXPECT_EQ(Doc().Page().IsLayoutPresent(), 0);
    EXPECT_EQ(Doc().Navigation().GetPageCount(), 0);
    // With the page list empty, -1 marks that there is no current page.
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), -1);
    EXPECT_EQ(Doc().Page().ShowLabels(), 0);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Veltra++");
    // Streaming id into the failure message shows which command was wrongly left enabled.
    for (int id : {Cmd::FileClose, Cmd::FileSave, Cmd::FileSaveAs}) EXPECT_FALSE(Enabled(id)) << id;
    // A second Close is not offered, and run anyway it finds nothing to ask about.
    m_prompt.Clear();
    Commands().Run(Cmd::FileClose);
    EXPECT_TRUE(m_prompt.texts().isEmpty());
}

// Only the image flag is set, so the single question is about the image and names its absolute
// path with native separators.
TEST_F(Document, ModifiedImageGetsTheImageQuestionAfterTheLayoutOne)
{
    const QString page = MakePage("scan.png");
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    Doc().SetModifiedFlag(true);
    m_prompt.Queue(PromptAnswer::Cancel);
    Commands().Run(Cmd::FileClose);
    EXPECT_EQ(m_prompt.texts(),
              QStringList({"Save changes to " + QDir::toNativeSeparators(QFileInfo(page).absoluteFilePath()) + "?"}));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_TRUE(Doc().IsModified());
}

// The file has an image extension but text content, so the load fails, no image is kept and an
// error message is shown.
TEST_F(Document, OpeningAFileThatIsNoImageLeavesTheDocumentEmpty)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("good.png")}));
    // driveRoot() is the folder where the test writes its own files.
    const QString bad = driveRoot() + "/notes.tif";
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not an image");
    file.close();
    EXPECT_FALSE(Doc().OnOpenDocument(bad));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 0);
    EXPECT_EQ(Doc().Page().Image(), nullptr);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_FALSE(m_prompt.texts().isEmpty());
}

TEST_F(Document, ALoadCancelledOpensNoPageAndSaysNothing)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("good.png")}));
    const QString other = MakePage("other.png");
    {
        // One load starts exactly one long operation, so cancelled must be 1.
        longwork::CancelEveryWork cancel;
        EXPECT_FALSE(Doc().OnOpenDocument(other));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 0);
    // A cancelled load does not switch the document path to the file it tried to open.
    EXPECT_NE(Doc().GetPathName(), QFileInfo(other).absoluteFilePath());
    // A cancel is not an error, so no message may be shown; join puts any stray texts into the
    // failure output.
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    EXPECT_FALSE(IsLongOperationRunning());

    // Not cancelled, the same page opens.
    EXPECT_TRUE(Doc().OnOpenDocument(other));
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().GetPathName(), QFileInfo(other).absoluteFilePath());
}

// The page is not in the navigation list, so Save As writes only the file: the row rename is never
// called and the list stays empty.
TEST_F(Document, SaveAsOfAPlainImageWritesTheFileAndNoPageRow)
{
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("plain.png")}));
    int renames = 0;
    Doc().SetPageRowRename([&](const QString&, const QString&, int, const QString&) { ++renames; });
    Doc().SetModifiedFlag(true);
    const QString target = driveRoot() + "/copy.tif";
    // A queued string answers the file chooser with that path.
    m_prompt.Queue(target);
    EXPECT_TRUE(Commands().Run(Cmd::FileSaveAs));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(renames, 0);
    EXPECT_TRUE(Doc().Navigation().GetPages().isEmpty());
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(Document, SaveAsTouchesThePageRowsOnlyAfterTheFileWasWritten)
{
    const QString page = MakePage("p1.png");
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    Doc().Navigation().SetDocument("letters", {page, "/p2.tif"}, 0);
    QStringList renamed;
    Doc().SetPageRowRename([&](const QString& login, const QString& document, int number, const QString& path) {
        // The callback checks that the file already exists when it is called, which proves rows
        // are renamed only after the write.
        EXPECT_TRUE(QFileInfo::exists(path));
        // Records login/document/number and then the path; the number is 1-based, so the first
        // page gives letters/1.
        renamed << QStringLiteral("%1/%2/%3").arg(login, document).arg(number) << path;
    });
    Doc().SetModifiedFlag(true);

    // A folder that does not exist: nothing is written, so no row changes.
    m_prompt.Queue(driveRoot() + "/no/such/folder/p1.tif");
    Commands().Run(Cmd::FileSaveAs);
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_EQ(Doc().Navigation().GetPages().value(0), page);

    const QString target = driveRoot() + "/p1-new.tif";
    m_prompt.Queue(target);
    Commands().Run(Cmd::FileSaveAs);
    EXPECT_EQ(renamed, QStringList({"root/letters/1", target}));
    // Only the saved page's entry is replaced; the second page is left as it was.
    EXPECT_EQ(Doc().Navigation().GetPages(), QStringList({target, "/p2.tif"}));
}

TEST_F(Document, PageFileNames)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    // With no path set, the name falls back to the user's document folder plus Untitled.
    EXPECT_EQ(Doc().GetPageFileName(true), Doc().User().DocFolder() + "Untitled");
    // The extension is stripped even in mixed case (.TiF).
    Doc().SetPathName("/data/pages/Scan01.TiF");
    EXPECT_EQ(Doc().GetPageFileName(true), "/data/pages/Scan01");
    EXPECT_EQ(Doc().GetPageFileName(false), "Scan01");
    // DocFolder ends with a slash, so Untitled is appended directly.
    EXPECT_EQ(Doc().User().DocFolder(), Paths::InstallRoot() + "/Users/root/Doc/");
}

}  // namespace

#include "platform/Database.h"
#include "store/DocumentRecords.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// With real rows, Save As points the page row at the new file and moves the image row's key from
// the old path to the new one.
TEST_F(Document, SaveAsMovesTheStoredPageToTheNewFile)
{
    const QString page = MakePage("p1.png");
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    const QSqlDatabase db = Db::ThreadConnection();
    EnsureSchema(db);
    // The returned row id is used later to read the page row back.
    const qint64 pageId = CPaginaSet(db).AddPage("root", "letters", page, 1);
    // The image row is keyed by the page path; the lookups below show that key moving.
    ASSERT_TRUE(CImmaginePaginaSet(db).AddImage(page, 160, 120, 300, "png", page));
    Doc().Navigation().SetDocument("letters", {page}, 0);
    Doc().SetModifiedFlag(true);

    const QString target = driveRoot() + "/p1-renamed.tif";
    m_prompt.Queue(target);
    Commands().Run(Cmd::FileSaveAs);
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    EXPECT_EQ(CPaginaSet(db).GetPageImage(pageId), target);
    int16_t width = 0, height = 0;
    int resolution = 0;
    QString format;
    EXPECT_TRUE(CImmaginePaginaSet(db).GetImageInfo(target, width, height, resolution, format));
    EXPECT_FALSE(CImmaginePaginaSet(db).GetImageInfo(page, width, height, resolution, format));
}

TEST_F(Document, ADroppedFileIsOpened)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    const QString page = MakePage("dropped.png");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(page)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application would route a drop only within a real drag.
    static_cast<QObject&>(Frame()).event(&drop);
    EXPECT_EQ(Doc().Page().IsImageLoaded(), 1);
    EXPECT_EQ(Doc().GetPathName(), QFileInfo(page).absoluteFilePath());
    // The window title switches from Untitled to the dropped file's name.
    EXPECT_EQ(Frame().windowTitle(), "dropped.png - Veltra++");
}

}  // namespace

namespace {

// Save on a PNG does not overwrite it and opens the Save As chooser instead; a cancelled chooser
// leaves the bytes and the modified mark.
TEST_F(Document, SaveImageWritesTiffOnlyOverATiffFile)
{
    const QString png = MakePage("scan.png");
    const QByteArray original = TestEnvironment::ReadBytes(png);
    ASSERT_TRUE(Start("root", "s3cret", {png}));
    Doc().SetModifiedFlag(true);
    // std::nullopt answers the chooser as cancelled.
    m_prompt.Queue(std::nullopt);  // the Save As chooser is cancelled
    Commands().Run(Cmd::FileSave);
    ASSERT_EQ(m_prompt.shown().size(), 1u);
    EXPECT_EQ(m_prompt.shown()[0].kind, ScriptedPromptService::Kind::SaveFile);
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    EXPECT_TRUE(Doc().IsModified());

    // Saved as TIFF once, Save Image then writes that file in place.
    const QString tif = driveRoot() + "/scan.tif";
    // Saving to .tif and reopening makes the document's path a TIFF, so Save then writes in place
    // without asking.
    ASSERT_TRUE(Doc().OnSaveDocument(tif));
    ASSERT_TRUE(Doc().OnOpenDocument(tif));
    Doc().SetModifiedFlag(true);
    m_prompt.Clear();
    EXPECT_TRUE(Commands().Run(Cmd::FileSave));
    EXPECT_TRUE(m_prompt.shown().empty());
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(Document, SaveImageCancelledLeavesTheFileAndTheChangeMark)
{
    const QString tif = driveRoot() + "/scan.tif";
    ASSERT_TRUE(Start("root", "s3cret", {MakePage("scan.png")}));
    ASSERT_TRUE(Doc().OnSaveDocument(tif));
    ASSERT_TRUE(Doc().OnOpenDocument(tif));
    // The file holds what no save writes, so a write would show.
    WriteWholeFileBytes(tif, "earlier");
    Doc().SetModifiedFlag(true);
    {
        longwork::CancelEveryWork cancel;
        EXPECT_TRUE(Commands().Run(Cmd::FileSave));
        EXPECT_EQ(cancel.cancelled, 1);
    }
    EXPECT_EQ(ReadWholeFile(tif), "earlier");
    // No file named scan.tif followed by more characters, hidden ones included, may be left
    // behind.
    EXPECT_TRUE(QDir(driveRoot()).entryList({"scan.tif?*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(m_prompt.shown().empty());

    // Without the cancel the same command writes, clears the mark and leaves a file that loads as
    // an image.
    EXPECT_TRUE(Commands().Run(Cmd::FileSave));
    EXPECT_FALSE(Doc().IsModified());
    CPageImage saved;
    EXPECT_TRUE(saved.Load(tif).ok());
}

}  // namespace
