/*
 * Checks the block record sets against a test database: CBlockSet writes and reads block rows by
 * page and level, CTestoBlockSet keeps one text per block id, CCompBlockSet and
 * CAssociazioneLabelSet link blocks to their components and labels, and COpCorrectionSet stores
 * correction operations per page. Each test writes through the sets, sometimes adds raw rows with
 * Db::Exec to set stored values directly, then reads back through the sets or counts rows.
 */
#include "store/BlockRecords.h"
#include "layout/model/Block.h"
#include "store/ClassLabelRecords.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

namespace {

const QString kBB = QStringLiteral("BB");

class BlockRecordsTest : public StoreTest {
protected:
    // Reads one block row's margins in the column order MARGSX, MARGSUP, MARGDX, MARGINF, which
    // matches the order of the Rect arguments below; an id with no row gives an empty vector.
    std::vector<int> StoredEdges(qint64 id) const
    {
        QSqlQuery q = Db::Exec(
            db(), QStringLiteral("SELECT MARGSX, MARGSUP, MARGDX, MARGINF FROM \"Blocco\" WHERE IDBLOCCO = ?"), {id});
        if (!q.next()) return {};
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    }
};

// Collects each block's rectangle in list order, so one comparison checks both the values and the
// load order.
std::vector<Rect> Rects(const COwnedBlockList& list)
{
    std::vector<Rect> rects;
    for (const auto& b : list) rects.push_back(b->GetRect());
    return rects;
}

}  // namespace

TEST_F(BlockRecordsTest, MarginsAreStoredFourTimesAndReadBackWithFloorDivision)
{
    CBlockSet set;
    // Rect(10, 20, 30, 40) is stored as 40, 80, 120, 160, each value times four.
    const qint64 id = set.AddBlock(7, kBB, 3, Rect(10, 20, 30, 40));
    EXPECT_EQ(StoredEdges(id), (std::vector<int>{40, 80, 120, 160}));
    const qint64 border = set.AddBlock(7, kBB, 1, Rect(0, 0, 5, 6));
    // Raw values that are not multiples of four: reading divides by four rounding down, so -4
    // gives -1, -1 gives -1, 7 gives 1 and -5 gives -2, the Rect(-1, -1, 1, -2) expected below,
    // with type 2 taken from TIPOCONTENUTO.
    Db::Exec(db(), QStringLiteral(
                       "INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO, TIPOCONTENUTO, MARGSUP, MARGINF, MARGDX, MARGSX) "
                       "VALUES (7, 'BB', 2, -1, -5, 7, -4)"));
    // Another level on the same page and the same level on another page, neither of which the load
    // may return.
    set.AddBlock(7, QStringLiteral("L"), 1, Rect(1, 1, 2, 2));
    set.AddBlock(8, kBB, 1, Rect(1, 1, 2, 2));

    COwnedBlockList list;
    set.LoadLevelBlocks(7, kBB, list);
    EXPECT_EQ(Rects(list), (std::vector<Rect>{Rect(10, 20, 30, 40), Rect(0, 0, 5, 6), Rect(-1, -1, 1, -2)}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->GetType(), 3);
    EXPECT_EQ(list[2]->GetType(), 2);
    // FindBlockId matches page, level and rectangle; the right rectangle under a wrong level
    // yields 0.
    EXPECT_EQ(set.FindBlockId(7, kBB, Rect(0, 0, 5, 6)), border);
    EXPECT_EQ(set.FindBlockId(7, QStringLiteral("L"), Rect(0, 0, 5, 6)), 0);
}

TEST_F(BlockRecordsTest, EqualBlocksKeepTheirOwnIdsAndComeBackInInsertionOrder)
{
    CBlockSet set;
    const qint64 first = set.AddBlock(1, kBB, 1, Rect(4, 4, 8, 8));
    // Same page, level and rectangle still get a new id, and the rectangle lookup below returns
    // the older block.
    const qint64 second = set.AddBlock(1, kBB, 6, Rect(4, 4, 8, 8));
    EXPECT_NE(first, second);
    EXPECT_EQ(set.FindBlockId(1, kBB, Rect(4, 4, 8, 8)), first);
    CTestoBlockSet texts;
    // Texts are keyed by block id, so equal blocks keep separate texts; an id with no text gives a
    // null QString.
    texts.AddText(first, QStringLiteral("one"));
    texts.AddText(second, QStringLiteral("two"));
    EXPECT_EQ(texts.GetText(second), QStringLiteral("two"));
    EXPECT_EQ(texts.GetText(999), QString());

    COwnedBlockList list;
    set.LoadLevelBlocks(1, kBB, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetType(), 1);
    EXPECT_EQ(list[1]->GetType(), 6);
}

TEST_F(BlockRecordsTest, PageBlocksAreCountedAndDeletedWhateverTheirEdges)
{
    CBlockSet set;
    // A zero-size rectangle still counts as a block of its page.
    set.AddBlock(3, kBB, 1, Rect(0, 0, 0, 0));
    set.AddBlock(3, QStringLiteral("F2"), 1, Rect(0, 3, 9, 9));
    set.AddBlock(4, kBB, 1, Rect(0, 0, 1, 1));
    // Page 3 holds two blocks of different levels yet answers 1, so PageHasBlocks reports
    // presence, not a count.
    EXPECT_EQ(set.PageHasBlocks(3), 1);
    EXPECT_EQ(set.PageHasBlocks(5), 0);
    // Removes every level on page 3 and leaves page 4 untouched.
    set.DeletePageBlocks(3);
    EXPECT_EQ(set.PageHasBlocks(3), 0);
    EXPECT_EQ(set.PageHasBlocks(4), 1);
}

TEST_F(BlockRecordsTest, CompositionsAndAssociationsAreStoredOnce)
{
    CBlockSet blocks;
    const qint64 a = blocks.AddBlock(1, kBB, 1, Rect(1, 2, 3, 4));
    const qint64 b = blocks.AddBlock(1, kBB, 1, Rect(5, 6, 7, 8));
    const qint64 line = blocks.AddBlock(1, QStringLiteral("L"), 1, Rect(1, 2, 7, 8));
    CCompBlockSet compositions;
    compositions.AddComposition(b, line);
    compositions.AddComposition(a, line);
    // The repeated b-to-line pair adds no row, so three calls leave two rows.
    compositions.AddComposition(b, line);
    EXPECT_EQ(RowCount(QStringLiteral("\"Composizione Blocco\"")), 2);

    COwnedBlockList components;
    // Components come back in the order first linked, b before a; a block that is only a component
    // has none.
    CSubordinateBlockSet().LoadComponents(line, components);
    EXPECT_EQ(Rects(components), (std::vector<Rect>{Rect(5, 6, 7, 8), Rect(1, 2, 3, 4)}));
    COwnedBlockList none;
    CSubordinateBlockSet().LoadComponents(a, none);
    EXPECT_TRUE(none.empty());

    CLabelSet labels;
    const qint64 title = labels.AddLabel(QStringLiteral("anna"), StoredName(QStringLiteral("letter")),
                                         StoredName(QStringLiteral("title")));
    const qint64 gone = labels.AddLabel(QStringLiteral("anna"), StoredName(QStringLiteral("letter")),
                                        StoredName(QStringLiteral("gone")));
    const qint64 date = labels.AddLabel(QStringLiteral("anna"), StoredName(QStringLiteral("letter")),
                                        StoredName(QStringLiteral("date")));
    CAssociazioneLabelSet associations;
    associations.AddAssociation(date, line);
    associations.AddAssociation(gone, line);
    associations.AddAssociation(title, line);
    associations.AddAssociation(date, line);
    EXPECT_EQ(RowCount(QStringLiteral("\"Associazione Label\"")), 3);
    // DeleteLabel takes user, label, class, unlike AddLabel; after it the line's labels load as
    // date and title, in association order.
    labels.DeleteLabel(QStringLiteral("anna"), StoredName(QStringLiteral("gone")),
                       StoredName(QStringLiteral("letter")));

    CBlock block;
    associations.LoadBlockLabels(line, block);
    EXPECT_EQ(block.GetLabelList(), (QStringList{QStringLiteral("date"), QStringLiteral("title")}));
}

TEST_F(BlockRecordsTest, OperationsComeBackInStepOrder)
{
    COpCorrectionSet set;
    const QStringList ops{QStringLiteral("split(c_1_2_3_4) =. true"),
                          QStringLiteral("group(s_1_1_2_2,s_1_2_2_3) =. true"), QStringLiteral("third")};
    set.SaveOperations(5, ops);
    set.SaveOperations(6, {QStringLiteral("other page")});
    QStringList loaded;
    set.LoadOperations(5, loaded);
    EXPECT_EQ(loaded, ops);

    // Steps inserted as 2, 1, 3 load as op1, op2, op3, so loading sorts by STEP rather than
    // insertion.
    for (int step : {2, 1, 3})
        Db::Exec(db(),
                 QStringLiteral("INSERT INTO \"OperazioneCorrezione\" (PAGINA, OPERAZIONE, STEP) VALUES (?, ?, ?)"),
                 {9, QStringLiteral("op%1").arg(step), step});
    loaded.clear();
    set.LoadOperations(9, loaded);
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("op1"), QStringLiteral("op2"), QStringLiteral("op3")}));

    // Saving an empty list clears page 5's operations.
    set.SaveOperations(5, {});
    loaded.clear();
    set.LoadOperations(5, loaded);
    EXPECT_TRUE(loaded.isEmpty());
    set.DeleteOperations(9);
    // With page 5 cleared and page 9 deleted, only page 6's row remains.
    EXPECT_EQ(RowCount(QStringLiteral("\"OperazioneCorrezione\"")), 1);
}
