/*
 * Maps the document, page, page-image and classification tables onto RecordSet calls, each class
 * bound to one quoted table and its key column. Filters are parameterized WHERE texts with bound
 * value lists. Many of them add "<> ?" terms against the text "NULL" or 0, which leave out rows
 * holding those values, and also rows whose column is SQL NULL, since "<>" never matches NULL. The
 * page methods combine with each other and with CBlockSet and the schema helpers, for example to
 * look up a page id before asking about its blocks.
 */
#include "store/DocumentRecords.h"

#include "store/BlockRecords.h"
#include "store/Schema.h"

#include <QFileInfo>
#include <vector>

namespace {
// Bound as a text value, so the filters compare against the four-letter string, not SQL NULL.
const QString kNull = QStringLiteral("NULL");
const QString kDocument = QStringLiteral("Utente=? AND Documento=?");
// The row of a page, by its id, with the other parameters bound to values no row holds.
const QString kPageRow =
    QStringLiteral("IDPagina=? AND Utente<>? AND Documento<>? AND NumeroPagina<>? AND URLImgTIFF<>?");
// Values line up with kPageRow's five placeholders, in order: the id, then the text "NULL" for
// user and document, 0 for the page number, and "NULL" for the image path.
QVariantList PageRowValues(qint64 pageId)
{
    return {pageId, kNull, kNull, 0, kNull};
}
}  // namespace

// ---- CDocumentoSet ----

CDocumentoSet::CDocumentoSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Documento\""), QStringLiteral("ROWKEY"), db)
{
}

// Rows whose document name is the text "NULL" or SQL NULL fail the "<>" test and are left out.
void CDocumentoSet::ListDocuments(const QString& login, QStringList& list)
{
    list.append(
        ReadTexts(QStringLiteral("DOCUMENTO"), QStringLiteral("Utente = ? AND Documento <> ?"), {login, kNull}));
}

void CDocumentoSet::AddDocument(const QString& login, const QString& document, int pageCount)
{
    Insert({QStringLiteral("UTENTE"), QStringLiteral("DOCUMENTO"), QStringLiteral("NUMERODIPAGINE")},
           {login, document, pageCount});
}

void CDocumentoSet::SetPageCount(const QString& login, const QString& document, int pageCount)
{
    UpdateFirst(QStringLiteral("NUMERODIPAGINE = ?"), {pageCount}, kDocument, {login, document});
}

void CDocumentoSet::DeleteDocument(const QString& login, const QString& document)
{
    // DeleteFirst removes only the first matching row, so a duplicated document row would survive
    // one call.
    DeleteFirst(QStringLiteral("Utente=?  AND Documento=?"), {login, document});
}

// UpdateEach changes every matching row, not just the first, so all of the user's documents move
// to the new login.
void CDocumentoSet::RenameUser(const QString& newLogin, const QString& oldLogin)
{
    UpdateEach(QStringLiteral("UTENTE = ?"), {newLogin}, QStringLiteral("Utente=? AND Documento<>?"),
               {oldLogin, kNull});
}

void CDocumentoSet::SetClassified(const QString& login, const QString& document)
{
    UpdateFirst(QStringLiteral("TIPODOCUMENTO = ?"), {QStringLiteral("CLASSIFIED")}, kDocument, {login, document});
}

void CDocumentoSet::SetNotClassified(const QString& login, const QString& document)
{
    UpdateFirst(QStringLiteral("TIPODOCUMENTO = ?"), {QStringLiteral("NOT CLASSIFIED")}, kDocument, {login, document});
}

bool CDocumentoSet::IsClassified(const QString& login, const QString& document)
{
    // Only the exact text "CLASSIFIED" counts, so "NOT CLASSIFIED", an empty value and a missing
    // row all give false.
    return ReadFirst(QStringLiteral("TIPODOCUMENTO"), kDocument, {login, document}).toString() ==
           QLatin1String("CLASSIFIED");
}

int CDocumentoSet::GetPageCount(const QString& login, const QString& document)
{
    // The trailing 0 is ReadFirst's answer when no row matches, which is where the header's "0
    // when not stored" comes from.
    return ReadFirst(QStringLiteral("NUMERODIPAGINE"), kDocument, {login, document}, 0).toInt();
}

// ---- CPaginaSet ----

CPaginaSet::CPaginaSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Pagina\""), QStringLiteral("IDPAGINA"), db)
{
}

void CPaginaSet::ListPageImages(const QString& login, const QString& document, QStringList& list)
{
    QStringList urls;
    std::vector<int> numbers;
    // The filter also drops rows with page number 0 or the image text "NULL", which
    // ListStoredPages keeps.
    QSqlQuery q = Read(QStringLiteral("URLIMGTIFF, NUMEROPAGINA"),
                       QStringLiteral("IDPAGINA<>? AND UTENTE=? AND DOCUMENTO=? AND NUMEROPAGINA<>? AND URLIMGTIFF<>?"),
                       {0, login, document, 0, kNull});
    while (q.next()) {
        urls.append(q.value(0).toString());
        numbers.push_back(q.value(1).toInt());
    }
    // Selection sort with swaps: equal numbers keep the order these swaps leave them in.
    const size_t n = numbers.size();
    // The sort is not stable. With numbers [2,2,1] and urls [a,b,c], the first pass swaps
    // positions 0 and 2, giving [1,2,2] and [c,b,a], so the two pages numbered 2 come out as b
    // before a.
    for (size_t i = 0; i < n; ++i) {
        size_t smallest = i;
        for (size_t k = i + 1; k < n; ++k)
            if (numbers[k] < numbers[smallest]) smallest = k;
        if (smallest != i) {
            std::swap(numbers[i], numbers[smallest]);
            // Each swap on numbers is mirrored on urls, which keeps the two lists pairwise
            // aligned.
            urls.swapItemsAt(static_cast<qsizetype>(i), static_cast<qsizetype>(smallest));
        }
    }
    list.append(urls);
}

qint64 CPaginaSet::AddPage(const QString& login, const QString& document, const QString& url, int pageNumber)
{
    return Insert({QStringLiteral("UTENTE"), QStringLiteral("DOCUMENTO"), QStringLiteral("NUMEROPAGINA"),
                   QStringLiteral("URLIMGTIFF")},
                  {login, document, pageNumber, url});
}

// The filter uses kPageRow's shape, so only the row with this id is deleted, and only if its other
// columns don't hold the excluded values.
bool CPaginaSet::DeletePage(qint64 pageId, Problems* problems)
{
    try {
        DeleteFirst(QStringLiteral("IDPAGINA=? AND UTENTE<>? AND DOCUMENTO<>? AND NUMEROPAGINA<>? AND URLIMGTIFF<>?"),
                    PageRowValues(pageId));
        return true;
    } catch (const DbError& error) {
        // Errors other than DbError are not caught here and pass to the caller.
        if (problems) problems->push_back(Problem{error.text() + QStringLiteral("Errore maledetto"), PromptIcon::Stop});
        return false;
    }
}

void CPaginaSet::RenameUser(const QString& newLogin, const QString& oldLogin)
{
    // Every page row of the old login is moved, across all of that user's documents.
    UpdateEach(QStringLiteral("UTENTE = ?"), {newLogin},
               QStringLiteral("IDPagina<>? AND Utente=? AND Documento<>? AND NumeroPagina<>? AND URLImgTIFF<>?"),
               {0, oldLogin, kNull, 0, kNull});
}

void CPaginaSet::SetPageNumber(qint64 pageId, int pageNumber)
{
    UpdateFirst(QStringLiteral("NUMEROPAGINA = ?"), {pageNumber}, kPageRow, PageRowValues(pageId));
}

qint64 CPaginaSet::GetPageId(const QString& login, const QString& document, int pageNumber)
{
    return ReadFirst(QStringLiteral("IDPAGINA"),
                     QStringLiteral("IDPagina<>? AND Utente=?  AND  Documento=?  AND  NumeroPagina=?"),
                     {0, login, document, pageNumber}, 0)
        .toLongLong();
}

int CPaginaSet::PageHasLayout(const QString& login, const QString& document, int pageNumber)
{
    const qint64 pageId = GetPageId(login, document, pageNumber);
    // A page that is not stored gives id 0, which is then passed on to PageHasBlocks unchanged.
    return CBlockSet(Database()).PageHasBlocks(pageId);
}

bool CPaginaSet::IsImageShared(const QString& url)
{
    const int pages =
        Count(QStringLiteral("IDPagina<>? AND Utente<>? AND Documento<>? AND NumeroPagina<>? AND URLImgTIFF=?"),
              {0, kNull, kNull, 0, url});
    // The count leaves out rows whose user or document is the text "NULL" or whose number is 0.
    // Exactly one counted page gives false; zero or two and more give true.
    return pages != 1;
}

QString CPaginaSet::GetPageImage(qint64 pageId)
{
    return ReadFirst(QStringLiteral("URLIMGTIFF"), QStringLiteral("IDPagina=?"), {pageId}).toString();
}

void CPaginaSet::SetLevelCount(qint64 pageId, const QString& levelTag, int count)
{
    // The tag only chooses among these fixed column names, so caller text never reaches the SQL.
    // For example, "SL" updates "NUMSETOFLINE = ?" and "X" updates nothing.
    static const QList<std::pair<QString, QString>> columns{{QStringLiteral("BB"), QStringLiteral("NUMBB")},
                                                            {QStringLiteral("L"), QStringLiteral("NUMLINE")},
                                                            {QStringLiteral("SL"), QStringLiteral("NUMSETOFLINE")},
                                                            {QStringLiteral("F1"), QStringLiteral("NUMFRAME1")},
                                                            {QStringLiteral("F2"), QStringLiteral("NUMFRAME2")}};
    for (const auto& [tag, column] : columns)
        if (tag == levelTag) UpdateFirst(column + QStringLiteral(" = ?"), {count}, kPageRow, PageRowValues(pageId));
}

void CPaginaSet::ResetLevelCounts(qint64 pageId)
{
    UpdateFirst(QStringLiteral("NUMBB = ?, NUMLINE = ?, NUMSETOFLINE = ?, NUMFRAME1 = ?, NUMFRAME2 = ?"),
                {0, 0, 0, 0, 0}, kPageRow, PageRowValues(pageId));
}

int CPaginaSet::GetRegionCuts(qint64 pageId)
{
    // An older database without the column answers 0 and is left unupgraded; only SetRegionCuts
    // changes the schema.
    if (!HasRegionCutsColumn(Database())) return 0;
    return ReadFirst(QStringLiteral("REGIONCUTS"), QStringLiteral("IDPagina=?"), {pageId}, 0).toInt();
}

void CPaginaSet::SetRegionCuts(qint64 pageId, int cuts)
{
    // The column must exist before the UPDATE can name it.
    UpgradeSchema(Database());
    UpdateFirst(QStringLiteral("REGIONCUTS = ?"), {cuts}, kPageRow, PageRowValues(pageId));
}

void CPaginaSet::LockForLayoutWrite(qint64 pageId)
{
    // SQLite's write transaction holds the whole file from its start; a server locks rows.
    if (Db::DialectOf(Database()) != Db::Dialect::PostgreSQL) return;
    // FOR UPDATE holds the row until the caller's transaction ends, so it only has an effect
    // inside one, as the header requires.
    Db::LockRows(Database(), QStringLiteral("SELECT IDPAGINA FROM \"Pagina\" WHERE IDPAGINA = ? FOR UPDATE"),
                 {pageId});
}

void CPaginaSet::SetPageImage(qint64 pageId, const QString& url)
{
    UpdateFirst(QStringLiteral("URLIMGTIFF = ?"), {url}, kPageRow, PageRowValues(pageId));
}

// ---- CImmaginePaginaSet (AddImage lives beside the page image code) ----

CImmaginePaginaSet::CImmaginePaginaSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"ImmaginePagina\""), QStringLiteral("ROWKEY"), db)
{
}

void CImmaginePaginaSet::DeleteImageIfUnused(const QString& url)
{
    // The bool answer is compared with 0, so the row is deleted only when IsImageShared is false,
    // that is, when exactly one counted page uses url.
    if (CPaginaSet(Database()).IsImageShared(url) != 0) return;
    DeleteFirst(QStringLiteral("URLImgTIFF=?"), {url});
}

bool CImmaginePaginaSet::GetImageInfo(const QString& url, int16_t& width, int16_t& height, int& resolution,
                                      QString& format)
{
    QSqlQuery q =
        Read(QStringLiteral("LARGHIMG, LUNGHIMG, RISOLUZIONEIMG, FORMATOIMG"), QStringLiteral("URLImgTIFF=?"), {url});
    // When there is no row, the method returns before touching any out-argument.
    if (!q.next()) return false;
    width = static_cast<int16_t>(q.value(0).toInt());
    height = static_cast<int16_t>(q.value(1).toInt());
    resolution = q.value(2).toInt();
    format = q.value(3).toString();
    return true;
}

void CImmaginePaginaSet::RenameImage(const QString& newUrl, const QString& oldUrl)
{
    UpdateFirst(QStringLiteral("URLIMGTIFF = ?"), {newUrl}, QStringLiteral("URLImgTIFF=?"), {oldUrl});
}

void CImmaginePaginaSet::SetImageSize(const QString& url, int16_t width, int16_t height)
{
    UpdateFirst(QStringLiteral("LARGHIMG = ?, LUNGHIMG = ?"), {width, height}, QStringLiteral("URLImgTIFF = ?"), {url});
}

QString CImmaginePaginaSet::FormatOf(const QString& sourcePath)
{
    // fileName() drops the folder part first, so a dot in a folder name is ignored. For example,
    // "/scans/p1.tif" gives "tif", "a.tar.gz" gives "gz", and "/a.b/scan" gives "".
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// ---- CClassificazioneSet ----

CClassificazioneSet::CClassificazioneSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Classificazione\""), QStringLiteral("ROWKEY"), db)
{
}

void CClassificazioneSet::SetDocumentClass(const QString& login, const QString& document,
                                           const ClassLabelName& documentClass)
{
    // The read and the write that follows it run in one transaction, committed at the end.
    Db::Transaction transaction(Database());
    QSqlQuery q = Read(QStringLiteral("CLASSE"), kDocument, {login, document});
    if (!q.next()) {
        // finish() ends the read before the insert on the same connection; the else branch takes
        // the value first and then does the same.
        q.finish();
        Insert({QStringLiteral("UTENTE"), QStringLiteral("DOCUMENTO"), QStringLiteral("CLASSE")},
               {login, document, documentClass.Stored()});
    } else {
        const QString stored = q.value(0).toString();
        q.finish();
        // An unchanged class causes no write. When rows already exist, only the first one is
        // updated.
        if (stored != documentClass.Stored())
            UpdateFirst(QStringLiteral("CLASSE = ?"), {documentClass.Stored()}, kDocument, {login, document});
    }
    transaction.Commit();
}

std::optional<ClassLabelName> CClassificazioneSet::GetDocumentClass(const QString& login, const QString& document)
{
    return ClassLabelName::FromStoreIfAny(ReadFirst(QStringLiteral("CLASSE"), kDocument, {login, document}).toString());
}

void CClassificazioneSet::DeleteDocumentClass(const QString& login, const QString& document)
{
    DeleteFirst(kDocument, {login, document});
}
