// A layout's rows in the database, written on a connection the caller chooses: the layout's
// own (CLayout::SaveToDatabase) or an import's, whose transaction then covers them too.
#pragma once

#include <QSqlDatabase>
#include <QString>

class CLayout;

// The level codes of block rows, by level index.
QString LevelCode(int level);

// Writes the layout's rows for the page row `pageId` (one transaction, joined to the
// caller's when one is open), then sets the layout's page id to the id found again by its
// user, document and page number. Answers 1; throws DbError.
int SaveLayoutRows(CLayout& layout, const QSqlDatabase& db, qint64 pageId);

// Removes the page's block and operation rows. Throws DbError.
void DeleteLayoutRows(const QSqlDatabase& db, qint64 pageId);
