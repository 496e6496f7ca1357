// The database schema of the workbench, one file per dialect, built into the program.
#pragma once

#include <QSqlDatabase>

// The version recorded in a database created by this program.
inline constexpr int kSchemaVersion = 1;

// Creates every table in a database that has none yet, in one transaction, and records the
// schema version. A database that already records a version is left alone.
// Throws DbError when a statement fails (nothing is created then, where the engine allows).
void EnsureSchema(const QSqlDatabase& db);

// The version a database records, or 0 when it has no schema yet. Throws DbError.
int SchemaVersionOf(const QSqlDatabase& db);
