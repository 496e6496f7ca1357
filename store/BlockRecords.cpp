#include "store/BlockRecords.h"

namespace {
const QString kNull = QStringLiteral("NULL");
const QString kPageBlocks = QStringLiteral("IDBlocco<>? AND Pagina=? AND TipoBlocco<>?");
}  // namespace

// ---- CBlockSet ----

CBlockSet::CBlockSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Blocco\""), QStringLiteral("IDBLOCCO"), db) {}

qint64 CBlockSet::AddBlock(qint64 pageId, const QString& levelTag, int typeCode, const Rect& rect)
{
    return Insert({QStringLiteral("PAGINA"), QStringLiteral("TIPOBLOCCO"), QStringLiteral("TIPOCONTENUTO"),
                   QStringLiteral("MARGSUP"), QStringLiteral("MARGINF"), QStringLiteral("MARGDX"), QStringLiteral("MARGSX")},
                  {pageId, levelTag, typeCode, ToStored(rect.top), ToStored(rect.bottom), ToStored(rect.right),
                   ToStored(rect.left)});
}

qint64 CBlockSet::FindBlockId(qint64 pageId, const QString& levelTag, const Rect& rect)
{
    return ReadFirst(QStringLiteral("IDBLOCCO"),
                     QStringLiteral("IDBlocco<>? AND Pagina=? AND TipoBlocco=?") +
                         QStringLiteral(" AND MargSup=? AND MargInf=? AND MargDx=? AND MargSx=?"),
                     {0, pageId, levelTag, ToStored(rect.top), ToStored(rect.bottom), ToStored(rect.right),
                      ToStored(rect.left)},
                     0)
        .toLongLong();
}

void CBlockSet::DeletePageBlocks(qint64 pageId) { DeleteEach(kPageBlocks, {0, pageId, kNull}); }

int CBlockSet::PageHasBlocks(qint64 pageId) { return Count(kPageBlocks, {0, pageId, kNull}) > 0 ? 1 : 0; }

// ---- CCompBlockSet ----

CCompBlockSet::CCompBlockSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Composizione Blocco\""), QStringLiteral("ROWKEY"), db)
{
}

void CCompBlockSet::AddComposition(qint64 componentId, qint64 compositeId)
{
    InsertWhenAbsent(QStringLiteral("BloccoComponente=? AND BloccoComposto=?"), {componentId, compositeId},
                     {QStringLiteral("BLOCCOCOMPONENTE"), QStringLiteral("BLOCCOCOMPOSTO")}, {componentId, compositeId});
}

// ---- CSubordinateBlockSet ----

CSubordinateBlockSet::CSubordinateBlockSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Blocco\", \"Composizione Blocco\""), QStringLiteral("\"Composizione Blocco\".ROWKEY"), db)
{
}

// ---- CTestoBlockSet ----

CTestoBlockSet::CTestoBlockSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Testo\""), QStringLiteral("IDTESTO"), db) {}

void CTestoBlockSet::AddText(qint64 blockId, const QString& text)
{
    Insert({QStringLiteral("BLOCCO"), QStringLiteral("TESTOBLOCCO")}, {blockId, text});
}

QString CTestoBlockSet::GetText(qint64 blockId)
{
    return ReadFirst(QStringLiteral("TESTOBLOCCO"), QStringLiteral("BLOCCO=?"), {blockId}).toString();
}

// ---- CAssociazioneLabelSet ----

CAssociazioneLabelSet::CAssociazioneLabelSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Associazione Label\""), QStringLiteral("ROWKEY"), db)
{
}

void CAssociazioneLabelSet::AddAssociation(qint64 labelId, qint64 blockId)
{
    InsertWhenAbsent(QStringLiteral("Label=? AND Blocco=?"), {labelId, blockId},
                     {QStringLiteral("LABEL"), QStringLiteral("BLOCCO")}, {labelId, blockId});
}

// ---- COpCorrectionSet ----

COpCorrectionSet::COpCorrectionSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"OperazioneCorrezione\""), QStringLiteral("ROWKEY"), db)
{
}

void COpCorrectionSet::LoadOperations(qint64 pageId, QStringList& list)
{
    QSqlQuery q = Read(QStringLiteral("OPERAZIONE"), QStringLiteral("PAGINA=?"), {pageId}, QStringLiteral("STEP"));
    while (q.next()) list.append(q.value(0).toString());
}

void COpCorrectionSet::SaveOperations(qint64 pageId, const QStringList& list)
{
    Db::Transaction transaction(Database());
    DeleteEach(QStringLiteral("PAGINA=?"), {pageId});
    for (qsizetype i = 0; i < list.size(); ++i)
        Insert({QStringLiteral("PAGINA"), QStringLiteral("OPERAZIONE"), QStringLiteral("STEP")},
               {pageId, list[i], static_cast<int>(i + 1)});
    transaction.Commit();
}

void COpCorrectionSet::DeleteOperations(qint64 pageId) { DeleteEach(QStringLiteral("PAGINA = ?"), {pageId}); }
