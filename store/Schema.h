// The database schema of the workbench, one file per dialect, built into the program.
#pragma once

#include <QSqlDatabase>

// The version recorded in a database created by this program.
inline constexpr int kSchemaVersion = 2;

// Creates every table in a database that has none yet, in one transaction, and records the
// schema version. A database that already records a version is left alone.
// Throws DbError when a statement fails (nothing is created then, where the engine allows).
void EnsureSchema(const QSqlDatabase& db);

// Brings a database made by an earlier version of the program up to kSchemaVersion: version
// 2 adds the page's REGIONCUTS (how global analysis cut the stored layout; empty for layouts
// stored before). Runs in the caller's transaction, if any. Throws DbError.
void UpgradeSchema(const QSqlDatabase& db);

// Whether the page table has the REGIONCUTS column (a database not yet upgraded has not).
bool HasRegionCutsColumn(const QSqlDatabase& db);

// What to tell the user of an open database that holds none of the program's tables (no
// setup made them there), naming it; "" when it holds them.
QString MissingSchemaText(const QSqlDatabase& db);

// The version a database records, or 0 when it has no schema yet. Throws DbError.
int SchemaVersionOf(const QSqlDatabase& db);
