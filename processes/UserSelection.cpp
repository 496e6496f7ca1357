/*
 * Keeps the user page's decisions as free functions over the list of logins, apart from the
 * widgets.
 */
#include "processes/UserSelection.h"

#include "store/UtenteSet.h"

#include <algorithm>

namespace UserSelection {

QStringList Sorted(QStringList logins)
{
    // stable_sort keeps "ann" and "Ann" in the given order, since the case-blind comparison ranks
    // them equal.
    std::stable_sort(logins.begin(), logins.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return logins;
}

QStringList ListedLogins(const QString& loggedIn)
{
    QStringList logins;
    CUtenteSet().ListUsers(logins, loggedIn);
    return Sorted(logins);
}

int RowOf(const QStringList& logins, const QString& user)
{
    // An empty user selects no row, even when the list holds an empty login.
    if (user.isEmpty()) return -1;
    return static_cast<int>(logins.indexOf(user));
}

Status Next(const QStringList& logins, int selectedRow, QString& user)
{
    if (selectedRow < 0 || selectedRow >= logins.size()) return Status::Failed(kNoUserMessage, PromptIcon::Stop);
    user = logins[selectedRow];
    return Status::Ok();
}

}  // namespace UserSelection
