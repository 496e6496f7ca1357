/*
 * Maps the stop-word calls onto RecordSet helpers over Stopword, keyed by ROWKEY, with login and
 * word bound to markers.
 */
#include "store/StopWordSet.h"

namespace {
const QString kNull = QStringLiteral("NULL");
// Rows whose word is the text "NULL" are left out of listing. RenameUser also skips them, so they
// keep the old login.
const QString kUserWords = QStringLiteral("Utente = ? AND ParolanonValida <> ?");
const QString kUserWord = QStringLiteral("Utente=? AND ParolanonValida=?");
}  // namespace

CStopWordSet::CStopWordSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Stopword\""), QStringLiteral("ROWKEY"), db)
{
}

void CStopWordSet::ListWords(const QString& login, QStringList& list)
{
    list.append(ReadTexts(QStringLiteral("PAROLANONVALIDA"), kUserWords, {login, kNull}));
}

void CStopWordSet::AddWord(const QString& login, const QString& word)
{
    InsertWhenAbsent(kUserWord, {login, word}, {QStringLiteral("UTENTE"), QStringLiteral("PAROLANONVALIDA")},
                     {login, word});
}

void CStopWordSet::DeleteWord(const QString& login, const QString& word)
{
    DeleteEach(kUserWord, {login, word});
}

void CStopWordSet::RenameUser(const QString& newLogin, const QString& oldLogin)
{
    // The new login is bound first because the SET marker precedes the two WHERE markers.
    UpdateEach(QStringLiteral("UTENTE = ?"), {newLogin}, kUserWords, {oldLogin, kNull});
}
