/*
 * Drives the document dialogs (COpenDocumentDlg, CSelectUserDocumentDlg, CCreateModifyDocumentDlg)
 * against the store tables. ScopedScriptedPrompt records every message shown, read back with
 * texts(). It also records every file chooser, read back with shown(), and answers choosers with
 * paths queued by Queue. Tests call the dialogs' slots directly or send key events, then compare
 * prompts, the dialog's page list and the stored rows and files. Helpers make small one-bit BMP
 * pages in the test folder, store a one-page "memo" and read back the stored image paths of a
 * document.
 */
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "store/BlockRecords.h"
#include "store/DocumentPages.h"
#include "store/DocumentRecords.h"
#include "store/UtenteSet.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"
#include "store/dialogs/DocumentSelectDlgs.h"
#include "tests/common/CancellingRunner.h"
#include "tests/store/StoreTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Login whose documents the dialogs show; SetUp creates its document folder.
const QString kUser = QStringLiteral("ann");

class DocumentDlgsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The create dialog copies pages into this folder and its file chooser opens there, so it
        // must exist before any test.
        QDir().mkpath(Paths::UserDocDir(kUser));
    }

    // A small one-bit page image file.
    QString MakeImage(const QString& folder, const QString& name)
    {
        // A 64x32 Format_Mono image filled with 1 is saved as BMP. The check is EXPECT rather than
        // ASSERT because gtest's ASSERT macros cannot be used in a function that returns a value.
        QDir().mkpath(driveRoot() + QLatin1Char('/') + folder);
        const QString path = driveRoot() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
        QImage image(64, 32, QImage::Format_Mono);
        image.fill(1);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // The stored document "memo" with one page.
    void StoreMemoWithOnePage()
    {
        // Page count 1 and one page row "/p1.tif" numbered 1; no image file exists at that path.
        CDocumentoSet().AddDocument(kUser, QStringLiteral("memo"), 1);
        CPaginaSet().AddPage(kUser, QStringLiteral("memo"), QStringLiteral("/p1.tif"), 1);
    }

    QStringList StoredImages(const QString& document)
    {
        QStringList images;
        // Image paths in the order ListStoredPages returns them, which the tests compare against
        // page-number order.
        for (const StoredPage& page : ListStoredPages(db(), kUser, document)) images << page.image;
        return images;
    }
};

// Item texts in display order.
QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
    return items;
}

// Tooltips in display order, which for page lists hold the full image path.
QStringList ToolTips(const QListWidget& list)
{
    QStringList tips;
    for (int i = 0; i < list.count(); ++i) tips << list.item(i)->toolTip();
    return tips;
}

}  // namespace

// Only ann's two documents are listed, sorted by name although "memo" was added first, and bob's
// document is not. Accepting with no selection shows the prompt and leaves the dialog unaccepted.
// With "memo" selected, its images come back by page number, p1 before p2, although p2 was added
// first.
TEST_F(DocumentDlgsTest, OpenDocumentListsSortedAndAnswersPagesInOrder)
{
    CDocumentoSet().AddDocument(kUser, QStringLiteral("memo"), 2);
    CDocumentoSet().AddDocument(kUser, QStringLiteral("letter"), 0);
    CDocumentoSet().AddDocument(QStringLiteral("bob"), QStringLiteral("other"), 0);
    CPaginaSet().AddPage(kUser, QStringLiteral("memo"), QStringLiteral("/p2.tif"), 2);
    CPaginaSet().AddPage(kUser, QStringLiteral("memo"), QStringLiteral("/p1.tif"), 1);

    ScopedScriptedPrompt prompt;
    COpenDocumentDlg dialog(kUser);
    auto* list = dialog.findChild<QListWidget*>(COpenDocumentDlg::kIdDocuments);
    EXPECT_EQ(Items(*list), (QStringList{"letter", "memo"}));
    dialog.accept();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Select the document to open")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    list->item(1)->setSelected(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDocumentName(), QStringLiteral("memo"));
    EXPECT_EQ(dialog.GetPageImages(), (QStringList{"/p1.tif", "/p2.tif"}));
}

// Given a class (understanding's Include), only the documents classified as it are listed.
TEST_F(DocumentDlgsTest, OpenDocumentOfAClassListsOnlyThatClassesDocuments)
{
    // Three documents get a class and are marked classified; "draft" gets neither. Filtering on
    // "bill" lists only bill1 and bill2, and with no class all four are listed, sorted.
    for (const char* name : {"bill1", "bill2", "book", "draft"}) CDocumentoSet().AddDocument(kUser, name, 1);
    for (const auto& [name, documentClass] : {std::pair{"bill1", "bill"}, {"bill2", "bill"}, {"book", "book"}}) {
        CClassificazioneSet().SetDocumentClass(kUser, name, ClassLabelName::FromStore(documentClass));
        CDocumentoSet().SetClassified(kUser, name);
    }
    COpenDocumentDlg dialog(kUser, nullptr, ClassLabelName::FromStore(QStringLiteral("bill")));
    EXPECT_EQ(Items(*dialog.findChild<QListWidget*>(COpenDocumentDlg::kIdDocuments)), (QStringList{"bill1", "bill2"}));
    COpenDocumentDlg all(kUser);
    EXPECT_EQ(Items(*all.findChild<QListWidget*>(COpenDocumentDlg::kIdDocuments)),
              (QStringList{"bill1", "bill2", "book", "draft"}));
}

// Dialog opened for "boss": the rows for ann, bob and boss are listed, sorted by document and then
// user, while chief's "secret" is not. Accepting needs a current row; row 1 yields document "memo"
// and owner "bob".
TEST_F(DocumentDlgsTest, SelectUserDocumentListsOwnersAndNeedsASelection)
{
    CUtenteSet users;
    users.AddUser(kUser, QStringLiteral("x"), QStringLiteral("U"), QStringLiteral("/u"));
    users.AddUser(QStringLiteral("bob"), QStringLiteral("x"), QStringLiteral("U"), QStringLiteral("/u"));
    users.AddUser(QStringLiteral("boss"), QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("/u"));
    users.AddUser(QStringLiteral("chief"), QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("/u"));
    CDocumentoSet docs;
    docs.AddDocument(kUser, QStringLiteral("memo"), 1);
    docs.AddDocument(QStringLiteral("bob"), QStringLiteral("memo"), 1);
    docs.AddDocument(QStringLiteral("boss"), QStringLiteral("plan"), 1);
    docs.AddDocument(QStringLiteral("chief"), QStringLiteral("secret"), 1);

    ScopedScriptedPrompt prompt;
    CSelectUserDocumentDlg dialog(QStringLiteral("boss"));
    auto* list = dialog.findChild<QTreeWidget*>(CSelectUserDocumentDlg::kIdDocuments);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('/') + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows, (QStringList{"memo/ann", "memo/bob", "plan/boss"}));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Document"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("User"));

    dialog.accept();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Select the document to open")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    list->setCurrentItem(list->topLevelItem(1));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDocumentName(), QStringLiteral("memo"));
    EXPECT_EQ(dialog.GetUserLogin(), QStringLiteral("bob"));
}

// Empty, slashed and ".." names each give "Insert a valid name". The existing "memo" gives
// "Document already exists" and clears the edit text. "Memo" is then accepted, so the existence
// check tells case apart. Add file is only enabled once a name is confirmed.
TEST_F(DocumentDlgsTest, NewDocumentNamesAreCheckedAndPagesCopiedUnderDistinctPaths)
{
    CDocumentoSet().AddDocument(kUser, QStringLiteral("memo"), 0);
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    auto* names = dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdAddFile)->isEnabled());

    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("..")}) {
        names->setEditText(bad);
        dialog.OnOkNewDocument();
    }
    names->setEditText(QStringLiteral("memo"));
    dialog.OnOkNewDocument();
    EXPECT_EQ(prompt.texts(), (QStringList{"Insert a valid name", "Insert a valid name", "Insert a valid name",
                                           "Document already exists"}));
    EXPECT_EQ(names->currentText(), QString());
    names->setEditText(QStringLiteral("Memo"));
    dialog.OnOkNewDocument();
    EXPECT_EQ(dialog.GetDocumentName(), QStringLiteral("Memo"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdAddFile)->isEnabled());
    prompt.Clear();

    const QString first = MakeImage(QStringLiteral("a"), QStringLiteral("p.bmp"));
    const QString second = MakeImage(QStringLiteral("b"), QStringLiteral("p.bmp"));
    const QString broken = driveRoot() + QStringLiteral("/broken.bmp");
    WriteWholeFile(broken, QStringLiteral("not an image"));
    // Both images are named p.bmp but sit in different folders, so the second is accepted. The
    // third repeats first's path and is refused with one prompt. The broken file passes the
    // chooser, giving 3 listed pages.
    for (const QString& path : {first, second, first, broken}) {
        prompt.Queue(path);
        dialog.OnAddPageFromFile();
    }
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("page ") + first + QStringLiteral(" already exists in the document")});
    EXPECT_EQ(dialog.GetPageCount(), 3);
    // The chooser starts in the user's own document folder.
    EXPECT_EQ(prompt.shown().front().kind, ScriptedPromptService::Kind::OpenFiles);
    // shown() keeps every chooser since the last Clear, so front() is the one for the first file.
    EXPECT_EQ(prompt.shown().front().folder, Paths::UserDocDir(kUser));
    prompt.Clear();

    // OK still accepts, but the broken file cannot be copied and its message is the last prompt.
    // The two p.bmp pages become p.tif and p_1.tif in the user folder, because an equal base name
    // gets the _1 suffix. Only those two pages are stored, and GetPages then lists just their
    // sources.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The image loader's own refusal comes first, then the page left out.
    ASSERT_FALSE(prompt.texts().isEmpty());
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("The page image ") + broken +
                                         QStringLiteral(" could not be copied into the document folder."));
    const QString folder = Paths::UserDocDir(kUser);
    EXPECT_EQ(StoredImages(QStringLiteral("Memo")), (QStringList{folder + "/p.tif", folder + "/p_1.tif"}));
    EXPECT_TRUE(QFile::exists(folder + "/p_1.tif"));
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, QStringLiteral("Memo")), 2);
    EXPECT_EQ(dialog.GetPages(), (QStringList{first, second}));
}

TEST_F(DocumentDlgsTest, OkCancelledWhileThePagesAreStoredKeepsTheDialogTheRowsAndTheFolderAsTheyWere)
{
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->setEditText(QStringLiteral("memo"));
    dialog.OnOkNewDocument();
    for (const char* folder : {"a", "b", "c"}) {
        prompt.Queue(MakeImage(QString::fromLatin1(folder), QStringLiteral("p.bmp")));
        dialog.OnAddPageFromFile();
    }
    const QStringList listed = dialog.GetPages();
    ASSERT_EQ(listed.size(), 3);
    const QDir folder(Paths::UserDocDir(kUser));
    // OK is cancelled once at the first page and once at the last. Each time the dialog stays open
    // with the same three pages. No row is left in Documento, Pagina or ImmaginePagina, no file is
    // left in the user folder and no message is shown.
    for (const char* step : {"Page 1 of 3", "Page 3 of 3"}) {
        dialog.SetLongWork(CancelledAt(QString::fromLatin1(step)));
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << step;
        EXPECT_EQ(dialog.GetPages(), listed) << step;
        EXPECT_EQ(RowCount("\"Documento\""), 0) << step;
        EXPECT_EQ(RowCount("\"Pagina\""), 0) << step;
        EXPECT_EQ(RowCount("\"ImmaginePagina\""), 0) << step;
        EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty()) << folder.entryList().join('|').toStdString();
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();

    // Uncancelled, the same OK stores the document.
    dialog.SetLongWork({});
    // SetLongWork with an empty value lets the very same OK run to the end and store all three
    // pages.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, QStringLiteral("memo")), 3);
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 3);
}

TEST_F(DocumentDlgsTest, ScannedPagesAreListedOnceWrittenAndStoredOnOk)
{
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    QObject* startedBy = nullptr;
    std::function<void()> pageReady;
    QStringList saved;
    int freed = 0;
    bool refuse = false;
    // Scanner hooks: start keeps the receiver and the ready callback. save records each path and
    // writes a TIFF unless refuse is set, and free counts its calls.
    PageScanner scanner;
    scanner.start = [&](QObject* receiver, std::function<void()> ready) {
        startedBy = receiver;
        pageReady = std::move(ready);
        return true;
    };
    scanner.save = [&](const QString& path) {
        saved << path;
        if (refuse) return false;
        QImage image(64, 32, QImage::Format_Mono);
        image.fill(1);
        return image.save(path, "TIFF");
    };
    scanner.free = [&] { ++freed; };
    dialog.SetPageScanner(scanner);
    dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->setEditText(QStringLiteral("scans"));
    dialog.OnOkNewDocument();
    auto* list = dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages);

    // Starting a scan passes the dialog as receiver and lists nothing; a page only arrives when
    // the test calls pageReady.
    dialog.OnAddPageFromScanner();
    EXPECT_EQ(startedBy, &dialog);
    ASSERT_TRUE(pageReady);
    EXPECT_EQ(list->count(), 0);

    // No file name: the page is dropped.
    pageReady();
    // With no name queued, the SaveFile chooser opens in the user folder, the page is dropped and
    // free is called once.
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].kind, ScriptedPromptService::Kind::SaveFile);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("Insert tif name for acquiring document"));
    EXPECT_EQ(prompt.shown()[0].folder, Paths::UserDocDir(kUser));

    // A name without extension gets ".tif"; the page joins the list like a page from a file.
    const QString scans = driveRoot() + QStringLiteral("/scans");
    QDir().mkpath(scans);
    prompt.Queue(scans + QStringLiteral("/one"));
    pageReady();
    // "one" has no extension, so ".tif" is appended before save is called. The listed item shows
    // only the file name, and Delete pages becomes enabled.
    EXPECT_EQ(saved, QStringList{scans + QStringLiteral("/one.tif")});
    EXPECT_EQ(dialog.GetPages(), QStringList{scans + QStringLiteral("/one.tif")});
    EXPECT_EQ(Items(*list), QStringList{QStringLiteral("one.tif")});
    EXPECT_TRUE(dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdDeletePages)->isEnabled());

    prompt.Clear();
    prompt.Queue(scans + QStringLiteral("/one.tif"));
    pageReady();
    // A second page given the same path is refused with the usual duplicate message.
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("page ") + scans + QStringLiteral("/one.tif already exists in the document")});

    // A page that was not written is not listed.
    refuse = true;
    prompt.Queue(scans + QStringLiteral("/two.tif"));
    pageReady();
    EXPECT_EQ(dialog.GetPageCount(), 1);
    // save fails, so nothing is added, and freed stays 1: of these pages only the one without a
    // name released the scan.
    EXPECT_EQ(freed, 1);

    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK copies the scanned page into the user folder under its own file name.
    EXPECT_EQ(StoredImages(QStringLiteral("scans")),
              QStringList{Paths::UserDocDir(kUser) + QStringLiteral("/one.tif")});
}

TEST_F(DocumentDlgsTest, RemovingPagesDeletesTheirLayoutsAndRenumbersByPageId)
{
    const QString doc = QStringLiteral("memo");
    // The document is marked classified and each of its three pages gets one block, so the test
    // can see both cleared.
    CDocumentoSet().AddDocument(kUser, doc, 3);
    CDocumentoSet().SetClassified(kUser, doc);
    QList<qint64> ids;
    for (int i = 1; i <= 3; ++i) {
        ids << CPaginaSet().AddPage(kUser, doc, QStringLiteral("/p%1.tif").arg(i), i);
        CBlockSet().AddBlock(ids.last(), QStringLiteral("BB"), 1, Rect(i, i, 9, 9));
    }
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    dialog.OnSelectDocument(doc);
    auto* list = dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages);
    // The pages show their file names; the full path is in the tooltip.
    ASSERT_EQ(Items(*list), (QStringList{"p1.tif", "p2.tif", "p3.tif"}));
    ASSERT_EQ(ToolTips(*list), (QStringList{"/p1.tif", "/p2.tif", "/p3.tif"}));
    list->item(0)->setSelected(true);
    dialog.OnDeleteSelectedPages();

    // A layout that cannot be deleted stops the save and keeps everything.
    Db::Exec(db(), QStringLiteral("DROP TABLE \"OperazioneCorrezione\""));
    dialog.OnOK();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("An error occurred in the cancellation")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredImages(doc), (QStringList{"/p1.tif", "/p2.tif", "/p3.tif"}));
    // Recreated with four columns; the next OK is expected to succeed against this table.
    Db::Exec(db(), QStringLiteral("CREATE TABLE \"OperazioneCorrezione\" (ROWKEY INTEGER, PAGINA INTEGER, OPERAZIONE "
                                  "VARCHAR(255), STEP INTEGER)"));
    // The failed OK left the dialog's own list at two pages.
    EXPECT_EQ(dialog.GetPageCount(), 2);

    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The two pages left keep their row ids (ids[1], ids[2]) and are renumbered 1 and 2. The first
    // page's block is gone while the second's remains, the document is no longer classified and
    // its stored count is 2.
    const QList<StoredPage> pages = ListStoredPages(db(), kUser, doc);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].id, ids[1]);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[1].id, ids[2]);
    EXPECT_EQ(pages[1].number, 2);
    EXPECT_EQ(CBlockSet().PageHasBlocks(ids[0]), 0);
    EXPECT_EQ(CBlockSet().PageHasBlocks(ids[1]), 1);
    EXPECT_FALSE(CDocumentoSet().IsClassified(kUser, doc));
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, doc), 2);
}

TEST_F(DocumentDlgsTest, DocumentsWithoutPages)
{
    StoreMemoWithOnePage();
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    dialog.OnOK();
    auto* names = dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames);
    names->setEditText(QStringLiteral("fresh"));
    dialog.OnOkNewDocument();
    dialog.OnOK();
    dialog.OnSelectDocument(QStringLiteral("memo"));
    dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages)->item(0)->setSelected(true);
    dialog.OnDeleteSelectedPages();
    dialog.OnOK();
    // In order: OK with no name, OK on a new document "fresh" with no pages (not saved), and OK on
    // "memo" after deleting its only page (deleted). Afterwards no Documento or Pagina row is
    // left; the messages are compared as the dialog spells them.
    EXPECT_EQ(prompt.texts(), (QStringList{"Insert a document name or conferm document name",
                                           "The new document is not save because it has not pages",
                                           "The document is deleted because it has not pages"}));
    EXPECT_EQ(RowCount("\"Documento\""), 0);
    EXPECT_EQ(RowCount("\"Pagina\""), 0);
}

namespace {

// Keys as the user presses them, delivered to the widget that has the focus in the dialog.
void Press(QWidget* target, int key, const QString& text = {})
{
    // sendEvent delivers each event synchronously, so the dialog has reacted before Press returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}
void Type(QWidget* target, const QString& text)
{
    // The key code is found from the letter: 'b' becomes 'B', and Qt::Key_A + 1 is Qt::Key_B,
    // since Qt's letter keys A to Z are consecutive. The event text keeps the original character,
    // so the edit receives lower case. Only letters map to the right keys.
    for (const QChar c : text) Press(target, Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
}

}  // namespace

TEST_F(DocumentDlgsTest, SeveralFilesChosenAtOnceAreAllAddedInTheirOrder)
{
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    QLineEdit* name = dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->lineEdit();
    // Typing the name and pressing Return confirms it like OnOkNewDocument, which enables Add
    // file.
    Type(name, QStringLiteral("bundle"));
    Press(name, Qt::Key_Return);
    const QStringList chosen{MakeImage(QStringLiteral("in"), QStringLiteral("one.png")),
                             MakeImage(QStringLiteral("in"), QStringLiteral("two.bmp"))};
    // One chooser answered with two paths adds both pages, PNG and BMP, in the order chosen and
    // with no message.
    prompt.Queue(chosen);
    dialog.OnAddPageFromFile();
    EXPECT_EQ(dialog.GetPages(), chosen);
    EXPECT_EQ(dialog.GetPageCount(), 2);
    EXPECT_EQ(dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages)->count(), 2);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(DocumentDlgsTest, PagesAddedStayListedWhenTheNameIsConfirmedAgainOrChanged)
{
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    QLineEdit* name = dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->lineEdit();
    auto* list = dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages);
    auto* addFile = dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdAddFile);

    Type(name, QStringLiteral("leter"));
    Press(name, Qt::Key_Return);
    ASSERT_TRUE(addFile->isEnabled());
    const QStringList added{MakeImage(QStringLiteral("in"), QStringLiteral("one.bmp")),
                            MakeImage(QStringLiteral("in"), QStringLiteral("two.bmp"))};
    for (const QString& path : added) {
        prompt.Queue(path);
        dialog.OnAddPageFromFile();
    }
    // Enter again, in the page list: the name is confirmed once more and the pages stay.
    Press(list, Qt::Key_Return);
    EXPECT_EQ(dialog.GetPages(), added);
    EXPECT_EQ(dialog.GetDocumentName(), QStringLiteral("leter"));

    // The name is mended: the pages, stored nowhere yet, go with it.
    name->setCursorPosition(3);
    Type(name, QStringLiteral("t"));
    EXPECT_EQ(dialog.GetPages(), added);
    EXPECT_FALSE(addFile->isEnabled());
    Press(name, Qt::Key_Return);
    EXPECT_EQ(dialog.GetDocumentName(), QStringLiteral("letter"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdDeletePages)->isEnabled());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();

    // The pages are stored under the mended name only: one Documento row, "letter", and "leter" is
    // never written.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString folder = Paths::UserDocDir(kUser);
    EXPECT_EQ(StoredImages(QStringLiteral("letter")), (QStringList{folder + "/one.tif", folder + "/two.tif"}));
    EXPECT_EQ(RowCount("\"Documento\""), 1);
}

TEST_F(DocumentDlgsTest, ConfirmingAChosenDocumentsNameAgainNeverDeletesIt)
{
    StoreMemoWithOnePage();
    ScopedScriptedPrompt prompt;
    CCreateModifyDocumentDlg dialog(kUser);
    auto* list = dialog.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages);
    auto* names = dialog.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames);
    auto choose = [&] {
        names->setCurrentIndex(names->findText(QStringLiteral("memo")));
        dialog.OnSelectDocument(QStringLiteral("memo"));
    };
    const QString added = MakeImage(QStringLiteral("in"), QStringLiteral("extra.bmp"));
    choose();
    prompt.Queue(added);
    dialog.OnAddPageFromFile();
    ASSERT_EQ(dialog.GetPageCount(), 2);

    // Enter in the page list confirms the chosen name as a new document, which exists.
    Press(list, Qt::Key_Return);
    dialog.OnOK();
    EXPECT_EQ(prompt.texts(),
              (QStringList{"Document already exists", "Insert a document name or conferm document name"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(StoredImages(QStringLiteral("memo")), QStringList{QStringLiteral("/p1.tif")});
    // The stored page went back to its document; the one added here is still listed.
    EXPECT_EQ(dialog.GetPages(), QStringList{added});
    EXPECT_FALSE(dialog.findChild<QPushButton*>(CCreateModifyDocumentDlg::kIdAddFile)->isEnabled());

    // Choosing the document again lists its page, and the added one after it.
    choose();
    EXPECT_EQ(dialog.GetPages(), (QStringList{QStringLiteral("/p1.tif"), added}));
}
