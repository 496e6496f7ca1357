/*
 * Checks that a login change is spread over separate per-table renames. CUtenteSet::UpdateUser and
 * each set's RenameUser must change only their own table. The test seeds one row per table under
 * the old login, plus one process row for another user. It then runs the renames and counts rows
 * under the new and the old login in each table's user column.
 */
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/ProcessTable.h"
#include "store/StopWordSet.h"
#include "store/UtenteSet.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

namespace {
using UserRenameTest = StoreTest;
}

// A change of login goes through each table's own rename; [Classe] and [Classificazione]
// keep the old login.
TEST_F(UserRenameTest, EachRenameTouchesItsOwnTableOnly)
{
    const QString oldLogin = QStringLiteral("anna");
    const QString newLogin = QStringLiteral("anne");
    // Each set object is built on the test's db() and used for a single call.
    CUtenteSet(db()).AddUser(oldLogin, QStringLiteral("pw"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    CDocumentoSet(db()).AddDocument(oldLogin, QStringLiteral("letter"), 1);
    CPaginaSet(db()).AddPage(oldLogin, QStringLiteral("letter"), QStringLiteral("/u/p1.tif"), 1);
    CClassificazioneSet(db()).SetDocumentClass(oldLogin, QStringLiteral("letter"),
                                               StoredName(QStringLiteral("invoice")));
    CClassesSet(db()).AddClass(oldLogin, StoredName(QStringLiteral("invoice")));
    CGerarchiaClassiSet(db()).AddClass(oldLogin, StoredName(QStringLiteral("invoice")),
                                       StoredName(QStringLiteral("ROOT")));
    CLabelSet(db()).AddLabel(oldLogin, StoredName(QStringLiteral("invoice")), StoredName(QStringLiteral("ROOT")));
    CStopWordSet(db()).AddWord(oldLogin, QStringLiteral("il"));
    CProcessTable(db()).AddRow(oldLogin, QDateTime::currentDateTime(), QStringLiteral("TERMINATED"),
                               QStringLiteral("Classification Problem"), QStringLiteral("LEARNING"));
    // bruno's process row must survive the renames unchanged; it is counted after the loop.
    CProcessTable(db()).AddRow(QStringLiteral("bruno"), QDateTime::currentDateTime(), QStringLiteral("TERMINATED"),
                               QStringLiteral("Classification Problem"), QStringLiteral("LEARNING"));

    // CStopWordSet, CProcessTable, CDocumentoSet and CPaginaSet are passed the new login first,
    // the other two the old login first; the counts below expect every renamed table to end under
    // the new login.
    CUtenteSet(db()).UpdateUser(oldLogin, newLogin, QStringLiteral("pw"), QStringLiteral("U"));
    CGerarchiaClassiSet(db()).RenameUser(oldLogin, newLogin);
    CLabelSet(db()).RenameUser(oldLogin, newLogin);
    CStopWordSet(db()).RenameUser(newLogin, oldLogin);
    CProcessTable(db()).RenameUser(newLogin, oldLogin);
    CDocumentoSet(db()).RenameUser(newLogin, oldLogin);
    CPaginaSet(db()).RenameUser(newLogin, oldLogin);

    struct Table {
        const char* name;
        const char* column;
        bool renamed;
    };
    // Each entry names the column holding the login and whether it should now hold newLogin; with
    // one seeded row per table, each count is 1 or 0.
    for (const Table& t :
         {Table{"Utente", "LOGIN", true}, Table{"Documento", "UTENTE", true}, Table{"Pagina", "UTENTE", true},
          Table{"Classificazione", "UTENTE", false}, Table{"Classe", "UTENTE", false},
          Table{"Gerarchia di Classe", "UTENTESOTTOCLASSE", true}, Table{"ComponenteLogica", "UTENTE", true},
          Table{"Stopword", "UTENTE", true}, Table{"Processes", "USERNAME", true}}) {
        // Table names are quoted because one contains spaces, while the login is bound as a
        // parameter.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 = ?")
                                .arg(QLatin1String(t.name), QLatin1String(t.column));
        EXPECT_EQ(Db::Scalar(db(), sql, {newLogin}).toInt(), t.renamed ? 1 : 0) << t.name;
        EXPECT_EQ(Db::Scalar(db(), sql, {oldLogin}).toInt(), t.renamed ? 0 : 1) << t.name;
    }
    EXPECT_EQ(Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM \"Processes\" WHERE USERNAME = ?"),
                         {QStringLiteral("bruno")})
                  .toInt(),
              1);
}
