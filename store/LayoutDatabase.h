// A page's layout rows in the database, read and written on a connection the caller holds
// (the document's, or an import's whose transaction then covers them too). Blocks keep the
// id of the row each was written as, and each level's links refer to the rows of the level
// below by those ids.
#pragma once

#include "platform/Problem.h"
#include "platform/Progress.h"

#include <QSqlDatabase>
#include <QString>

class CLayout;

// The level codes of block rows, by level index.
QString LevelCode(int level);

// Removes the page's block and operation rows. Throws DbError.
void DeleteLayoutRows(const QSqlDatabase& db, qint64 pageId);

class CLayoutStore {
public:
    // `progress` (not owned; may be null) is given three steps per load and per save, with
    // the phase texts "DOCUMENT  <name>  PAGE <n>\n...". The caller shows and hides it.
    explicit CLayoutStore(QSqlDatabase db, IProgress* progress = nullptr);

    // Loads the page named by the layout's user, document and page number into the
    // layout (page id, image header, corrections, levels, document class), then runs the
    // global analysis. Answers 1; throws DbError.
    int Load(CLayout& layout);
    // Writes the layout's rows for the page row `pageId` (one transaction, joined to the
    // caller's when one is open), then sets the layout's page id to the id found again by
    // its user, document and page number. A link to a block the level below lacks is left
    // out and reported ("Errore sul blocco"). Answers 1; throws DbError.
    int Save(CLayout& layout, qint64 pageId);
    // Replaces the stored rows of the layout's page in one transaction. Once the progress
    // asks to cancel before the commit, answers Status::Cancelled() with the stored layout as
    // it was and nothing gathered to tell. Fails, keeping the
    // stored layout as it was, with "Layout has not been saved" (a database failure) or
    // "An error occurred in the cancellation", each followed by the database's own words on
    // a line of their own (a full disk, a busy database). A layout whose page has no page row (a page
    // image opened on its own) has nowhere to go: nothing is written, and that succeeds.
    Status Resave(CLayout& layout);
    // Whether the layout's page (user, document, page number) has a page row a resave
    // writes to. Throws DbError.
    bool HasPageRow(const CLayout& layout);
    // Removes the page's rows: 1, or 0 when the database failed, with its words in `cause`
    // when given.
    int Delete(qint64 pageId, QString* cause = nullptr);

    // The messages the saves gathered since the last call, oldest first.
    Problems TakeProblems();

private:
    QSqlDatabase m_db;
    NullProgress m_noProgress;
    IProgress* m_progress;
    Problems m_problems;
};
