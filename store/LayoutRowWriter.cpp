#include "store/LayoutRowWriter.h"

#include "layout/model/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Progress.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <algorithm>

// ---- CRowBatch ----

CRowBatch::CRowBatch(const QSqlDatabase& db, QString table, QStringList columns, int rowsPerStatement, bool overriding)
    : m_db(db),
      m_table(std::move(table)),
      m_columns(std::move(columns)),
      m_rowsPerStatement(rowsPerStatement),
      m_overriding(overriding)
{
}

QString CRowBatch::Sql(int rows) const
{
    QStringList markers;
    for (qsizetype i = 0; i < m_columns.size(); ++i) markers.append(QStringLiteral("?"));
    const QString row = QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values.append(row);
    return QStringLiteral("INSERT INTO %1 (%2)%3 VALUES %4")
        .arg(m_table, m_columns.join(QStringLiteral(", ")),
             m_overriding ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString(), values.join(QStringLiteral(", ")));
}

void CRowBatch::Add(const QVariantList& row)
{
    m_pending += row;
    if (m_pending.size() < qsizetype(m_rowsPerStatement) * m_columns.size()) return;
    if (!m_full) m_full = std::make_unique<Db::Statement>(m_db, Sql(m_rowsPerStatement));
    m_full->Run(m_pending);
    m_pending.clear();
}

void CRowBatch::Flush()
{
    if (m_pending.isEmpty()) return;
    Db::Statement(m_db, Sql(static_cast<int>(m_pending.size() / m_columns.size()))).Run(m_pending);
    m_pending.clear();
}

// ---- CLayoutRowWriter ----

CLayoutRowWriter::CLayoutRowWriter(const QSqlDatabase& db, qint64 pageId)
    : m_db(db),
      m_pageId(pageId),
      m_server(Db::DialectOf(db) == Db::Dialect::PostgreSQL),
      m_texts(db, QStringLiteral("\"Testo\""), {QStringLiteral("BLOCCO"), QStringLiteral("TESTOBLOCCO")}),
      m_associations(db, QStringLiteral("\"Associazione Label\""), {QStringLiteral("LABEL"), QStringLiteral("BLOCCO")}),
      m_compositions(db, QStringLiteral("\"Composizione Blocco\""),
                     {QStringLiteral("BLOCCOCOMPONENTE"), QStringLiteral("BLOCCOCOMPOSTO")})
{
}

qint64 CLayoutRowWriter::LabelId(const CLayout& layout, const QString& label)
{
    const auto found = m_labelIds.constFind(label);
    if (found != m_labelIds.constEnd()) return *found;
    qint64 id = CLabelSet(m_db).GetLabelId(layout.GetUserName(), ClassLabelName::FromStore(layout.GetDocumentClass()),
                                           ClassLabelName::FromStore(label));
    if (id != -1) {
        m_labelIds.insert(label, id);
        return id;
    }
    if (!m_classLooked) {
        // A layout may spell its class or labels in another case than the store (an imported
        // one, or one saved before the class was renamed): the same name is the same class.
        m_classLooked = true;
        m_storedClass = ClassLabelName::FromStore(layout.GetDocumentClass())
                            .FoundIn(CGerarchiaClassiSet(m_db).ListClasses(layout.GetUserName()));
        if (m_storedClass) m_storedLabels = CLabelSet(m_db).GetLabelNames(layout.GetUserName(), *m_storedClass);
    }
    if (m_storedClass)
        if (const auto storedLabel = ClassLabelName::FromStore(label).FoundIn(m_storedLabels))
            id = CLabelSet(m_db).GetLabelId(layout.GetUserName(), *m_storedClass, *storedLabel);
    m_labelIds.insert(label, id);
    return id;
}

std::vector<std::vector<qint64>> CLayoutRowWriter::WriteBlocks(const CLayout& layout)
{
    const QStringList columns{QStringLiteral("PAGINA"),  QStringLiteral("TIPOBLOCCO"), QStringLiteral("TIPOCONTENUTO"),
                              QStringLiteral("MARGSUP"), QStringLiteral("MARGINF"),    QStringLiteral("MARGDX"),
                              QStringLiteral("MARGSX")};
    const auto values = [&](int level, const CBlock& block) -> QVariantList {
        const Rect r = block.GetRect();
        return {m_pageId,
                LevelCode(level),
                block.GetType(),
                CBlockSet::ToStored(r.top),
                CBlockSet::ToStored(r.bottom),
                CBlockSet::ToStored(r.right),
                CBlockSet::ToStored(r.left)};
    };
    std::vector<std::vector<qint64>> ids(kLevelCount);
    int blockCount = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        ids[level].assign(static_cast<std::size_t>(std::max(layout.GetBlockCount(level), 0)), 0);
        for (int j = 0; j < layout.GetBlockCount(level); ++j)
            if (layout.GetBlock(level, j)) ++blockCount;
    }
    if (!m_server) {
        Db::Statement insert(m_db, QStringLiteral("INSERT INTO \"Blocco\" (") + columns.join(QStringLiteral(", ")) +
                                       QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int level = 0; level < kLevelCount; ++level)
            for (int j = 0; j < layout.GetBlockCount(level); ++j)
                if (const CBlock* block = layout.GetBlock(level, j))
                    ids[level][static_cast<std::size_t>(j)] = insert.Insert(values(level, *block));
        return ids;
    }
    // Keys taken from the sequence are the table's own and are never handed out twice; in
    // ascending order they keep the blocks' order, which is the order a load reads them in.
    std::vector<qint64> keys;
    keys.reserve(static_cast<std::size_t>(blockCount));
    QSqlQuery q = Db::Exec(m_db,
                           QStringLiteral("SELECT nextval(pg_get_serial_sequence('\"Blocco\"', 'idblocco')) "
                                          "FROM generate_series(1, CAST(? AS INTEGER))"),
                           {blockCount});
    while (q.next()) keys.push_back(q.value(0).toLongLong());
    if (keys.size() != static_cast<std::size_t>(blockCount))
        throw DbError(QStringLiteral("The database gave the new rows no keys."));
    std::sort(keys.begin(), keys.end());
    CRowBatch blocks(m_db, QStringLiteral("\"Blocco\""), QStringList{QStringLiteral("IDBLOCCO")} + columns, 500, true);
    auto key = keys.begin();
    for (int level = 0; level < kLevelCount; ++level)
        for (int j = 0; j < layout.GetBlockCount(level); ++j)
            if (const CBlock* block = layout.GetBlock(level, j)) {
                ids[level][static_cast<std::size_t>(j)] = *key;
                blocks.Add(QVariantList{*key++} + values(level, *block));
            }
    blocks.Flush();
    return ids;
}

void CLayoutRowWriter::WriteLevels(const CLayout& layout, Problems& problems)
{
    CPaginaSet pages(m_db);
    for (int level = 0; level < kLevelCount; ++level)
        pages.SetLevelCount(m_pageId, LevelCode(level), layout.GetBlockCount(level));
    const std::vector<std::vector<qint64>> ids = WriteBlocks(layout);
    for (int level = 0; level < kLevelCount; ++level) {
        const std::vector<qint64>* lowerIds = level > 0 ? &ids[level - 1] : nullptr;
        for (int j = 0; j < layout.GetBlockCount(level); ++j) {
            const CBlock* block = layout.GetBlock(level, j);
            if (!block) continue;
            const qint64 id = ids[level][static_cast<std::size_t>(j)];
            QSet<qint64> labelled;  // each pair once
            for (const QString& label : block->GetLabelList()) {
                const qint64 labelId = LabelId(layout, label);
                if (labelId != -1 && !labelled.contains(labelId)) {
                    labelled.insert(labelId);
                    m_associations.Add({labelId, id});
                }
            }
            if (lowerIds) {
                for (int s : block->GetSubBlocks()) {
                    const bool known = s >= 0 && static_cast<std::size_t>(s) < lowerIds->size() &&
                                       (*lowerIds)[static_cast<std::size_t>(s)] != 0;
                    if (!known) {
                        problems.push_back(Problem{QStringLiteral("Errore sul blocco"), PromptIcon::Stop});
                        continue;
                    }
                    const std::pair<qint64, qint64> pair{(*lowerIds)[static_cast<std::size_t>(s)], id};
                    if (m_compositionPairs.contains(pair)) continue;
                    m_compositionPairs.insert(pair);
                    m_compositions.Add({pair.first, pair.second});
                }
            }
            if (!block->GetText().isEmpty()) m_texts.Add({id, block->GetText()});
        }
    }
    m_texts.Flush();
    m_associations.Flush();
    m_compositions.Flush();
}

Db::BusyWait ProgressBusyWait(IProgress& progress, int maxWaitMs)
{
    return [&progress, maxWaitMs](int waitedMs) {
        if (waitedMs >= maxWaitMs || progress.CancelRequested()) return false;
        progress.SetText(QStringLiteral("Waiting for the database: another program is writing to it..."));
        return true;
    };
}
