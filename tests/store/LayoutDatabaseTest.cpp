/*
 * Tests how CLayoutStore writes a page's layout to the database and reads it back: block rows per
 * level with their texts, labels and sub-block links, correction operations, the page's counts,
 * the document's class and the region-cut mark. The fixture stores a document of two pages, an
 * image row for page one and the label "address" of class "letter". BuildLayout fills one fixed
 * layout, and Load reads a page into a fresh CLayout keyed by user, document and page number.
 * ScopedFaultAction runs a callback at named points inside the store, so a test can press cancel,
 * save through a second connection mid-load or mid-save, or end another writer's lock. Tests that
 * need two writers at once run only on PostgreSQL over ODBC, and tests of busy or full files run
 * only on SQLite.
 */
#include "store/LayoutDatabase.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/Schema.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kUser = QStringLiteral("ann");
const QString kDoc = QStringLiteral("memo");
// Page one's scan path, also given to the fixture's image row.
const QString kImage = QStringLiteral("/scans/memo1.tif");

// Appends one line per progress call to a list the caller owns, so a test can compare the exact
// order of phases; the list must outlive the object.
class RecordingProgress : public IProgress {
public:
    explicit RecordingProgress(QStringList& log) : m_log(log) {}
    void SetRange(int lower, int upper, int step) override
    {
        // SetRange(0, 3, 1) is logged as "range 0 3 1".
        m_log << QStringLiteral("range %1 %2 %3").arg(lower).arg(upper).arg(step);
    }
    void StepIt() override { m_log << QStringLiteral("step"); }
    void SetText(const QString& text) override { m_log << text; }

private:
    QStringList& m_log;
};

// Makes a block at the given level and index and sets that level's count to index + 1, so a
// level's blocks must be put in rising index order: putting index 2 and then index 0 leaves a
// count of 1. Putting at a used index replaces that block, which the 3000-block tests do to level
// 0's first three.
void Put(CLayout& layout, int level, int index, const Rect& rect, int type, const QString& text = {},
         std::vector<int> subs = {}, QStringList labels = {})
{
    auto block = std::make_unique<CBlock>(index, rect.left, rect.top, rect.right, rect.bottom, type);
    block->SetText(text);
    block->GetSubBlocks() = std::move(subs);
    block->SetLabels(labels);
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
}

class LayoutDatabaseTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The document gets two pages; the ids that AddPage returns are the page ids the tests
        // save under.
        CDocumentoSet().AddDocument(kUser, kDoc, 2);
        m_pageId = CPaginaSet().AddPage(kUser, kDoc, kImage, 1);
        m_page2Id = CPaginaSet().AddPage(kUser, kDoc, QStringLiteral("/scans/memo2.tif"), 2);
        // Image row for page one: 2481 by 3508 at resolution 300. BuildLayout sets no resolution,
        // so a loaded 300 can only come from here.
        CImmaginePaginaSet().AddImage(QStringLiteral("/absent/memo1.tif"), 2481, 3508, 300, QStringLiteral("bmp"),
                                      kImage);
        // Only "address" is stored for class "letter", so the layout's other label "stranger" does
        // not come back on load.
        CLabelSet().AddLabel(kUser, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("address")));
    }

    // Two basic blocks with one rectangle and their own texts, a line over the second of
    // them, one block on each higher level, labels of the class and not, two operations.
    // A layout stored on the page, then changed in memory: its first block reads "changed".
    void SaveThenChange(CLayout& layout)
    {
        // Save returns 1 on success; the text changes only after saving, so the stored row still
        // reads "one".
        BuildLayout(layout);
        ASSERT_EQ(CLayoutStore(db()).Save(layout, m_pageId), 1);
        layout.GetBlock(0, 0)->SetText(QStringLiteral("changed"));
    }
    // Level 0 holds three basic blocks, and the first two share a rectangle with texts "one" and
    // "two". Levels 1 to 4 hold one block each: level 1's block points at blocks 1 and 2 below it,
    // and the others point at block 0. That makes 7 block rows, 3 text rows and 5 sub-block links.
    // Page 2 uses the second scan's path.
    void BuildLayout(CLayout& layout, int page = 1)
    {
        layout.SetUserName(kUser);
        layout.SetDocumentName(kDoc);
        layout.SetPageNumber(page);
        layout.SetFileName(page == 1 ? kImage : QStringLiteral("/scans/memo2.tif"));
        layout.SetImageWidth(2481);
        layout.SetImageLength(3508);
        layout.SetDocumentClass(QStringLiteral("letter"));
        Put(layout, 0, 0, Rect(10, 10, 50, 20), 1, QStringLiteral("one"));
        Put(layout, 0, 1, Rect(10, 10, 50, 20), 3, QStringLiteral("two"));
        Put(layout, 0, 2, Rect(60, 10, 90, 20), 2);
        Put(layout, 1, 0, Rect(10, 10, 90, 20), 1, {}, {1, 2});
        Put(layout, 2, 0, Rect(10, 10, 90, 20), 1, {}, {0});
        Put(layout, 3, 0, Rect(10, 10, 90, 20), 6, {}, {0});
        Put(layout, 4, 0, Rect(10, 10, 90, 20), 6, QStringLiteral("Dear Ann"), {0},
            {QStringLiteral("address"), QStringLiteral("stranger")});
        // Two corrections, stored as two operation rows.
        layout.AddCorrection(QStringLiteral("split(c_0_0_10_10) =. true"));
        layout.AddCorrection(QStringLiteral("group(s_0_0_5_5,s_5_0_10_5) =. true"));
    }

    // Only user, document and page say which layout to read; the check that Load returns 1 does
    // not stop the test.
    std::unique_ptr<CLayout> Load(int page = 1)
    {
        auto layout = std::make_unique<CLayout>();
        layout->SetUserName(kUser);
        layout->SetDocumentName(kDoc);
        layout->SetPageNumber(page);
        EXPECT_EQ(CLayoutStore(db()).Load(*layout), 1);
        return layout;
    }

    qint64 m_pageId = 0;
    qint64 m_page2Id = 0;
};

}  // namespace

// The load must give back the stored spellings for a differently cased class and labels, and drop
// the unknown "stranger".
TEST_F(LayoutDatabaseTest, LabelsAreKeptWhateverTheCaseTheLayoutSpellsItsClassAndLabelsIn)
{
    // Stored: class "Invoice" with the labels "Sub_Title" and "Total"; the layout (say an
    // imported one) spells them "INVOICE", "sub_title" and "TOTAL".
    CGerarchiaClassiSet().AddClass(kUser, StoredName(QStringLiteral("Invoice")), StoredName(QStringLiteral("ROOT")));
    // The class's ROOT label is the parent that both labels are linked under.
    const qint64 root =
        CLabelSet().AddLabel(kUser, StoredName(QStringLiteral("Invoice")), StoredName(QStringLiteral("ROOT")));
    for (const char* label : {"Sub_Title", "Total"})
        CGerarchiaLabelSet().AddLink(
            root, CLabelSet().AddLabel(kUser, StoredName(QStringLiteral("Invoice")), StoredName(QLatin1String(label))));

    ScopedScriptedPrompt prompt;
    CLayout saved;
    BuildLayout(saved);
    saved.SetDocumentClass(QStringLiteral("INVOICE"));
    saved.GetBlock(4, 0)->SetLabels({QStringLiteral("sub_title"), QStringLiteral("TOTAL"), QStringLiteral("stranger")});
    ASSERT_EQ(CLayoutStore(db()).Save(saved, m_pageId), 1);
    EXPECT_EQ(Load()->GetBlock(4, 0)->GetLabelList(),
              (QStringList{QStringLiteral("Sub_Title"), QStringLiteral("Total")}));
}

TEST_F(LayoutDatabaseTest, WholeLayoutRoundTripsWithItsOwnBlockRows)
{
    ScopedScriptedPrompt prompt;
    CLayout saved;
    BuildLayout(saved);
    ASSERT_EQ(CLayoutStore(db()).Save(saved, m_pageId), 1);
    EXPECT_EQ(saved.GetPageId(), m_pageId);
    // 3 + 1 + 1 + 1 + 1 blocks over levels 0 to 4.
    EXPECT_EQ(RowCount("\"Blocco\""), 7);

    auto loaded = Load();
    EXPECT_EQ(loaded->GetPageId(), m_pageId);
    EXPECT_EQ(loaded->GetFileName(), kImage);
    EXPECT_EQ(loaded->GetImageWidth(), 2481);
    EXPECT_EQ(loaded->GetImageLength(), 3508);
    // The layout never set this; it is read from the fixture's image row.
    EXPECT_EQ(loaded->GetResolution(), 300);
    EXPECT_EQ(loaded->GetDocumentClass(), QStringLiteral("letter"));
    EXPECT_EQ(loaded->GetCorrections(), saved.GetCorrections());
    for (int level = 0; level < kLevelCount; ++level) {
        ASSERT_EQ(loaded->GetBlockCount(level), saved.GetBlockCount(level)) << level;
        for (int j = 0; j < saved.GetBlockCount(level); ++j) {
            const CBlock* a = saved.GetBlock(level, j);
            const CBlock* b = loaded->GetBlock(level, j);
            EXPECT_EQ(b->GetNumber(), j);
            EXPECT_EQ(b->GetRect(), a->GetRect()) << level << "/" << j;
            EXPECT_EQ(b->GetType(), a->GetType()) << level << "/" << j;
            EXPECT_EQ(b->GetText(), a->GetText()) << level << "/" << j;
            EXPECT_EQ(b->GetSubBlocks(), a->GetSubBlocks()) << level << "/" << j;
        }
    }
    // Only the class's own label survives; the page's counts follow the levels.
    EXPECT_EQ(loaded->GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
    EXPECT_TRUE(loaded->GetBlock(0, 0)->GetLabelList().isEmpty());
    // NUMBB takes level 0's count of 3 blocks.
    EXPECT_EQ(Db::Scalar(db(), "SELECT NUMBB FROM \"Pagina\" WHERE IDPAGINA = ?", {m_pageId}).toInt(), 3);
    // "one", "two" and "Dear Ann"; the textless third block gets no row.
    EXPECT_EQ(RowCount("\"Testo\""), 3);
    // Saving page one with a class marks the document classified.
    EXPECT_TRUE(CDocumentoSet().IsClassified(kUser, kDoc));
    // BuildLayout sets no columns, so these come from the load.
    EXPECT_FALSE(loaded->GetColumns().empty());
    // Neither the save nor the load produced any prompt text.
    EXPECT_TRUE(prompt.texts().isEmpty());
}

// A page's rows whose ids lie far apart (rows of other pages written between them) load as
// rows numbered one after another do: texts, labels and links follow the moved row.
TEST_F(LayoutDatabaseTest, RowsWhoseIdsLieFarApartLoadAsCloseOnesDo)
{
    CLayout saved;
    BuildLayout(saved);
    ASSERT_EQ(CLayoutStore(db()).Save(saved, m_pageId), 1);
    const auto close = Load();
    // The highest block id of page one; that row is the one moved.
    const qint64 last =
        Db::Scalar(db(), "SELECT MAX(IDBLOCCO) FROM \"Blocco\" WHERE PAGINA = ?", {m_pageId}).toLongLong();
    const qint64 far = last + 1000000;
    // The store never writes an id there itself; only this test moves one.
    if (backend() == TestEnvironment::Backend::OdbcPostgreSQL)
        Db::Exec(db(), "ALTER TABLE \"Blocco\" ALTER COLUMN IDBLOCCO SET GENERATED BY DEFAULT");
    // Each entry completes "UPDATE table SET column = ? WHERE column = ?", bound to far and last,
    // so the block row and every text, label and link row naming it move together: a last id of 7
    // becomes 1000007.
    for (const char* row : {"\"Blocco\" SET IDBLOCCO = ? WHERE IDBLOCCO", "\"Testo\" SET BLOCCO = ? WHERE BLOCCO",
                            "\"Associazione Label\" SET BLOCCO = ? WHERE BLOCCO",
                            "\"Composizione Blocco\" SET BLOCCOCOMPOSTO = ? WHERE BLOCCOCOMPOSTO",
                            "\"Composizione Blocco\" SET BLOCCOCOMPONENTE = ? WHERE BLOCCOCOMPONENTE"})
        Db::Exec(db(), QStringLiteral("UPDATE %1 = ?").arg(QLatin1String(row)), {far, last});
    // The same page read after the move; every block must match the first load.
    const auto apart = Load();
    for (int level = 0; level < kLevelCount; ++level) {
        ASSERT_EQ(apart->GetBlockCount(level), close->GetBlockCount(level)) << level;
        for (int j = 0; j < close->GetBlockCount(level); ++j) {
            const CBlock* a = close->GetBlock(level, j);
            const CBlock* b = apart->GetBlock(level, j);
            EXPECT_EQ(b->GetRect(), a->GetRect()) << level << "/" << j;
            EXPECT_EQ(b->GetText(), a->GetText()) << level << "/" << j;
            EXPECT_EQ(b->GetLabelList(), a->GetLabelList()) << level << "/" << j;
            EXPECT_EQ(b->GetSubBlocks(), a->GetSubBlocks()) << level << "/" << j;
        }
    }
    EXPECT_EQ(apart->GetBlock(4, 0)->GetText(), QStringLiteral("Dear Ann"));
    EXPECT_EQ(apart->GetBlock(4, 0)->GetSubBlocks(), std::vector<int>{0});
}

TEST_F(LayoutDatabaseTest, ClassIsWrittenFromPageOneOnlyAndLoadedOnlyWhenClassified)
{
    // A class on page two is not written: no classification row appears, and the document stays
    // unclassified.
    CLayout second;
    BuildLayout(second, 2);
    second.SetDocumentClass(QStringLiteral("invoice"));
    CLayoutStore(db()).Save(second, m_page2Id);
    EXPECT_EQ(RowCount("\"Classificazione\""), 0);
    EXPECT_FALSE(CDocumentoSet().IsClassified(kUser, kDoc));
    // Loading an unclassified document leaves the class already in memory, here "kept".
    auto unclassified = std::make_unique<CLayout>();
    unclassified->SetDocumentClass(QStringLiteral("kept"));
    unclassified->SetUserName(kUser);
    unclassified->SetDocumentName(kDoc);
    unclassified->SetPageNumber(2);
    CLayoutStore(db()).Load(*unclassified);
    EXPECT_EQ(unclassified->GetDocumentClass(), QStringLiteral("kept"));

    CLayout first;
    BuildLayout(first);
    CLayoutStore(db()).Save(first, m_pageId);
    EXPECT_EQ(CClassificazioneSet().GetDocumentClass(kUser, kDoc), StoredName(QStringLiteral("letter")));
    // Clearing the class and resaving page one removes the classification row and sets the
    // document's type to "NOT CLASSIFIED".
    first.SetDocumentClass(QString());
    ASSERT_TRUE(CLayoutStore(db()).Resave(first).ok());
    EXPECT_EQ(RowCount("\"Classificazione\""), 0);
    EXPECT_EQ(Db::Scalar(db(), "SELECT TIPODOCUMENTO FROM \"Documento\"", {}).toString(),
              QStringLiteral("NOT CLASSIFIED"));
}

TEST_F(LayoutDatabaseTest, ResaveReplacesTheRowsAndAFailureKeepsTheOldOnes)
{
    CLayout layout;
    BuildLayout(layout);
    CLayoutStore(db()).Save(layout, m_pageId);
    // True here because page one has a row; compare page 7 in a later test.
    EXPECT_TRUE(CLayoutStore(db()).HasPageRow(layout));
    // Corrections are cleared and level 4 is emptied before the resave.
    layout.GetCorrections().clear();
    layout.SetBlockCount(4, 0);
    ASSERT_TRUE(CLayoutStore(db()).Resave(layout).ok());
    // One block fewer than the 7 saved.
    EXPECT_EQ(RowCount("\"Blocco\""), 6);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 0);
    // The page's NUMFRAME2 follows level 4's new count of 0.
    EXPECT_EQ(Db::Scalar(db(), "SELECT NUMFRAME2 FROM \"Pagina\" WHERE IDPAGINA = ?", {m_pageId}).toInt(), 0);

    // The save fails after the old rows were deleted: nothing of the resave stays.
    Db::Exec(db(), QStringLiteral("DROP TABLE \"ImmaginePagina\""));
    layout.AddCorrection(QStringLiteral("new"));
    const Status failed = CLayoutStore(db()).Resave(layout);
    ASSERT_FALSE(failed.ok());
    // A failed save carries a problem with the stop icon.
    EXPECT_EQ(failed.problem().icon, PromptIcon::Stop);
    // The cause follows the message.
    EXPECT_TRUE(failed.text().startsWith("Layout has not been saved\n")) << failed.text().toStdString();
    EXPECT_TRUE(failed.text().contains("ImmaginePagina")) << failed.text().toStdString();
    // 6 blocks, no operations and NUMBB 3 are the values of the first resave, although this one
    // had deleted them and added a correction.
    EXPECT_EQ(RowCount("\"Blocco\""), 6);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 0);
    EXPECT_EQ(Db::Scalar(db(), "SELECT NUMBB FROM \"Pagina\" WHERE IDPAGINA = ?", {m_pageId}).toInt(), 3);
}

TEST_F(LayoutDatabaseTest, ACancelledResaveKeepsEveryStoredRowAsItWas)
{
    // Cancel pressed before the save begins, and while its new rows go in.
    for (const char* pressedAt : {"", "layout-save:levels"}) {
        SCOPED_TRACE(pressedAt);
        CLayout layout;
        // Page one is stored with block 0 reading "changed" in memory; the changes below alter
        // blocks, class and corrections, so any partial write would show in the table snapshot.
        ASSERT_NO_FATAL_FAILURE(SaveThenChange(layout));
        layout.SetBlockCount(4, 0);
        layout.SetDocumentClass(QString());
        layout.AddCorrection(QStringLiteral("new"));
        // Snapshot of every layout table's rows, compared after the cancelled resave.
        const QStringList before = TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables);

        // Logs nothing and only answers CancelRequested; the flag is atomic because a fault action
        // sets it from inside the store.
        class PressedProgress : public IProgress {
        public:
            void SetRange(int, int, int) override {}
            void StepIt() override {}
            void SetText(const QString&) override {}
            bool CancelRequested() const override { return pressed; }
            std::atomic<bool> pressed{false};
        } progress;
        // With the empty name the button is already pressed when the save starts; with
        // "layout-save:levels" the fault action presses it when the save reaches its levels.
        progress.pressed = *pressedAt == '\0';
        Status resaved;
        {
            ScopedFaultAction press(pressedAt, [&] { progress.pressed = true; });
            CLayoutStore store(db(), &progress);
            resaved = store.Resave(layout);
            // A cancel leaves no problem behind.
            EXPECT_TRUE(store.TakeProblems().empty());
        }
        // The returned status reports a cancel.
        EXPECT_TRUE(resaved.cancelled()) << resaved.text().toStdString();
        EXPECT_EQ(TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables), before);
        EXPECT_EQ(Load()->GetBlock(0, 0)->GetText(), QStringLiteral("one"));

        // The same save not cancelled changes those rows.
        EXPECT_TRUE(CLayoutStore(db()).Resave(layout).ok());
        EXPECT_NE(TestEnvironment::TableRows(db(), TestEnvironment::kLayoutTables), before);
        // Removing the page's layout lets the next round's Save start from no rows.
        CLayoutStore(db()).Delete(m_pageId);
    }
}

TEST_F(LayoutDatabaseTest, PageWithoutRowWritesNothingAndSucceedsQuietly)
{
    CLayout layout;
    BuildLayout(layout, 7);
    EXPECT_FALSE(CLayoutStore(db()).HasPageRow(layout));
    EXPECT_TRUE(CLayoutStore(db()).Resave(layout).ok());
    EXPECT_EQ(RowCount("\"Blocco\""), 0);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 0);
}

TEST_F(LayoutDatabaseTest, SubBlocksOutOfRangeAreReportedAndSkipped)
{
    CLayout layout;
    BuildLayout(layout);
    // Level 0 has blocks 0 to 2, so -1 and 9 are out of range and only 2 is a valid link.
    layout.GetBlock(1, 0)->GetSubBlocks() = {-1, 2, 9};
    CLayoutStore store(db());
    store.Save(layout, m_pageId);
    const Problem error{QStringLiteral("Errore sul blocco"), PromptIcon::Stop};
    // One stop problem per bad link, two in all; TakeProblems empties the list, so a second call
    // returns none.
    EXPECT_EQ(store.TakeProblems(), (Problems{error, error}));
    EXPECT_TRUE(store.TakeProblems().empty());
    auto loaded = Load();
    // Only the valid link was stored.
    EXPECT_EQ(loaded->GetBlock(1, 0)->GetSubBlocks(), std::vector<int>{2});
}

TEST_F(LayoutDatabaseTest, SaveWithoutOperationsKeepsStoredOnesAndDeleteRemovesBlocksAndOperations)
{
    CLayout layout;
    BuildLayout(layout);
    CLayoutStore(db()).Save(layout, m_pageId);
    CLayout plain;
    BuildLayout(plain);
    // With no corrections in memory, the save keeps the two stored operations.
    plain.GetCorrections().clear();
    CLayoutStore(db()).Save(plain, m_pageId);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 2);
    // Delete returns 1 and removes the page's blocks and operations alike.
    EXPECT_EQ(CLayoutStore(db()).Delete(m_pageId), 1);
    EXPECT_EQ(RowCount("\"Blocco\""), 0);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 0);
}

TEST_F(LayoutDatabaseTest, ALoadReadsOneSaveWhileAnotherConnectionSaves)
{
    CLayout first;
    BuildLayout(first);
    ASSERT_EQ(CLayoutStore(db()).Save(first, m_pageId), 1);
    // The next generation, saved through a connection of its own while the load is half-way.
    CLayout second;
    BuildLayout(second);
    // The next generation differs in two texts and one correction, and has an empty level 4.
    second.GetBlock(0, 0)->SetText(QStringLiteral("uno"));
    second.GetBlock(0, 1)->SetText(QStringLiteral("due"));
    second.GetCorrections() = QStringList{QStringLiteral("merge(c_0_0_5_5) =. true")};
    second.SetBlockCount(4, 0);
    Db::Connection other;
    // Starts as a failure, so a fault action that never ran shows up at the check below.
    Status resaved = Status::Failed(QStringLiteral("not reached"));
    std::unique_ptr<CLayout> loaded;
    {
        // While Load is at its levels, the other connection resaves the page and commits.
        ScopedFaultAction saveMeanwhile("layout-load:levels",
                                        [&] { resaved = CLayoutStore(other.db()).Resave(second); });
        loaded = Load();
    }
    ASSERT_TRUE(resaved.ok()) << resaved.text().toStdString();
    // The load saw only the first generation, with nothing of the save that committed while it
    // ran.
    EXPECT_EQ(loaded->GetCorrections(), first.GetCorrections());
    EXPECT_EQ(loaded->GetBlock(0, 0)->GetText(), QStringLiteral("one"));
    EXPECT_EQ(loaded->GetBlock(0, 1)->GetText(), QStringLiteral("two"));
    EXPECT_EQ(loaded->GetBlockCount(4), 1);

    // A later load sees the second generation.
    auto after = Load();
    EXPECT_EQ(after->GetCorrections(), second.GetCorrections());
    EXPECT_EQ(after->GetBlock(0, 0)->GetText(), QStringLiteral("uno"));
    EXPECT_EQ(after->GetBlockCount(4), 0);
}

TEST_F(LayoutDatabaseTest, TwoOverlappingSavesOfOnePageFollowEachOther)
{
    // Only a server lets two connections write at once; SQLite's writer holds the whole file.
    if (backend() != TestEnvironment::Backend::OdbcPostgreSQL) GTEST_SKIP() << "needs two writers at once";
    CLayout first;
    BuildLayout(first);
    ASSERT_EQ(CLayoutStore(db()).Save(first, m_pageId), 1);
    // Builds the full layout with its three level-0 texts set to tag0 to tag2 and the tag as its
    // only correction.
    const auto generation = [this](const QString& tag) {
        auto layout = std::make_unique<CLayout>();
        BuildLayout(*layout);
        for (int i = 0; i < 3; ++i) layout->GetBlock(0, i)->SetText(tag + QString::number(i));
        layout->GetCorrections() = QStringList{tag};
        return layout;
    };
    const std::unique_ptr<CLayout> mine = generation(QStringLiteral("mine"));
    const std::unique_ptr<CLayout> theirs = generation(QStringLiteral("theirs"));

    // Another workbench saves the page while this save is between its deletion and its new rows.
    Db::Connection watcher;
    // The fault action may run on the other thread as well, when its own save reaches the same
    // point.
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<qint64> theirBackend{0};
    std::atomic<bool> theirsEnded{false};
    Status theirResult = Status::Failed(QStringLiteral("not reached"));
    std::thread other;
    Status myResult;
    {
        ScopedFaultAction meanwhile("layout-save:levels", [&] {
            // Acts only once, on the test thread; if the other thread's save reaches this point it
            // returns here, and the joinable check stops a second launch.
            if (std::this_thread::get_id() != testThread || other.joinable()) return;
            other = std::thread([&] {
                Db::Connection own;
                // The other session's server process id, used to find its lock requests in
                // pg_locks.
                theirBackend = Db::Scalar(own.db(), QStringLiteral("SELECT pg_backend_pid()"), {}).toLongLong();
                theirResult = CLayoutStore(own.db()).Resave(*theirs);
                theirsEnded = true;
            });
            // Until the other save has ended or waits for a lock this one holds.
            while (!theirsEnded) {
                // Stops waiting once the other session has a lock request not granted, meaning it
                // now waits on this save; polls every 5 ms.
                if (theirBackend != 0 &&
                    Db::Scalar(watcher.db(),
                               QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT granted"),
                               {qint64(theirBackend)})
                            .toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // This save pauses at the point above and then finishes; the checks below expect the other
        // thread's generation to be the one stored.
        myResult = CLayoutStore(db()).Resave(*mine);
    }
    ASSERT_TRUE(other.joinable());
    other.join();
    ASSERT_TRUE(myResult.ok()) << myResult.text().toStdString();
    ASSERT_TRUE(theirResult.ok()) << theirResult.text().toStdString();

    // The later save replaced the earlier one whole: no rows of a block that is gone.
    for (const auto& [table, column] : {std::pair{"\"Testo\"", "BLOCCO"},
                                        {"\"Associazione Label\"", "BLOCCO"},
                                        {"\"Composizione Blocco\"", "BLOCCOCOMPOSTO"},
                                        {"\"Composizione Blocco\"", "BLOCCOCOMPONENTE"}})
        EXPECT_EQ(Db::Scalar(db(),
                             QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 NOT IN (SELECT IDBLOCCO FROM \"Blocco\")")
                                 .arg(QLatin1String(table), QLatin1String(column)),
                             {})
                      .toInt(),
                  0)
            << table << "." << column;
    // Seven blocks, four texts (three level-0 tags and "Dear Ann") and one correction: exactly one
    // generation, the other thread's.
    EXPECT_EQ(RowCount("\"Blocco\""), 7);
    EXPECT_EQ(RowCount("\"Testo\""), 4);
    EXPECT_EQ(RowCount("\"OperazioneCorrezione\""), 1);
    auto loaded = Load();
    EXPECT_EQ(loaded->GetCorrections(), theirs->GetCorrections());
    ASSERT_EQ(loaded->GetBlockCount(0), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded->GetBlock(0, i)->GetText(), theirs->GetBlock(0, i)->GetText());
    EXPECT_EQ(loaded->GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
}

TEST_F(LayoutDatabaseTest, ResavesLeaveNoRowsOfTheReplacedBlocksBehind)
{
    // One store object serves every call, so problems from all saves collect in it.
    CLayoutStore store(db());
    CLayout layout;
    BuildLayout(layout);
    ASSERT_EQ(store.Save(layout, m_pageId), 1);
    CLayout other;
    BuildLayout(other, 2);
    ASSERT_EQ(store.Save(other, m_page2Id), 1);
    // Tables holding one row per block, text, label or link.
    const QStringList tables{"\"Blocco\"", "\"Testo\"", "\"Associazione Label\"", "\"Composizione Blocco\""};
    QList<int> once;
    // Counts with the same layout on each of two pages.
    for (const QString& table : tables) once << RowCount(table);
    // Three resaves of page one must leave every count as it was.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Resave(layout).ok());
    for (qsizetype t = 0; t < tables.size(); ++t) EXPECT_EQ(RowCount(tables[t]), once[t]) << tables[t].toStdString();

    // Deleting a page's layout leaves the other page's rows alone.
    ASSERT_EQ(store.Delete(m_pageId), 1);
    // Both pages hold the same layout, so deleting one halves every count.
    for (qsizetype t = 0; t < tables.size(); ++t)
        EXPECT_EQ(RowCount(tables[t]), once[t] / 2) << tables[t].toStdString();
    auto kept = Load(2);
    EXPECT_EQ(kept->GetBlock(0, 1)->GetText(), QStringLiteral("two"));
    EXPECT_EQ(kept->GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
    // Page two's links still point at its blocks 1 and 2.
    EXPECT_EQ(kept->GetBlock(1, 0)->GetSubBlocks(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(store.TakeProblems().empty());
}

TEST_F(LayoutDatabaseTest, ASaveWaitsForABusyDatabaseWithTheProgressWindowsMessage)
{
    // Only the embedded driver reports a busy file; a server makes the writer wait itself.
    if (db().driverName() != QLatin1String("QSQLITE")) return;
    CLayout layout;
    ASSERT_NO_FATAL_FAILURE(SaveThenChange(layout));

    // Another program writes for longer than one busy timeout, and finishes meanwhile.
    Db::Connection other;
    // A transaction kept open on a second connection stands for the other writer.
    auto writing = std::make_unique<Db::Transaction>(other.db());
    QStringList log;
    RecordingProgress progress(log);
    {
        // When the save meets the busy database, the other transaction commits, so the save can go
        // on after waiting.
        ScopedFaultAction finish("db-busy", [&] { writing->Commit(); });
        const Status resaved = CLayoutStore(db(), &progress).Resave(layout);
        EXPECT_TRUE(resaved.ok()) << resaved.text().toStdString();
    }
    // The waiting message reached the progress window.
    EXPECT_TRUE(log.contains("Waiting for the database: another program is writing to it..."))
        << log.join('|').toStdString();
    EXPECT_EQ(Load()->GetBlock(0, 0)->GetText(), QStringLiteral("changed"));

    // A write that stops waiting says why.
    writing = std::make_unique<Db::Transaction>(other.db());
    // The other connection holds an open transaction again, and a busy-wait callback that returns
    // false gives up instead of waiting.
    Db::ScopedBusyWait giveUp([](int) { return false; });
    try {
        Db::Transaction mine(db());
        // Reached only if the transaction began despite the other writer.
        ADD_FAILURE() << "the write lock was taken twice";
    } catch (const DbError& e) {
        // The thrown error carries the text that Db::BusyText gives.
        EXPECT_EQ(e.text(), Db::BusyText());
    }
}

TEST_F(LayoutDatabaseTest, ASaveBehindAStalledSaveOfThePageWaitsInRoundsUntilCancelled)
{
    // A server makes a writer wait inside itself for rows another transaction holds.
    if (backend() != TestEnvironment::Backend::OdbcPostgreSQL) GTEST_SKIP() << "needs two writers at once";
    CLayout layout;
    ASSERT_NO_FATAL_FAILURE(SaveThenChange(layout));

    // Another workbench stopped in the middle of its save of the page, its lock held.
    Db::Connection other;
    auto stalled = std::make_unique<Db::Transaction>(other.db());
    // The stalled transaction holds the page's layout-write lock until it is reset.
    CPaginaSet(other.db()).LockForLayoutWrite(m_pageId);

    // The user cancels once the progress window has said what it waits for.
    class CancellingProgress : public RecordingProgress {
    public:
        using RecordingProgress::RecordingProgress;
        void SetText(const QString& text) override
        {
            RecordingProgress::SetText(text);
            // Asks to cancel from the first waiting message on.
            m_cancelled = m_cancelled || text.startsWith(QLatin1String("Waiting for the database"));
        }
        bool CancelRequested() const override { return m_cancelled; }

    private:
        bool m_cancelled = false;
    };
    QStringList log;
    CancellingProgress progress(log);
    // The save waits for the lock, checks CancelRequested between waits, and ends as cancelled.
    const Status resaved = CLayoutStore(db(), &progress).Resave(layout);
    EXPECT_TRUE(resaved.cancelled()) << resaved.text().toStdString();
    EXPECT_TRUE(log.contains("Waiting for the database: another program is writing to it..."))
        << log.join('|').toStdString();
    // Ending the stalled transaction releases the lock.
    stalled.reset();
    EXPECT_EQ(Load()->GetBlock(0, 0)->GetText(), QStringLiteral("one"));  // as stored before

    // Once the other save has ended the same save, not cancelled, goes through.
    QStringList laterLog;
    RecordingProgress later(laterLog);
    EXPECT_TRUE(CLayoutStore(db(), &later).Resave(layout).ok());
    EXPECT_EQ(Load()->GetBlock(0, 0)->GetText(), QStringLiteral("changed"));
}

TEST_F(LayoutDatabaseTest, ASaveOnAFullDiskSaysWhyAndKeepsTheStoredLayout)
{
    // The embedded file can be held at its size, as a full disk holds it.
    if (db().driverName() != QLatin1String("QSQLITE")) GTEST_SKIP() << "needs the embedded file";
    CLayout layout;
    BuildLayout(layout);
    ASSERT_EQ(CLayoutStore(db()).Save(layout, m_pageId), 1);
    // 3000 more level-0 blocks with long texts, laid out on a grid 100 blocks wide with cells 10
    // apart: i = 205 gives Rect(50, 20, 58, 28).
    for (int i = 0; i < 3000; ++i)
        Put(layout, 0, i, Rect(i % 100 * 10, i / 100 * 10, i % 100 * 10 + 8, i / 100 * 10 + 8), 1,
            QStringLiteral("text of a block that needs room %1").arg(i));
    const int pages = Db::Scalar(db(), QStringLiteral("PRAGMA page_count"), {}).toInt();
    // The file may not grow past its present page count, as on a full disk.
    Db::Exec(db(), QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    const Status saved = CLayoutStore(db()).Resave(layout);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.problem().icon, PromptIcon::Stop);
    EXPECT_TRUE(saved.text().startsWith(QStringLiteral("Layout has not been saved\n"))) << saved.text().toStdString();
    // The cause says the database is full.
    EXPECT_TRUE(saved.text().contains(QStringLiteral("full"))) << saved.text().toStdString();
    // The 7 stored blocks remain.
    EXPECT_EQ(RowCount("\"Blocco\""), 7);

    // A deletion that fails says why too.
    Db::Exec(db(), QStringLiteral("PRAGMA max_page_count = 1000000"));
    // Without the text table, the resave fails while deleting the old rows, and its message says
    // so.
    Db::Exec(db(), QStringLiteral("DROP TABLE \"Testo\""));
    const Status deleted = CLayoutStore(db()).Resave(layout);
    EXPECT_TRUE(deleted.text().startsWith(QStringLiteral("An error occurred in the cancellation\n")))
        << deleted.text().toStdString();
    EXPECT_TRUE(deleted.text().contains(QStringLiteral("Testo"))) << deleted.text().toStdString();
    EXPECT_EQ(RowCount("\"Blocco\""), 7);
}

TEST_F(LayoutDatabaseTest, ALargePageIsSavedAndLoadedWhole)
{
    CLayout layout;
    BuildLayout(layout);
    constexpr int kBlocks = 3000;
    for (int i = 0; i < kBlocks; ++i)
        Put(layout, 0, i, Rect(i % 100 * 10, i / 100 * 10, i % 100 * 10 + 8, i / 100 * 10 + 8), 1,
            i % 3 == 0 ? QStringLiteral("t%1").arg(i) : QString());
    std::vector<int> all(kBlocks);
    for (int i = 0; i < kBlocks; ++i) all[static_cast<std::size_t>(i)] = i;
    layout.GetBlock(1, 0)->GetSubBlocks() = all;
    CLayoutStore store(db());
    ASSERT_EQ(store.Save(layout, m_pageId), 1);
    EXPECT_TRUE(store.TakeProblems().empty());
    // Blocks 0, 3, …, 2997 carry text, which makes 1000 rows, plus "Dear Ann".
    EXPECT_EQ(RowCount("\"Testo\""), kBlocks / 3 + 1);
    // 3000 links from level 1's block, plus one each from levels 2 to 4.
    EXPECT_EQ(RowCount("\"Composizione Blocco\""), kBlocks + 3);
    auto loaded = Load();
    ASSERT_EQ(loaded->GetBlockCount(0), kBlocks);
    // 2997 is a multiple of 3; 2998 is not, so it has no text.
    EXPECT_EQ(loaded->GetBlock(0, 2997)->GetText(), QStringLiteral("t2997"));
    EXPECT_EQ(loaded->GetBlock(0, 2998)->GetText(), QString());
    EXPECT_EQ(loaded->GetBlock(1, 0)->GetSubBlocks(), all);
    EXPECT_EQ(loaded->GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
}

TEST_F(LayoutDatabaseTest, LoadAndSaveShowTheirPhasesOnTheProgressWindow)
{
    QStringList log;
    RecordingProgress progress(log);
    CLayout layout;
    BuildLayout(layout);
    // The percent sign checks that the name reaches the progress text literally, not as a format.
    layout.SetDocumentName(QStringLiteral("memo %s"));
    CDocumentoSet().AddDocument(kUser, QStringLiteral("memo %s"), 1);
    // A page row for the new document, so the resave has one to write under.
    CPaginaSet().AddPage(kUser, QStringLiteral("memo %s"), kImage, 1);
    ASSERT_TRUE(CLayoutStore(db(), &progress).Resave(layout).ok());
    CLayout loaded;
    loaded.SetUserName(kUser);
    loaded.SetDocumentName(QStringLiteral("memo %s"));
    loaded.SetPageNumber(1);
    CLayoutStore(db(), &progress).Load(loaded);
    // Each operation sets a range of 0 to 3 and steps twice, and each step is followed by the text
    // of the phase it begins.
    EXPECT_EQ(log, (QStringList{"range 0 3 1", "step", "DOCUMENT  memo %s  PAGE 1\nSave Section, Column, Basic Block",
                                "step", "DOCUMENT  memo %s  PAGE 1\nSave Line, SetOfLine, Frame1, Frame2",
                                "range 0 3 1", "step", "DOCUMENT  memo %s  PAGE 1\nLoad Section, Column", "step",
                                "DOCUMENT  memo %s  PAGE 1\nLoad Basic Block, Line, SetOfLine, Frame1, Frame2"}));
}

// The stored layout says which cuts made its regions: a layout analysed afresh loads with
// its own, a row stored with an earlier mark with that one, a row stored without the mark or
// with one no version of the rules has (a damaged row, or one a later program wrote) loads
// with the plain cuts, and a database made before the mark loads as before and gains it at
// its first save.
TEST_F(LayoutDatabaseTest, LayoutsLoadWithTheCutsTheirRegionsWereMadeWith)
{
    ScopedScriptedPrompt prompt;
    CLayout saved;
    BuildLayout(saved);
    // A freshly built layout carries the newest mark.
    ASSERT_EQ(saved.GetRegionCuts(), StoredRules::NewestMark());
    ASSERT_EQ(CLayoutStore(db()).Save(saved, m_pageId), 1);
    EXPECT_EQ(Load()->GetRegionCuts(), StoredRules::NewestMark());

    for (const StoredRulesVersion& version : StoredRules::Versions()) {
        // Each known mark, written into the page row, loads as itself.
        Db::Exec(db(), "UPDATE \"Pagina\" SET REGIONCUTS = ? WHERE IDPAGINA = ?", {version.mark, m_pageId});
        EXPECT_EQ(Load()->GetRegionCuts(), version.mark);
    }
    // A value below any mark, one just past the newest, and one far off: all load as plain cuts.
    for (const int unknown : {-3, StoredRules::NewestMark() + 1, 100000}) {
        Db::Exec(db(), "UPDATE \"Pagina\" SET REGIONCUTS = ? WHERE IDPAGINA = ?", {unknown, m_pageId});
        EXPECT_EQ(Load()->GetRegionCuts(), kCutsPlain) << unknown;
    }

    // A NULL mark loads as plain cuts.
    Db::Exec(db(), "UPDATE \"Pagina\" SET REGIONCUTS = NULL WHERE IDPAGINA = ?", {m_pageId});
    EXPECT_EQ(Load()->GetRegionCuts(), kCutsPlain);

    // Dropping the column and setting schema version 1 makes the database look like one made
    // before the mark.
    Db::Exec(db(), "ALTER TABLE \"Pagina\" DROP COLUMN REGIONCUTS");
    Db::Exec(db(), "DELETE FROM \"SchemaVersion\"");
    Db::Exec(db(), "INSERT INTO \"SchemaVersion\" (VERSION) VALUES (1)");
    auto old = Load();
    EXPECT_EQ(old->GetRegionCuts(), kCutsPlain);
    EXPECT_EQ(old->GetCorrections(), saved.GetCorrections());
    // The resave raises the schema to kSchemaVersion and keeps the plain mark that the old layout
    // loaded with.
    ASSERT_TRUE(CLayoutStore(db()).Resave(*old).ok());
    EXPECT_EQ(SchemaVersionOf(db()), kSchemaVersion);
    EXPECT_EQ(Load()->GetRegionCuts(), kCutsPlain);
    // A layout built afresh and saved on page two keeps the newest mark.
    ASSERT_EQ(CLayoutStore(db()).Save(saved, m_page2Id), 1);
    EXPECT_EQ(Load(2)->GetRegionCuts(), StoredRules::NewestMark());
    EXPECT_TRUE(prompt.texts().isEmpty());
}
