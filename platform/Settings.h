// Settings of the installation and of the user, over QSettings in INI format
// (organisation "KOLPA", application "Veltra++"). Secrets live here or in the
// environment, never in code.
#pragma once

#include <QString>
#include <QVariant>

namespace SettingsKey {
inline const QString InstallPath = QStringLiteral("Veltra.exe/Path");
inline const QString OcrExecutable = QStringLiteral("OcrSection/OcrExecutable");
inline const QString DriveRoot = QStringLiteral("Paths/DriveRoot");
inline const QString DbDriver = QStringLiteral("Database/Driver");          // QSQLITE or QODBC
inline const QString DbFile = QStringLiteral("Database/File");              // SQLite file
inline const QString DbDataSource = QStringLiteral("Database/DataSource");  // ODBC DSN
inline const QString DbDialect = QStringLiteral("Database/Dialect");        // ODBC: sqlite or postgresql
inline const QString DbUserName = QStringLiteral("Database/UserName");
inline const QString DbPassword = QStringLiteral("Database/Password");
inline const QString RootLogin = QStringLiteral("Users/RootLogin");
inline const QString RootPassword = QStringLiteral("Users/RootPassword");
// Megabytes of memory a run of the learner or the recogniser may hold (default 4096).
inline const QString ChildMemoryMegabytes = QStringLiteral("Learning/MaxMemoryMB");
// Entry 1..4 of a user's recent-file list: each login has its own.
inline QString RecentFile(const QString& login, int number)
{
    return QStringLiteral("Recent File List/") + login + QStringLiteral("/File") + QString::number(number);
}
}  // namespace SettingsKey

namespace Settings {
// The INI file in force: the one set by SetFile, else $VELTRA_SETTINGS, else the
// user's QSettings file for "KOLPA"/"Veltra++".
QString FilePath();
// Points every later read and write at another file (tests, setup); "" restores the default.
void SetFile(const QString& path);

// A file that exists but cannot be read (see ReadProblem) is not read at all: every key
// then answers its fallback, as when there is no file.
QVariant Value(const QString& key, const QVariant& fallback = {});
// The values of `keys` (invalid where absent), in their order, from one reading of the file.
QVariantList Values(const QStringList& keys);
QString Text(const QString& key, const QString& fallback = {});
// What to tell the user when the file exists but cannot be read (not readable, or not in
// the INI format), naming it; "" when it can be read or there is none.
QString ReadProblem();
// False when the file could not be written, or exists but cannot be read (then it is left
// as it is).
bool SetValue(const QString& key, const QVariant& value);
bool Contains(const QString& key);
void Remove(const QString& key);
}  // namespace Settings
