// Writes the block rows of one page fast enough for pages of tens of thousands of basic
// blocks. On SQLite the block insert is prepared once and run per block, answering each
// block's key; on a server, where each statement is a round trip, the page's keys are taken
// from the table's sequence in one statement and the blocks go in multi-row batches with
// them. The texts, label associations and compositions go in multi-row batches. Also the wait of a save for a database that another program is writing.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Database.h"
#include "platform/Problem.h"
#include "platform/Progress.h"
#include "platform/Rect.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>

class CLayout;

// Rows of one table sent in INSERT statements of up to `rowsPerStatement` rows each; the
// statement of a full batch is prepared once.
class CRowBatch {
public:
    // `overriding`: the rows bring values of the table's generated key (PostgreSQL).
    CRowBatch(const QSqlDatabase& db, QString table, QStringList columns, int rowsPerStatement = 100,
              bool overriding = false);
    // Queues one row (one value per column); a full batch is sent at once. Throws DbError.
    void Add(const QVariantList& row);
    // Sends what is queued. Throws DbError.
    void Flush();

private:
    QString Sql(int rows) const;

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    bool m_overriding;
    QVariantList m_pending;
    std::unique_ptr<Db::Statement> m_full;
};

class CLayoutRowWriter {
public:
    CLayoutRowWriter(const QSqlDatabase& db, qint64 pageId);

    // Writes the levels' blocks, their texts, the labels the layout's class knows (class and
    // labels found by their names whatever their case) and the
    // links of each level to the level below; a sub-block that is out of range is reported
    // ("Errore sul blocco") and skipped. Throws DbError.
    void WriteLevels(const CLayout& layout, Problems& problems);

private:
    qint64 LabelId(const CLayout& layout, const QString& label);
    // The keys of the layout's blocks, level after level in number order (0 for a missing
    // block), the blocks' rows written with them.
    std::vector<std::vector<qint64>> WriteBlocks(const CLayout& layout);

    QSqlDatabase m_db;
    qint64 m_pageId;
    bool m_server;
    CRowBatch m_texts;
    CRowBatch m_associations;
    CRowBatch m_compositions;
    QHash<QString, qint64> m_labelIds;
    bool m_classLooked = false;
    std::optional<ClassLabelName> m_storedClass;  // the layout's class as stored, when the user has it
    QList<ClassLabelName> m_storedLabels;
    QSet<std::pair<qint64, qint64>> m_compositionPairs;
};

// A wait for a database that another program is writing: the progress window (not owned)
// shows the waiting message; after `maxWaitMs` in all the write gives up with the busy
// message. Install it with Db::ScopedBusyWait around a save.
Db::BusyWait ProgressBusyWait(IProgress& progress, int maxWaitMs = 120000);
