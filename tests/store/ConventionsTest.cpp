// Record-set conventions that must hold alike on every backend (VELTRA_TEST_DB).
#include "store/RecordSet.h"
#include "tests/store/StoreTestSupport.h"

namespace {

class DocumentRows : public RecordSet {
public:
    DocumentRows() : RecordSet(QStringLiteral("\"Documento\""), QStringLiteral("ROWKEY"), {}) {}
    using RecordSet::DeleteFirst;
    using RecordSet::Insert;
    using RecordSet::Read;
    using RecordSet::UpdateFirst;
};

const QString kDocumentFilter = QStringLiteral("UTENTE = ? AND DOCUMENTO = ?");

}  // namespace

using ConventionsTest = StoreTest;

// Identical rows can only be told apart by table order; an update must not move a row out of
// its place (PostgreSQL stores an updated row anew at the end of the table).
TEST_F(ConventionsTest, FirstRowOfIdenticalDuplicatesIsTheOldestAndStaysSo)
{
    DocumentRows set;
    const QStringList columns{"UTENTE", "DOCUMENTO", "NUMERODIPAGINE"};
    const qint64 first = set.Insert(columns, {"anna", "fattura", 1});
    const qint64 second = set.Insert(columns, {"anna", "fattura", 1});
    ASSERT_LT(first, second);
    const QVariantList doc{"anna", "fattura"};

    ASSERT_TRUE(set.UpdateFirst("NUMERODIPAGINE = ?", {7}, kDocumentFilter, doc));
    ASSERT_TRUE(set.UpdateFirst("NUMERODIPAGINE = ?", {8}, kDocumentFilter, doc));  // same row again
    QSqlQuery rows = set.Read("ROWKEY, NUMERODIPAGINE", kDocumentFilter, doc);
    QList<QPair<qint64, int>> seen;
    while (rows.next()) seen.append({rows.value(0).toLongLong(), rows.value(1).toInt()});
    EXPECT_EQ(seen, (QList<QPair<qint64, int>>{{first, 8}, {second, 1}}));

    ASSERT_TRUE(set.DeleteFirst(kDocumentFilter, doc));
    rows = set.Read("ROWKEY", kDocumentFilter, doc);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toLongLong(), second);
    EXPECT_FALSE(rows.next());
}
