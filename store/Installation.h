// Sets up an installation: the settings file, the folders of the installation tree and the
// database with its schema. Nothing that exists is overwritten, so it may run again at will.
// Later parts of the setup are further steps handed to Run after the standard ones.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Installation {

// What a setup did, for the person who runs it. No secret is ever written into it.
struct Report {
    QStringList created;   // one line per setting, folder, file or schema made
    QStringList warnings;  // what the person should still do
    QStringList notes;     // what was left out on purpose, and why
};

// The values a new installation's settings start with. The setup program reads them from its
// defaults file, so no credential lives in code.
struct Defaults {
    QString dbUserName;
    QString dbPassword;
};

// The environment variables that override the defaults file's database credentials.
inline constexpr const char* kDbUserNameVariable = "VELTRA_DB_USER_NAME";
inline constexpr const char* kDbPasswordVariable = "VELTRA_DB_PASSWORD";

// The database credentials of the defaults file (an INI file with the settings' own keys),
// each replaced by its environment variable when that is set. A missing file or key gives
// an empty value.
Defaults ReadDefaults(const QString& defaultsFile);

using Step = std::function<void(Report&)>;

// Writes each default setting that the settings file lacks (database driver, data source
// name, user name, password) and keeps the file readable by its owner only. An empty user
// name or password is not written: the data source's own configuration or a later run with
// a value supplies it.
// Throws FileError when the file cannot be written.
void WriteDefaultSettings(const Defaults& defaults, Report& report);
// Creates the folders of the installation tree that are missing. Throws FileError.
void CreateFolders(Report& report);
// Opens the database the settings name (creating the SQLite file) and creates the schema
// when it has none. Throws DbError.
void CreateDatabase(Report& report);

// The steps every installation needs, in the order above.
std::vector<Step> StandardSteps(const Defaults& defaults);

// Runs the steps in order; the first that throws (FileError, DbError) stops the setup.
Report Run(const std::vector<Step>& steps);

}  // namespace Installation
