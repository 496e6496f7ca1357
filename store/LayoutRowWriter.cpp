#include "store/LayoutRowWriter.h"

#include "layout/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Progress.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <algorithm>

// ---- CRowBatch ----

CRowBatch::CRowBatch(const QSqlDatabase& db, QString table, QStringList columns, int rowsPerStatement, bool overriding)
    : db_(db),
      table_(std::move(table)),
      columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement),
      overriding_(overriding)
{
}

QString CRowBatch::Sql(int rows) const
{
    QStringList markers;
    for (qsizetype i = 0; i < columns_.size(); ++i) markers.append(QStringLiteral("?"));
    const QString row = QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values.append(row);
    return QStringLiteral("INSERT INTO %1 (%2)%3 VALUES %4")
        .arg(table_, columns_.join(QStringLiteral(", ")),
             overriding_ ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString(), values.join(QStringLiteral(", ")));
}

void CRowBatch::Add(const QVariantList& row)
{
    pending_ += row;
    if (pending_.size() < qsizetype(rowsPerStatement_) * columns_.size()) return;
    if (!full_) full_ = std::make_unique<Db::Statement>(db_, Sql(rowsPerStatement_));
    full_->Run(pending_);
    pending_.clear();
}

void CRowBatch::Flush()
{
    if (pending_.isEmpty()) return;
    Db::Statement(db_, Sql(static_cast<int>(pending_.size() / columns_.size()))).Run(pending_);
    pending_.clear();
}

// ---- CLayoutRowWriter ----

CLayoutRowWriter::CLayoutRowWriter(const QSqlDatabase& db, qint64 pageId)
    : db_(db),
      pageId_(pageId),
      server_(Db::DialectOf(db) == Db::Dialect::PostgreSQL),
      texts_(db, QStringLiteral("\"Testo\""), {QStringLiteral("BLOCCO"), QStringLiteral("TESTOBLOCCO")}),
      associations_(db, QStringLiteral("\"Associazione Label\""), {QStringLiteral("LABEL"), QStringLiteral("BLOCCO")}),
      compositions_(db, QStringLiteral("\"Composizione Blocco\""),
                    {QStringLiteral("BLOCCOCOMPONENTE"), QStringLiteral("BLOCCOCOMPOSTO")})
{
}

qint64 CLayoutRowWriter::LabelId(const CLayout& layout, const QString& label)
{
    const auto found = labelIds_.constFind(label);
    if (found != labelIds_.constEnd()) return *found;
    qint64 id = CLabelSet(db_).GetLabelId(layout.GetUserName(), layout.GetDocumentClass(), label);
    if (id != -1) {
        labelIds_.insert(label, id);
        return id;
    }
    if (!storedClass_) {
        // A layout may spell its class or labels in another case than the store (an imported
        // one, or one saved before the class was renamed): the same name is the same class.
        QStringList superclasses, classes;
        CGerarchiaClassiSet(db_).ListClasses(superclasses, classes, layout.GetUserName());
        storedClass_ = ClassLabelName::FindByAtom(layout.GetDocumentClass(), classes);
        if (!storedClass_->isEmpty()) storedLabels_ = CLabelSet(db_).GetLabelNames(layout.GetUserName(), *storedClass_);
    }
    const QString storedLabel = ClassLabelName::FindByAtom(label, storedLabels_);
    if (!storedClass_->isEmpty() && !storedLabel.isEmpty())
        id = CLabelSet(db_).GetLabelId(layout.GetUserName(), *storedClass_, storedLabel);
    labelIds_.insert(label, id);
    return id;
}

std::vector<std::vector<qint64>> CLayoutRowWriter::WriteBlocks(const CLayout& layout)
{
    const QStringList columns{QStringLiteral("PAGINA"),  QStringLiteral("TIPOBLOCCO"), QStringLiteral("TIPOCONTENUTO"),
                              QStringLiteral("MARGSUP"), QStringLiteral("MARGINF"),    QStringLiteral("MARGDX"),
                              QStringLiteral("MARGSX")};
    const auto values = [&](int level, const CBlock& block) -> QVariantList {
        const Rect r = block.GetRect();
        return {pageId_,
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
    if (!server_) {
        Db::Statement insert(db_, QStringLiteral("INSERT INTO \"Blocco\" (") + columns.join(QStringLiteral(", ")) +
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
    QSqlQuery q = Db::Exec(db_,
                           QStringLiteral("SELECT nextval(pg_get_serial_sequence('\"Blocco\"', 'idblocco')) "
                                          "FROM generate_series(1, CAST(? AS INTEGER))"),
                           {blockCount});
    while (q.next()) keys.push_back(q.value(0).toLongLong());
    if (keys.size() != static_cast<std::size_t>(blockCount))
        throw DbError(QStringLiteral("The database gave the new rows no keys."));
    std::sort(keys.begin(), keys.end());
    CRowBatch blocks(db_, QStringLiteral("\"Blocco\""), QStringList{QStringLiteral("IDBLOCCO")} + columns, 500, true);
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
    CPaginaSet pages(db_);
    for (int level = 0; level < kLevelCount; ++level)
        pages.SetLevelCount(pageId_, LevelCode(level), layout.GetBlockCount(level));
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
                    associations_.Add({labelId, id});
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
                    if (compositionPairs_.contains(pair)) continue;
                    compositionPairs_.insert(pair);
                    compositions_.Add({pair.first, pair.second});
                }
            }
            if (!block->GetText().isEmpty()) texts_.Add({id, block->GetText()});
        }
    }
    texts_.Flush();
    associations_.Flush();
    compositions_.Flush();
}

Db::BusyWait ProgressBusyWait(IProgress& progress, int maxWaitMs)
{
    return [&progress, maxWaitMs](int waitedMs) {
        if (waitedMs >= maxWaitMs) return false;
        progress.SetText(QStringLiteral("Waiting for the database: another program is writing to it..."));
        progress.PeekAndPump();
        return true;
    };
}
