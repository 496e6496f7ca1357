/*
 * Record sets over the block tables. Each one binds a RecordSet to a table and its key column, and
 * fills the query's ? placeholders in order from the values list. A page's blocks are "Blocco"
 * rows with its PAGINA. Texts, label associations and compositions hang on block ids, so the
 * page-wide loads select them through the page's block ids. DeletePageBlocks removes those
 * dependents and the blocks together in one transaction. Correction operations are stored per page
 * as ordered steps.
 */
#include "store/BlockRecords.h"

#include "layout/model/Block.h"
#include "store/ClassLabelRecords.h"

namespace {
const QString kNull = QStringLiteral("NULL");
// Binds three values: the excluded key 0, the page id, and the level tag NULL, given as text.
// Under SQL comparison rules, rows whose TipoBlocco is SQL NULL fail the <> test too.
const QString kPageBlocks = QStringLiteral("IDBlocco<>? AND Pagina=? AND TipoBlocco<>?");
// The keys of the page's blocks, for reads of the rows that hang on them; binds the page id.
const QString kPageBlockIds = QStringLiteral("(SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA=?)");
}  // namespace

// ---- CBlockSet ----

CBlockSet::CBlockSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Blocco\""), QStringLiteral("IDBLOCCO"), db)
{
}

// The rectangle goes through ToStored into top, bottom, right and left margin columns. The new
// row's key is returned.
qint64 CBlockSet::AddBlock(qint64 pageId, const QString& levelTag, int typeCode, const Rect& rect)
{
    return Insert({QStringLiteral("PAGINA"), QStringLiteral("TIPOBLOCCO"), QStringLiteral("TIPOCONTENUTO"),
                   QStringLiteral("MARGSUP"), QStringLiteral("MARGINF"), QStringLiteral("MARGDX"),
                   QStringLiteral("MARGSX")},
                  {pageId, levelTag, typeCode, ToStored(rect.top), ToStored(rect.bottom), ToStored(rect.right),
                   ToStored(rect.left)});
}

qint64 CBlockSet::FindBlockId(qint64 pageId, const QString& levelTag, const Rect& rect)
{
    // Matches all four margins exactly after ToStored; 0 comes back when no block matches.
    return ReadFirst(QStringLiteral("IDBLOCCO"),
                     QStringLiteral("IDBlocco<>? AND Pagina=? AND TipoBlocco=?") +
                         QStringLiteral(" AND MargSup=? AND MargInf=? AND MargDx=? AND MargSx=?"),
                     {0, pageId, levelTag, ToStored(rect.top), ToStored(rect.bottom), ToStored(rect.right),
                      ToStored(rect.left)},
                     0)
        .toLongLong();
}

void CBlockSet::LoadLevelBlocks(qint64 pageId, const QString& levelTag, COwnedBlockList& list, std::vector<qint64>* ids)
{
    // The columns are selected in the order SetRect takes them here: MARGSX, MARGSUP, MARGDX,
    // MARGINF.
    QSqlQuery q = Read(QStringLiteral("MARGSX, MARGSUP, MARGDX, MARGINF, TIPOCONTENUTO, IDBLOCCO"),
                       QStringLiteral("IDBlocco<>? AND Pagina=? AND TipoBlocco=?"), {0, pageId, levelTag});
    while (q.next()) {
        auto block = std::make_unique<CBlock>();
        block->SetRect(FromStored(q.value(0).toInt()), FromStored(q.value(1).toInt()), FromStored(q.value(2).toInt()),
                       FromStored(q.value(3).toInt()));
        block->SetType(q.value(4).toInt());
        list.push_back(std::move(block));
        // Each id is pushed with its block, so the list and ids grow in step.
        if (ids) ids->push_back(q.value(5).toLongLong());
    }
}

// Every level of the page's blocks, each with its key and level tag, unlike LoadLevelBlocks.
std::vector<CStoredBlock> CBlockSet::LoadPageBlocks(qint64 pageId)
{
    std::vector<CStoredBlock> rows;
    QSqlQuery q = Read(QStringLiteral("MARGSX, MARGSUP, MARGDX, MARGINF, TIPOCONTENUTO, IDBLOCCO, TIPOBLOCCO"),
                       QStringLiteral("IDBlocco<>? AND Pagina=?"), {0, pageId});
    while (q.next()) {
        auto block = std::make_unique<CBlock>();
        block->SetRect(FromStored(q.value(0).toInt()), FromStored(q.value(1).toInt()), FromStored(q.value(2).toInt()),
                       FromStored(q.value(3).toInt()));
        block->SetType(q.value(4).toInt());
        rows.push_back({q.value(5).toLongLong(), q.value(6).toString(), std::move(block)});
    }
    return rows;
}

void CBlockSet::DeletePageBlocks(qint64 pageId)
{
    // The texts, labels and compositions of the blocks go with them: no reader reaches them
    // once their blocks are gone.
    const QString blocks = QStringLiteral("SELECT IDBLOCCO FROM \"Blocco\" WHERE ") + kPageBlocks;
    // Each subquery binds its own copy of these three values, so the composition delete, with two
    // subqueries, binds values + values (six).
    const QVariantList values{0, pageId, kNull};
    Db::Transaction transaction(Database());
    Db::Exec(Database(),
             QStringLiteral("DELETE FROM \"Associazione Label\" WHERE BLOCCO IN (") + blocks + QLatin1Char(')'),
             values);
    Db::Exec(Database(), QStringLiteral("DELETE FROM \"Testo\" WHERE BLOCCO IN (") + blocks + QLatin1Char(')'), values);
    Db::Exec(Database(),
             QStringLiteral("DELETE FROM \"Composizione Blocco\" WHERE BLOCCOCOMPOSTO IN (") + blocks +
                 QStringLiteral(") OR BLOCCOCOMPONENTE IN (") + blocks + QLatin1Char(')'),
             values + values);
    // The blocks go last: the earlier deletes find their rows through subqueries on these same
    // blocks.
    DeleteEach(kPageBlocks, values);
    transaction.Commit();
}

// Returns 1 or 0, counting only the blocks kPageBlocks admits.
int CBlockSet::PageHasBlocks(qint64 pageId)
{
    return Count(kPageBlocks, {0, pageId, kNull}) > 0 ? 1 : 0;
}

// ---- CCompBlockSet ----

CCompBlockSet::CCompBlockSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Composizione Blocco\""), QStringLiteral("ROWKEY"), db)
{
}

void CCompBlockSet::AddComposition(qint64 componentId, qint64 compositeId)
{
    // The pair is added only when absent, so repeated calls add no duplicate composition.
    InsertWhenAbsent(QStringLiteral("BloccoComponente=? AND BloccoComposto=?"), {componentId, compositeId},
                     {QStringLiteral("BLOCCOCOMPONENTE"), QStringLiteral("BLOCCOCOMPOSTO")},
                     {componentId, compositeId});
}

CKeyPairs CCompBlockSet::LoadPageCompositions(qint64 pageId)
{
    CKeyPairs links;
    // Compositions whose composite block lies on the page, as (component, composite) pairs.
    QSqlQuery q = Read(QStringLiteral("BLOCCOCOMPONENTE, BLOCCOCOMPOSTO"),
                       QStringLiteral("BLOCCOCOMPOSTO IN ") + kPageBlockIds, {pageId});
    while (q.next()) links.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    return links;
}

// ---- CSubordinateBlockSet ----

CSubordinateBlockSet::CSubordinateBlockSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Blocco\", \"Composizione Blocco\""), QStringLiteral("\"Composizione Blocco\".ROWKEY"),
                db)
{
}

void CSubordinateBlockSet::LoadComponents(qint64 compositeId, COwnedBlockList& list, std::vector<qint64>* ids)
{
    const QString select =
        QStringLiteral("SELECT \"Composizione Blocco\".BLOCCOCOMPOSTO, \"Composizione Blocco\".BLOCCOCOMPONENTE, "
                       "\"Blocco\".MARGSUP, \"Blocco\".MARGINF, \"Blocco\".MARGDX, \"Blocco\".MARGSX") +
        QStringLiteral(" FROM \"Blocco\", \"Composizione Blocco\"");
    // Ordered by the composition rows' key, which fixes the order of the components.
    QSqlQuery q = JoinRead(
        select, QStringLiteral("\"Blocco\".IDBLOCCO = \"Composizione Blocco\".BLOCCOCOMPONENTE AND BloccoComposto=?"),
        {compositeId}, OrderKey());
    while (q.next()) {
        auto block = std::make_unique<CBlock>();
        // Only the margins are read; the component's content type is not selected and is not set.
        block->SetRect(CBlockSet::FromStored(q.value(5).toInt()), CBlockSet::FromStored(q.value(2).toInt()),
                       CBlockSet::FromStored(q.value(4).toInt()), CBlockSet::FromStored(q.value(3).toInt()));
        list.push_back(std::move(block));
        if (ids) ids->push_back(q.value(1).toLongLong());
    }
}

// ---- CTestoBlockSet ----

CTestoBlockSet::CTestoBlockSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Testo\""), QStringLiteral("IDTESTO"), db)
{
}

void CTestoBlockSet::AddText(qint64 blockId, const QString& text)
{
    Insert({QStringLiteral("BLOCCO"), QStringLiteral("TESTOBLOCCO")}, {blockId, text});
}

QString CTestoBlockSet::GetText(qint64 blockId)
{
    return ReadFirst(QStringLiteral("TESTOBLOCCO"), QStringLiteral("BLOCCO=?"), {blockId}).toString();
}

CKeyTexts CTestoBlockSet::LoadPageTexts(qint64 pageId)
{
    CKeyTexts texts;
    QSqlQuery q = Read(QStringLiteral("BLOCCO, TESTOBLOCCO"), QStringLiteral("BLOCCO IN ") + kPageBlockIds, {pageId});
    while (q.next()) texts.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    return texts;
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

void CAssociazioneLabelSet::LoadBlockLabels(qint64 blockId, CBlock& block)
{
    // Label keys come back as text and are converted; a key with no label name is skipped.
    const QStringList labelIds =
        ReadTexts(QStringLiteral("LABEL"), QStringLiteral("Label<>? AND Blocco=?"), {0, blockId});
    CLabelSet labels(Database());
    for (const QString& id : labelIds) {
        if (const std::optional<ClassLabelName> name = labels.GetLabelName(id.toLongLong()))
            block.AddLabel(name->Stored());
    }
}

CKeyTexts CAssociazioneLabelSet::LoadPageLabels(qint64 pageId)
{
    CKeyTexts labels;
    // Ordered by association row; labels with an empty name are left out.
    QSqlQuery q = JoinRead(
        QStringLiteral("SELECT \"Associazione Label\".BLOCCO, \"ComponenteLogica\".NOMELABEL FROM \"Associazione Label\", "
                       "\"ComponenteLogica\""),
        QStringLiteral("\"ComponenteLogica\".IDLABEL = \"Associazione Label\".LABEL AND \"Associazione Label\".LABEL<>? "
                       "AND \"Associazione Label\".BLOCCO IN ") +
            kPageBlockIds,
        {0, pageId}, QStringLiteral("\"Associazione Label\".ROWKEY"));
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (!name.isEmpty()) labels.emplace_back(q.value(0).toLongLong(), name);
    }
    return labels;
}

// ---- COpCorrectionSet ----

COpCorrectionSet::COpCorrectionSet(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"OperazioneCorrezione\""), QStringLiteral("ROWKEY"), db)
{
}

void COpCorrectionSet::LoadOperations(qint64 pageId, QStringList& list)
{
    // Ordered by STEP, the order SaveOperations numbered them in.
    QSqlQuery q = Read(QStringLiteral("OPERAZIONE"), QStringLiteral("PAGINA=?"), {pageId}, QStringLiteral("STEP"));
    while (q.next()) list.append(q.value(0).toString());
}

void COpCorrectionSet::SaveOperations(qint64 pageId, const QStringList& list)
{
    // Replaces the page's whole list in one transaction, with steps numbered from 1.
    Db::Transaction transaction(Database());
    DeleteEach(QStringLiteral("PAGINA=?"), {pageId});
    for (qsizetype i = 0; i < list.size(); ++i)
        Insert({QStringLiteral("PAGINA"), QStringLiteral("OPERAZIONE"), QStringLiteral("STEP")},
               {pageId, list[i], static_cast<int>(i + 1)});
    transaction.Commit();
}

void COpCorrectionSet::DeleteOperations(qint64 pageId)
{
    // Deletes the page's operations without a transaction of its own.
    DeleteEach(QStringLiteral("PAGINA = ?"), {pageId});
}
