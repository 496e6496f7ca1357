/*
 * Checks the schema the store creates and the query patterns RecordSet offers on it. StoreTest
 * supplies a database that already holds the schema. StopwordRows makes RecordSet's protected
 * patterns callable on the Stopword table. The tests cover table creation and the version row,
 * numbered keys, how the patterns choose rows and treat the text "NULL", and how nested
 * transactions combine.
 */
#include "store/RecordSet.h"
#include "tests/store/StoreTestSupport.h"

namespace {

// Opens the base's patterns to the tests on a table without a key of its own.
class StopwordRows : public RecordSet {
public:
    StopwordRows() : RecordSet(QStringLiteral("\"Stopword\""), QStringLiteral("ROWKEY"), {}) {}
    using RecordSet::Count;
    using RecordSet::DeleteEach;
    using RecordSet::DeleteFirst;
    using RecordSet::Insert;
    using RecordSet::InsertWhenAbsent;
    using RecordSet::ReadFirst;
    using RecordSet::ReadTexts;
    using RecordSet::UpdateEach;
    using RecordSet::UpdateFirst;
};

// Binding the text "NULL" to the second mark leaves out the row whose word is that text. For anna
// this matches "b" and "a" but not the "NULL" row, as the first read below shows.
const QString kUserFilter = QStringLiteral("Utente = ? AND ParolanonValida <> ?");
// Matches one exact user and word pair, which lets InsertWhenAbsent find an existing row.
const QString kPairFilter = QStringLiteral("Utente=? AND ParolanonValida=?");

}  // namespace

using SchemaTest = StoreTest;

TEST_F(SchemaTest, CreatesEveryTableAndRecordsItsVersionOnce)
{
    // The version row comes with the schema; the tables are quoted because some names hold spaces.
    EXPECT_EQ(SchemaVersionOf(db()), kSchemaVersion);
    for (const char* table :
         {"Utente", "Documento", "Pagina", "ImmaginePagina", "Classificazione", "Blocco", "Composizione Blocco",
          "Testo", "ComponenteLogica", "GerarchiaComponenti", "Associazione Label", "Classe", "Gerarchia di Classe",
          "OperazioneCorrezione", "Stopword", "Processes"}) {
        EXPECT_EQ(RowCount(QStringLiteral("\"%1\"").arg(QLatin1String(table))), 0) << table;
    }
    // An existing database is left as it is: its rows and its single version row stay.
    Db::Exec(db(), QStringLiteral("INSERT INTO \"Stopword\" (UTENTE, PAROLANONVALIDA) VALUES (?, ?)"),
             {QStringLiteral("anna"), QStringLiteral("il")});
    // Running EnsureSchema again on a database that has rows keeps them and adds no second version
    // row.
    EnsureSchema(db());
    EXPECT_EQ(RowCount(QStringLiteral("\"Stopword\"")), 1);
    EXPECT_EQ(RowCount(QStringLiteral("\"SchemaVersion\"")), 1);
}

TEST_F(SchemaTest, NumberedKeysStartAtOneAndAreNotReused)
{
    // The insert column differs by table: Testo rows take BLOCCO, Blocco rows take PAGINA, and the
    // others take UTENTE. Each gets the value 1.
    for (const char* table : {"Pagina", "Blocco", "ComponenteLogica", "Testo"}) {
        const QString t = QStringLiteral("\"%1\"").arg(QLatin1String(table));
        const QString key = QLatin1String(table) == QLatin1String("Pagina")   ? QStringLiteral("IDPAGINA")
                            : QLatin1String(table) == QLatin1String("Blocco") ? QStringLiteral("IDBLOCCO")
                            : QLatin1String(table) == QLatin1String("Testo")  ? QStringLiteral("IDTESTO")
                                                                              : QStringLiteral("IDLABEL");
        const QString column =
            QLatin1String(table) == QLatin1String("Testo") ? QStringLiteral("BLOCCO") : QStringLiteral("UTENTE");
        const QString column2 = QLatin1String(table) == QLatin1String("Blocco") ? QStringLiteral("PAGINA") : column;
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(t, column2);
        QSqlQuery q1 = Db::Exec(db(), insert, {1});
        EXPECT_EQ(Db::LastInsertId(db(), q1), 1) << table;
        QSqlQuery q2 = Db::Exec(db(), insert, {1});
        EXPECT_EQ(Db::LastInsertId(db(), q2), 2) << table;
        // After key 2 is deleted, the next insert receives 3, not 2 again. A number that was
        // handed out is not reused, even when its row is gone.
        Db::Exec(db(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t, key), {2});
        QSqlQuery q3 = Db::Exec(db(), insert, {1});
        EXPECT_EQ(Db::LastInsertId(db(), q3), 3) << table;
    }
}

TEST_F(SchemaTest, PatternsActOnTheFirstRowInTableOrderAndBindTheNullMark)
{
    StopwordRows set;
    const QStringList columns{QStringLiteral("UTENTE"), QStringLiteral("PAROLANONVALIDA")};
    // Rows in insertion order: anna b, anna a, anna "NULL", bruno a.
    set.Insert(columns, {QStringLiteral("anna"), QStringLiteral("b")});
    set.Insert(columns, {QStringLiteral("anna"), QStringLiteral("a")});
    set.Insert(columns, {QStringLiteral("anna"), QStringLiteral("NULL")});
    set.Insert(columns, {QStringLiteral("bruno"), QStringLiteral("a")});

    const QVariantList anna{QStringLiteral("anna"), QStringLiteral("NULL")};
    // The texts come back in table order, not sorted: "b" before "a".
    EXPECT_EQ(set.ReadTexts(QStringLiteral("PAROLANONVALIDA"), kUserFilter, anna),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(set.ReadFirst(QStringLiteral("PAROLANONVALIDA"), kUserFilter, anna).toString(), QStringLiteral("b"));
    // When no row matches, ReadFirst returns the given fallback, here "none".
    EXPECT_EQ(set.ReadFirst(QStringLiteral("PAROLANONVALIDA"), kUserFilter,
                            {QStringLiteral("nobody"), QStringLiteral("NULL")}, QStringLiteral("none"))
                  .toString(),
              QStringLiteral("none"));

    // The pair already exists, so nothing is inserted and the call returns false. The new pair
    // below is inserted and returns true.
    EXPECT_FALSE(set.InsertWhenAbsent(kPairFilter, {QStringLiteral("anna"), QStringLiteral("a")}, columns,
                                      {QStringLiteral("anna"), QStringLiteral("a")}));
    EXPECT_TRUE(set.InsertWhenAbsent(kPairFilter, {QStringLiteral("anna"), QStringLiteral("c")}, columns,
                                     {QStringLiteral("anna"), QStringLiteral("c")}));

    // Only the first matching row changes, "b" to "z". "c" sits last because it was inserted last.
    EXPECT_TRUE(set.UpdateFirst(QStringLiteral("PAROLANONVALIDA = ?"), {QStringLiteral("z")}, kUserFilter, anna));
    EXPECT_EQ(set.ReadTexts(QStringLiteral("PAROLANONVALIDA"), kUserFilter, anna),
              (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("c")}));
    // The all-rows convention leaves the row holding "NULL" out of an update of every row.
    EXPECT_EQ(set.UpdateEach(QStringLiteral("UTENTE = ?"), {QStringLiteral("carla")}, kUserFilter, anna), 3);
    // Of anna's four rows, three became carla's and only the "NULL" row remains.
    EXPECT_EQ(set.Count(QStringLiteral("Utente = ?"), {QStringLiteral("anna")}), 1);

    const QVariantList carla{QStringLiteral("carla"), QStringLiteral("NULL")};
    // Removes "z", the first match in table order.
    EXPECT_TRUE(set.DeleteFirst(kUserFilter, carla));
    EXPECT_EQ(set.ReadTexts(QStringLiteral("PAROLANONVALIDA"), kUserFilter, carla),
              (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_FALSE(set.DeleteFirst(kUserFilter, {QStringLiteral("nobody"), QStringLiteral("NULL")}));
    EXPECT_EQ(set.DeleteEach(kUserFilter, carla), 2);
    // An empty filter counts every row: the "NULL" row and bruno's.
    EXPECT_EQ(set.Count({}, {}), 2);
}

TEST_F(SchemaTest, InnerTransactionsJoinTheOuterOne)
{
    StopwordRows set;
    const QStringList columns{QStringLiteral("UTENTE"), QStringLiteral("PAROLANONVALIDA")};
    {
        Db::Transaction outer(db());
        set.Insert(columns, {QStringLiteral("anna"), QStringLiteral("a")});  // commits only its own part
        // outer left without Commit: everything rolls back
    }
    // No row survived the outer transaction that was left without a Commit.
    EXPECT_EQ(set.Count({}, {}), 0);
    {
        Db::Transaction outer(db());
        {
            // An inner transaction ended without Commit marks the outer one as failed, so the
            // outer Commit throws DbError.
            Db::Transaction inner(db());
        }  // an inner part failed
        EXPECT_THROW(outer.Commit(), DbError);
    }
    {
        Db::Transaction outer(db());
        set.Insert(columns, {QStringLiteral("anna"), QStringLiteral("a")});
        // With the outer Commit, the joined insert is kept.
        outer.Commit();
    }
    EXPECT_EQ(set.Count({}, {}), 1);
}
