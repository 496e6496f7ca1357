/*
 * Tests for the stop word set and the process table, each run against the fresh database that
 * StoreTest gives. The stop word test checks the per-user duplicate rule, that deleting removes
 * every matching row, and that renaming a user moves the listed words. The process test checks the
 * order of the listed rows, dates kept to whole seconds, renaming, deleting by key, and the column
 * count. The last test shares one table object between three threads and expects each thread's row
 * to be stored.
 */
#include "store/ProcessTable.h"
#include "store/StopWordSet.h"
#include "tests/store/StoreTestSupport.h"

#include <thread>
#include <vector>

namespace {
const QString kAnna = QStringLiteral("anna");
using StopWordProcessTest = StoreTest;
}  // namespace

TEST_F(StopWordProcessTest, StopWordsAreKeptOncePerUser)
{
    CStopWordSet set;
    set.AddWord(kAnna, QStringLiteral("il"));
    // Adding the same word twice for the same user is expected to store it once, while "Il" counts
    // as a different word because the comparison keeps case.
    set.AddWord(kAnna, QStringLiteral("il"));
    set.AddWord(kAnna, QStringLiteral("Il"));
    set.AddWord(kAnna, QStringLiteral("NULL"));
    // The same word for another user is a separate row, so the table ends with four rows: il, Il
    // and NULL for anna, and il for bruno.
    set.AddWord(QStringLiteral("bruno"), QStringLiteral("il"));
    QStringList words;
    set.ListWords(kAnna, words);
    EXPECT_EQ(words, (QStringList{QStringLiteral("il"), QStringLiteral("Il")}));
    EXPECT_EQ(RowCount(QStringLiteral("\"Stopword\"")), 4);  // "NULL" is stored, just never listed

    // This duplicate row is inserted straight into the table, bypassing AddWord's check, so the
    // DeleteWord call below has to remove both "il" rows for the listing to show only "Il".
    Db::Exec(db(), QStringLiteral("INSERT INTO \"Stopword\" (UTENTE, PAROLANONVALIDA) VALUES (?, ?)"),
             {kAnna, QStringLiteral("il")});
    set.DeleteWord(kAnna, QStringLiteral("il"));
    words.clear();
    set.ListWords(kAnna, words);
    EXPECT_EQ(words, QStringList{QStringLiteral("Il")});

    // The new name comes first and the old name second.
    set.RenameUser(QStringLiteral("anne"), kAnna);
    words.clear();
    set.ListWords(QStringLiteral("anne"), words);
    EXPECT_EQ(words, QStringList{QStringLiteral("Il")});
    // The "NULL" row keeps the old user name after the rename; only the listed words are expected
    // to move to "anne".
    EXPECT_EQ(Db::Scalar(db(), QStringLiteral("SELECT UTENTE FROM \"Stopword\" WHERE PAROLANONVALIDA = ?"),
                         {QStringLiteral("NULL")})
                  .toString(),
              kAnna);
}

TEST_F(StopWordProcessTest, ProcessRowsAreListedByDateRenamedAndDeleted)
{
    CProcessTable table;
    // The 700 milliseconds here are not expected to survive: the listing below wants 10:00:05, so
    // the stored date is cut to whole seconds, not rounded up to 10:00:06.
    const QDateTime later(QDate(2026, 3, 2), QTime(10, 0, 5, 700));
    const QDateTime earlier(QDate(2026, 3, 1), QTime(23, 59, 59));
    table.AddRow(kAnna, later, QStringLiteral("TERMINATED"), QStringLiteral("Classification Problem"),
                 QStringLiteral("LEARNING"));
    table.AddRow(QStringLiteral("bruno"), earlier, QStringLiteral("INTERRUPTED"),
                 QStringLiteral("Understanding Problem"), QStringLiteral("LEARNING"));
    table.AddRow(kAnna, earlier, QStringLiteral("TERMINATED"), QStringLiteral("Classification Problem"),
                 QStringLiteral("RECOGNITION"));

    QList<CProcessTable::Row> rows = table.Rows();
    // With the default argument, the rows come oldest first. Both "earlier" rows come before the
    // "later" one, and within the equal date bruno's row is expected ahead of anna's RECOGNITION
    // row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].userName, QStringLiteral("bruno"));
    EXPECT_EQ(rows[1].processProblem, QStringLiteral("RECOGNITION"));
    EXPECT_EQ(rows[2].processDate, QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5)));
    EXPECT_EQ(rows[2].processType, QStringLiteral("Classification Problem"));

    // No row belongs to "nobody", so this call is expected to change nothing.
    table.RenameUser(QStringLiteral("anne"), QStringLiteral("nobody"));
    table.RenameUser(QStringLiteral("anne"), kAnna);
    // With false, the rows are expected in the order they were added: anna's "later" row, then
    // bruno's, then anna's second row, both of anna's now named "anne".
    rows = table.Rows(false);
    EXPECT_EQ(rows[0].userName, QStringLiteral("anne"));
    EXPECT_EQ(rows[1].userName, QStringLiteral("bruno"));
    EXPECT_EQ(rows[2].userName, QStringLiteral("anne"));

    EXPECT_TRUE(table.DeleteRow(rows[1].key));
    // The same key deleted a second time finds no row and gives false.
    EXPECT_FALSE(table.DeleteRow(rows[1].key));
    EXPECT_EQ(table.Rows().size(), 2);
    table.DeleteAll();
    EXPECT_TRUE(table.Rows().isEmpty());
    EXPECT_EQ(CProcessTable::ColumnNames().size(), 5);
}

TEST_F(StopWordProcessTest, WorkerThreadsWriteRowsOnConnectionsOfTheirOwn)
{
    CProcessTable table;  // one object, as the guard holds it, used from every thread
    std::vector<std::thread> workers;
    // Three threads each add one row with their own user name; after the joins, all three rows
    // must be in the table.
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&table, i] {
            table.AddRow(QStringLiteral("user%1").arg(i), QDateTime::currentDateTime(), QStringLiteral("TERMINATED"),
                         QStringLiteral("Understanding Problem"), QStringLiteral("LEARNING"));
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(table.Rows().size(), 3);
}
