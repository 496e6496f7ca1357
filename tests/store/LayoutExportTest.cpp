/*
 * Tests that a stored document's page layouts can be exported to files and imported back
 * unchanged. The fixture creates a user folder, a class "letter" with the label "address", and a
 * three-page document whose layouts link blocks level by level. Each test exports that document,
 * sometimes damages or renames the exported files, then imports them with prompts answered from a
 * script. It then checks the files written, the messages shown, the stored rows, and that imported
 * layouts match the originals field by field. It also checks that a cancelled export or import
 * leaves existing files and documents as they were.
 */
#include "store/LayoutExport.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentPages.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/dialogs/DocumentSelectDlgs.h"
#include "tests/common/CancellingRunner.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

const QString kUser = QStringLiteral("ann");
const QString kDoc = QStringLiteral("memo");

// Adds one block at the given level and index, with type 1 + level % 3 (level 0 gives 1, level 4
// gives 2). It sets the level's count to index + 1, so blocks of a level must be added in rising
// index order; adding index 0 after index 1 would cut the count back to 1.
void Put(CLayout& layout, int level, int index, const Rect& rect, const QString& text = {}, std::vector<int> subs = {},
         QStringList labels = {})
{
    auto block = std::make_unique<CBlock>(index, rect.left, rect.top, rect.right, rect.bottom, 1 + level % 3);
    block->SetText(text);
    block->GetSubBlocks() = std::move(subs);
    block->SetLabels(labels);
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
}

class LayoutExportTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_folder = Paths::UserDocDir(kUser);
        QDir().mkpath(m_folder);
        // The class and label must already exist for the user: import checks a layout's class
        // against the user's classes (see the foreign-class test), and level 4 carries the
        // "address" label.
        CGerarchiaClassiSet().AddClass(kUser, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("ROOT")));
        CLabelSet().AddLabel(kUser, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("address")));
    }

    // A stored document of three pages, each with its own small layout.
    void StoreDocument()
    {
        // The document's page count of 3 must match the pages added below.
        CDocumentoSet().AddDocument(kUser, kDoc, 3);
        for (int page = 1; page <= 3; ++page) {
            const QString image = m_folder + QStringLiteral("/scan%1.tif").arg(page);
            CImmaginePaginaSet().AddImage(image, 2480, 3508, 300, QStringLiteral("tif"), image);
            // The returned page id is the key the layout is saved under.
            const qint64 pageId = CPaginaSet().AddPage(kUser, kDoc, image, page);
            CLayout layout;
            layout.SetUserName(kUser);
            layout.SetDocumentName(kDoc);
            layout.SetPageNumber(page);
            layout.SetFileName(image);
            layout.SetImageWidth(2480);
            layout.SetImageLength(3508);
            layout.SetDocumentClass(QStringLiteral("letter"));
            // The rectangles' vertical position depends on the page (page 2 gives top 20, bottom
            // 28), so each page's layout differs and a page imported into the wrong slot would
            // fail the comparison.
            Put(layout, 0, 0, Rect(10, 10 * page, 50, 10 * page + 8), QStringLiteral("Dear >x>"));
            Put(layout, 0, 1, Rect(60, 10 * page, 90, 10 * page + 8));
            // Level 1 groups both level-0 blocks; each level above holds the single block below
            // it, and only the top level has a label.
            Put(layout, 1, 0, Rect(10, 10 * page, 90, 10 * page + 8), {}, {0, 1});
            Put(layout, 2, 0, Rect(10, 10 * page, 90, 10 * page + 8), {}, {0});
            Put(layout, 3, 0, Rect(10, 10 * page, 90, 10 * page + 8), {}, {0});
            Put(layout, 4, 0, Rect(10, 10 * page, 90, 10 * page + 8), {}, {0}, {QStringLiteral("address")});
            ASSERT_EQ(CLayoutStore(db()).Save(layout, pageId), 1);
        }
    }

    // Only user, document and page are set before loading; the store fills in the rest from the
    // saved row.
    std::unique_ptr<CLayout> Load(const QString& document, int page)
    {
        auto layout = std::make_unique<CLayout>();
        layout->SetUserName(kUser);
        layout->SetDocumentName(document);
        layout->SetPageNumber(page);
        CLayoutStore(db()).Load(*layout);
        return layout;
    }

    // Fills the exporter as the tests need, taking the page count from the image list. The list
    // file is written before the per-page files.
    void Export()
    {
        CExportLayout exporter;
        exporter.m_documentName = kDoc;
        CPaginaSet().ListPageImages(kUser, kDoc, exporter.m_pageImages);
        exporter.m_pageCount = static_cast<int>(exporter.m_pageImages.size());
        exporter.m_userLogin = kUser;
        exporter.WriteMultipageList();
        exporter.ExportPages();
    }

    QString m_folder;
};

// Compares the fields an export and import must carry across, block by block at every level.
void ExpectSameLevels(const CLayout& a, const CLayout& b)
{
    EXPECT_EQ(a.GetDocumentClass(), b.GetDocumentClass());
    EXPECT_EQ(a.GetImageWidth(), b.GetImageWidth());
    EXPECT_EQ(a.GetImageLength(), b.GetImageLength());
    for (int level = 0; level < kLevelCount; ++level) {
        // ASSERT stops this helper when the counts differ, so the loop below never reads past a
        // shorter level. The streamed level number names the failing level.
        ASSERT_EQ(a.GetBlockCount(level), b.GetBlockCount(level)) << level;
        for (int j = 0; j < a.GetBlockCount(level); ++j) {
            const CBlock* x = a.GetBlock(level, j);
            const CBlock* y = b.GetBlock(level, j);
            EXPECT_EQ(x->GetRect(), y->GetRect());
            EXPECT_EQ(x->GetType(), y->GetType());
            EXPECT_EQ(x->GetText(), y->GetText());
            EXPECT_EQ(x->GetLabelList(), y->GetLabelList());
            EXPECT_EQ(x->GetSubBlocks(), y->GetSubBlocks());
        }
    }
}

}  // namespace

TEST_F(LayoutExportTest, ThreePageDocumentExportsAndImportsBackEqual)
{
    StoreDocument();
    ScopedScriptedPrompt prompt;
    Export();
    // The list names each page as document_page-count, one per line, ending with CRLF.
    EXPECT_EQ(TestEnvironment::ReadBytes(m_folder + "/memo.mpd", "<missing>"),
              QByteArray("memo_1-3\r\nmemo_2-3\r\nmemo_3-3\r\n"));
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(TestEnvironment::ReadBytes(m_folder + QStringLiteral("/memo_%1-3.lay").arg(page), "<missing>")
                        .startsWith("#header\r\n"));
    // No corrections were stored, so no .op file is written.
    EXPECT_FALSE(QFile::exists(m_folder + "/memo_1-3.op"));

    // Layouts are read before the import, because the import replaces them.
    std::vector<std::unique_ptr<CLayout>> before;
    for (int page = 1; page <= 3; ++page) before.push_back(Load(kDoc, page));

    // Imported under the same name: the old pages give way in the same transaction.
    prompt.Queue(m_folder + "/memo.mpd");
    RunImportLayout(kUser);
    // An empty texts() means no message was shown; on failure the messages are printed joined by
    // '|'.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    // Still one document and three pages: the import replaced memo and added no second copy.
    EXPECT_EQ(RowCount("\"Documento\""), 1);
    EXPECT_EQ(RowCount("\"Pagina\""), 3);
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, kDoc), 3);
    for (int page = 1; page <= 3; ++page) {
        auto after = Load(kDoc, page);
        // The stored scan lies inside the user's folder, so its path is kept as it was.
        EXPECT_EQ(after->GetFileName(), m_folder + QStringLiteral("/scan%1.tif").arg(page));
        ExpectSameLevels(*before[page - 1], *after);
    }
}

TEST_F(LayoutExportTest, OnePageDocumentHasNoListAndImportsFromItsLayoutFile)
{
    StoreDocument();
    // A second, one-page document reuses page 1's layout and adds a correction.
    CDocumentoSet().AddDocument(kUser, QStringLiteral("single"), 1);
    const QString image = m_folder + "/scan1.tif";
    const qint64 pageId = CPaginaSet().AddPage(kUser, QStringLiteral("single"), image, 1);
    auto layout = Load(kDoc, 1);
    layout->SetDocumentName(QStringLiteral("single"));
    layout->AddCorrection(QStringLiteral("split(c_0_0_10_10) =. vertical"));
    CLayoutStore(db()).Save(*layout, pageId);

    ScopedScriptedPrompt prompt;
    CExportLayout exporter;
    exporter.m_documentName = QStringLiteral("single");
    exporter.m_pageImages = {image};
    exporter.m_pageCount = 1;
    exporter.m_userLogin = kUser;
    exporter.WriteMultipageList();
    exporter.ExportPages();
    // A single page gets no list file. Its layout and corrections go to files named after the
    // document.
    EXPECT_FALSE(QFile::exists(m_folder + "/single.mpd"));
    EXPECT_EQ(TestEnvironment::ReadBytes(m_folder + "/single.op", "<missing>"),
              QByteArray("split(c_0_0_10_10) =. vertical\n"));

    // Both files are copied under a new base name so the import creates a document "copy". The .op
    // file must come along, since the corrections are read from it.
    QFile::copy(m_folder + "/single.lay", m_folder + "/copy.lay");
    QFile::copy(m_folder + "/single.op", m_folder + "/copy.op");
    prompt.Queue(m_folder + "/copy.lay");
    RunImportLayout(kUser);
    auto imported = Load(QStringLiteral("copy"), 1);
    EXPECT_EQ(imported->GetCorrections(), QStringList{QStringLiteral("split(c_0_0_10_10) =. vertical")});
    // Compared with memo's page 1, the layout the single page was made from.
    ExpectSameLevels(*Load(kDoc, 1), *imported);
}

TEST_F(LayoutExportTest, BadPagesAreLeftOutAndOnlyImportedPagesCount)
{
    StoreDocument();
    Export();
    ScopedScriptedPrompt prompt;
    // The list mixes good names with a path that climbs out of the folder, a name with no file, a
    // blank line and a repeat.
    WriteWholeFile(m_folder + "/partial.mpd",
                   QStringLiteral("memo_1-3\r\n../memo_2-3\r\nmissing\r\nmemo_3-3\r\n\r\nmemo_2-3\r\n"));
    prompt.Queue(m_folder + "/partial.mpd");
    RunImportLayout(kUser);
    // Only the climbing path and the missing file produce messages, each naming the .lay file.
    EXPECT_EQ(prompt.texts(),
              (QStringList{"Bad layout information!\n../memo_2-3.lay", "Bad layout information!\nmissing.lay"}));
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, QStringLiteral("partial")), 2);
    const QList<StoredPage> pages = ListStoredPages(db(), kUser, QStringLiteral("partial"));
    ASSERT_EQ(pages.size(), 2);
    // The second stored page is numbered 2 although its entry is fourth in the list, so numbers
    // follow the pages imported.
    EXPECT_EQ(pages[1].number, 2);

    prompt.Clear();
    // A .txt file is refused by its type.
    prompt.Queue(m_folder + "/notes.txt");
    RunImportLayout(kUser);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Unsupported Type")});
}

// Pages whose files are damaged or come from a later version are refused, each with the file
// and line, and nothing of them is stored; the page left whole is imported.
TEST_F(LayoutExportTest, DamagedFilesAreRefusedWithTheirFileAndLine)
{
    StoreDocument();
    Export();
    const QByteArray page = TestEnvironment::ReadBytes(m_folder + "/memo_1-3.lay", "<missing>");
    // Finds the first line beginning " 0 "; +2 skips the CRLF before it. If no such line exists
    // indexOf gives -1, so the sum is 1 and the ASSERT below fails.
    const qsizetype firstBlock = page.indexOf("\r\n 0 ") + 2;
    ASSERT_GT(firstBlock, 2);
    // Counting the newlines before the line and adding 1 gives the 1-based line number the message
    // is expected to show.
    const int blockLine = static_cast<int>(page.left(firstBlock).count('\n')) + 1;
    const qsizetype blockEnd = page.indexOf("\r\n", firstBlock);
    const qsizetype markAt = page.indexOf("regionCuts ");
    ASSERT_GT(markAt, 0);
    const int markLine = static_cast<int>(page.left(markAt).count('\n')) + 1;
    const qsizetype markEnd = page.indexOf("\r\n", markAt);

    QByteArray wide = page;
    // Replaces the first level-0 block line with one carrying a much larger value.
    wide.replace(firstBlock, blockEnd - firstBlock, " 0 40 40 72 99999999 1");
    WriteWholeFileBytes(m_folder + "/wide.lay", wide);
    QByteArray later = page;
    // A changed regionCuts value is reported as a layout from a later version of the program.
    later.replace(markAt, markEnd - markAt, "regionCuts 999");
    WriteWholeFileBytes(m_folder + "/later.lay", later);
    WriteWholeFileBytes(m_folder + "/cut.lay", page);
    WriteWholeFileBytes(m_folder + "/cut.op", "split(c_0_0_10_10) =. vertical\nsplit(c_0_0_10_10) =. verti");
    WriteWholeFileBytes(m_folder + "/whole.lay", page);
    // Of the four pages only "whole" is undamaged, so the new document must end up with exactly
    // one page.
    WriteWholeFile(m_folder + "/damaged.mpd", QStringLiteral("wide\r\nlater\r\ncut\r\nwhole\r\n"));

    ScopedScriptedPrompt prompt;
    prompt.Queue(m_folder + "/damaged.mpd");
    RunImportLayout(kUser);
    EXPECT_EQ(prompt.texts(),
              (QStringList{QStringLiteral("Bad layout information!\nwide.lay, line %1").arg(blockLine),
                           QStringLiteral("Bad layout information!\nlater.lay, line %1\n"
                                          "The layout was made by a later version of the program.")
                               .arg(markLine),
                           QStringLiteral("Bad layout information!\ncut.op, line 2")}));
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, QStringLiteral("damaged")), 1);
    // whole.lay is a copy of memo's page 1 file, so its import must equal that page.
    ExpectSameLevels(*Load(kDoc, 1), *Load(QStringLiteral("damaged"), 1));
}

TEST_F(LayoutExportTest, ForeignClassAbortsAndKeepsTheEarlierDocument)
{
    StoreDocument();
    Export();
    QByteArray bytes = TestEnvironment::ReadBytes(m_folder + "/memo_1-3.lay", "<missing>");
    // invoice is not among the user's classes.
    bytes.replace("documentClass letter", "documentClass invoice");
    WriteWholeFileBytes(m_folder + "/memo_1-3.lay", bytes);
    ScopedScriptedPrompt prompt;
    prompt.Queue(m_folder + "/memo.mpd");
    RunImportLayout(kUser);
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("Document class is not a user's class.\nImport Layout will abort.")});
    // The import runs over memo itself; after the abort the earlier document keeps its rows and
    // page count.
    EXPECT_EQ(RowCount("\"Documento\""), 1);
    EXPECT_EQ(RowCount("\"Pagina\""), 3);
    EXPECT_EQ(CDocumentoSet().GetPageCount(kUser, kDoc), 3);
}

TEST_F(LayoutExportTest, AClassAndLabelsSpeltInAnotherCaseImportAsTheStoredOnes)
{
    StoreDocument();
    Export();
    for (int page = 1; page <= 3; ++page) {
        const QString file = m_folder + QStringLiteral("/memo_%1-3.lay").arg(page);
        QByteArray bytes = TestEnvironment::ReadBytes(file, "<missing>");
        ASSERT_TRUE(bytes.contains("documentClass letter") && bytes.contains("address"));
        // Class and label are rewritten in another case; the import must match them to the stored
        // "letter" and "address".
        bytes.replace("documentClass letter", "documentClass LETTER").replace("address", "Address");
        WriteWholeFileBytes(file, bytes);
    }
    ScopedScriptedPrompt prompt;
    // Only the list is copied, so the import stores a new document "copy" from the same .lay
    // files.
    QFile::copy(m_folder + "/memo.mpd", m_folder + "/copy.mpd");
    prompt.Queue(m_folder + "/copy.mpd");
    RunImportLayout(kUser);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    for (int page = 1; page <= 3; ++page) ExpectSameLevels(*Load(kDoc, page), *Load(QStringLiteral("copy"), page));
}

TEST_F(LayoutExportTest, ImagePathsStayInsideTheFolderOrTheUsersTree)
{
    CImportLayout import;
    import.m_userLogin = kUser;
    import.m_folder = QStringLiteral("/in");
    // The image's extension becomes .tif, and a path outside the user's tree is replaced by the
    // import folder plus the file's base name. A Windows-style path is split at its backslashes.
    EXPECT_EQ(import.ImagePathFor(QStringLiteral("memo.bmp")), QStringLiteral("/in/memo.tif"));
    EXPECT_EQ(import.ImagePathFor(QStringLiteral("D:\\scans\\memo.tif")), QStringLiteral("/in/memo.tif"));
    EXPECT_EQ(import.ImagePathFor(QStringLiteral("/etc/secret.png")), QStringLiteral("/in/secret.tif"));
    // A path already in the user's own folder is kept unchanged.
    EXPECT_EQ(import.ImagePathFor(m_folder + "/scan1.tif"), m_folder + "/scan1.tif");
    // A path that climbs into another user's folder falls back to the import folder.
    EXPECT_EQ(import.ImagePathFor(m_folder + "/../../bob/Doc/x.tif"), QStringLiteral("/in/x.tif"));
    // An empty name, or one ending in "..", gives no path.
    EXPECT_FALSE(import.ImagePathFor(QString()).has_value());
    EXPECT_FALSE(import.ImagePathFor(QStringLiteral("a/..")).has_value());
}

TEST_F(LayoutExportTest, CancelledHalfWayAnExportWritesNoFileAndAnImportStoresNothing)
{
    StoreDocument();
    // An earlier export's files, which a cancelled export leaves as they are.
    WriteWholeFile(m_folder + "/memo.mpd", "memo_1-3\r\n");
    WriteWholeFile(m_folder + "/memo_1-3.lay", "earlier");
    QStringList images;
    CPaginaSet().ListPageImages(kUser, kDoc, images);
    ScopedScriptedPrompt prompt;
    // Cancelled when the "Page 2 of 3" step is reached. The earlier list and page file stay as
    // they were, and no new page file appears.
    ExportDocumentLayouts(kUser, kDoc, images, CancelledAt("Page 2 of 3"));
    EXPECT_EQ(TestEnvironment::ReadBytes(m_folder + "/memo.mpd", "<missing>"), QByteArray("memo_1-3\r\n"));
    EXPECT_EQ(TestEnvironment::ReadBytes(m_folder + "/memo_1-3.lay", "<missing>"), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(m_folder + "/memo_2-3.lay"));
    // Once it runs to its end, every file is written.
    ExportDocumentLayouts(kUser, kDoc, images, CancelledAt("no such step"));
    EXPECT_EQ(TestEnvironment::ReadBytes(m_folder + "/memo.mpd", "<missing>"),
              QByteArray("memo_1-3\r\nmemo_2-3\r\nmemo_3-3\r\n"));
    EXPECT_TRUE(TestEnvironment::ReadBytes(m_folder + "/memo_3-3.lay", "<missing>").startsWith("#header\r\n"));

    // Imported under a new name and over the document itself, each cancelled at its last
    // page: no document is added, and the one replaced keeps its pages and layouts.
    std::vector<std::unique_ptr<CLayout>> before;
    for (int page = 1; page <= 3; ++page) before.push_back(Load(kDoc, page));
    QFile::copy(m_folder + "/memo.mpd", m_folder + "/copy.mpd");
    // The first import would create a new document "copy"; the second replaces memo. Both are
    // cancelled at their last page.
    for (const QString file : {"copy.mpd", "memo.mpd"}) {
        prompt.Queue(m_folder + "/" + file);
        RunImportLayout(kUser, {}, CancelledAt("Page 3 of 3"));
    }
    // Cancelling shows no message, adds no rows, and leaves memo's layouts as they were before.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(RowCount("\"Documento\""), 1);
    EXPECT_EQ(RowCount("\"Pagina\""), 3);
    for (int page = 1; page <= 3; ++page) ExpectSameLevels(*before[page - 1], *Load(kDoc, page));
}
