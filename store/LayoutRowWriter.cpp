#include "store/LayoutRowWriter.h"

#include "layout/Layout.h"
#include "platform/Progress.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

// ---- CRowBatch ----

CRowBatch::CRowBatch(const QSqlDatabase& db, QString table, QStringList columns, int rowsPerStatement)
    : db_(db),
      table_(std::move(table)),
      columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement)
{
}

QString CRowBatch::Sql(int rows) const
{
    QStringList markers;
    for (qsizetype i = 0; i < columns_.size(); ++i) markers.append(QStringLiteral("?"));
    const QString row = QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values.append(row);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table_, columns_.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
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
      blocks_(db, QStringLiteral("INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO, TIPOCONTENUTO, MARGSUP, MARGINF, MARGDX, "
                                 "MARGSX) VALUES (?, ?, ?, ?, ?, ?, ?)")),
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
    const qint64 id = CLabelSet(db_).GetLabelId(layout.GetUserName(), layout.GetDocumentClass(), label);
    labelIds_.insert(label, id);
    return id;
}

void CLayoutRowWriter::WriteLevels(const CLayout& layout, Problems& problems)
{
    CPaginaSet pages(db_);
    std::vector<qint64> lowerIds;  // row ids of the level below, by block number
    for (int level = 0; level < kLevelCount; ++level) {
        const QString code = LevelCode(level);
        const int count = layout.GetBlockCount(level);
        pages.SetLevelCount(pageId_, code, count);
        std::vector<qint64> ids(static_cast<std::size_t>(std::max(count, 0)), 0);
        for (int j = 0; j < count; ++j) {
            const CBlock* block = layout.GetBlock(level, j);
            if (!block) continue;
            const Rect r = block->GetRect();
            const qint64 id = blocks_.Insert({pageId_, code, block->GetType(), CBlockSet::ToStored(r.top),
                                              CBlockSet::ToStored(r.bottom), CBlockSet::ToStored(r.right),
                                              CBlockSet::ToStored(r.left)});
            ids[static_cast<std::size_t>(j)] = id;
            QSet<qint64> labelled;  // each pair once
            for (const QString& label : block->GetLabelList()) {
                const qint64 labelId = LabelId(layout, label);
                if (labelId != -1 && !labelled.contains(labelId)) {
                    labelled.insert(labelId);
                    associations_.Add({labelId, id});
                }
            }
            if (level > 0) {
                for (int s : block->GetSubBlocks()) {
                    const bool known = s >= 0 && static_cast<std::size_t>(s) < lowerIds.size() &&
                                       lowerIds[static_cast<std::size_t>(s)] != 0;
                    if (!known) {
                        problems.push_back(Problem{QStringLiteral("Errore sul blocco"), PromptIcon::Stop});
                        continue;
                    }
                    const std::pair<qint64, qint64> pair{lowerIds[static_cast<std::size_t>(s)], id};
                    if (compositionPairs_.contains(pair)) continue;
                    compositionPairs_.insert(pair);
                    compositions_.Add({pair.first, pair.second});
                }
            }
            if (!block->GetText().isEmpty()) texts_.Add({id, block->GetText()});
        }
        lowerIds = std::move(ids);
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
