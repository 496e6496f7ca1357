// The page rows of one document with their ids, for the operations that change a
// document's pages as a whole (document editing, import under an existing name).
#pragma once

#include "platform/Problem.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct StoredPage {
    qint64 id = 0;
    QString image;
    int number = 0;
};

// Every page row of the document, in ascending page number (equal numbers in table order).
QList<StoredPage> ListStoredPages(const QSqlDatabase& db, const QString& login, const QString& document);

// Removes a page: its layout rows, its image row when no other page uses the image, and the
// page row. Throws DbError; the database's own text of a failed page-row removal is added
// to `problems` first when given.
void RemoveStoredPage(const QSqlDatabase& db, const StoredPage& page, Problems* problems = nullptr);
