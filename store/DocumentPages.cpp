/*
 * Lists a document's page rows with their ids through a local subclass of CPaginaSet, and removes
 * one page along with its layout rows and its image row. Unlike CPaginaSet::ListPageImages, the
 * listing keeps every row except id 0, with any page number or image text, and sorts the rows
 * stably.
 */
#include "store/DocumentPages.h"

#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <algorithm>

namespace {
class PageRows : public CPaginaSet {
public:
    using CPaginaSet::CPaginaSet;
    QList<StoredPage> Of(const QString& login, const QString& document) const
    {
        QList<StoredPage> pages;
        QSqlQuery q = Read(QStringLiteral("IDPAGINA, URLIMGTIFF, NUMEROPAGINA"),
                           QStringLiteral("IDPAGINA<>? AND UTENTE=? AND DOCUMENTO=?"), {0, login, document});
        while (q.next()) pages.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()});
        std::stable_sort(pages.begin(), pages.end(),
                         [](const StoredPage& a, const StoredPage& b) { return a.number < b.number; });
        return pages;
    }
};
}  // namespace

QList<StoredPage> ListStoredPages(const QSqlDatabase& db, const QString& login, const QString& document)
{
    return PageRows(db).Of(login, document);
}

void RemoveStoredPage(const QSqlDatabase& db, const StoredPage& page, Problems* problems)
{
    // The layout rows go first, and the image check runs while the page row still exists. Only
    // this page referring to the image then gives a count of exactly one, so the image row is
    // deleted; removing the page row first would make that count zero and keep the image row.
    DeleteLayoutRows(db, page.id);
    CImmaginePaginaSet(db).DeleteImageIfUnused(page.image);
    if (!CPaginaSet(db).DeletePage(page.id, problems))
        throw DbError(QStringLiteral("The page %1 could not be removed.").arg(page.number));
}
