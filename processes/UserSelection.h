// What the user page (the first page of the wizards, and the page that rule import and export
// open on their own) decides, apart from its widgets: the logins it lists, in the order the
// list shows them, the row it selects on showing, and the check of Next.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QStringList>

namespace UserSelection {

// Next without a chosen user.
inline const QString kNoUserMessage = QStringLiteral("ERROR: You must specify a User name");

// The logins in the list's order: sorted without regard to case, logins that differ only in
// case in the order given.
QStringList Sorted(QStringList logins);

// Every ordinary user and the logged-in login, sorted. Throws DbError.
QStringList ListedLogins(const QString& loggedIn);

// The row of the login equal to `user` (exact comparison), or -1: a user that is no longer
// listed is simply not selected.
int RowOf(const QStringList& logins, const QString& user);

// Next with the row selected (-1 for none): the chosen login, or the stop message that keeps
// the page open.
Status Next(const QStringList& logins, int selectedRow, QString& user);

}  // namespace UserSelection
