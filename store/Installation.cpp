/*
 * Sets up a user's installation in steps that each add to one Report. Settings are added only
 * where missing, then folders, then the database schema. StandardSteps lists the steps in that
 * order and Run calls them in sequence, so any exception from a step stops the steps after it.
 * ReadDefaults supplies the database credentials, preferring environment variables over the
 * defaults file.
 */
#include "store/Installation.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Installation {

namespace {
const QString kSqliteDriver = QStringLiteral("QSQLITE");

bool AddSetting(const QString& key, const QString& value, Report& report)
{
    // An existing key is never overwritten. The answer tells the caller whether this run wrote it.
    if (Settings::Contains(key)) return false;
    if (!Settings::SetValue(key, value))
        throw FileError(QStringLiteral("Cannot write the settings file %1.").arg(Settings::FilePath()));
    report.created.append(QStringLiteral("setting %1").arg(key));
    return true;
}

QString FromEnvironmentOr(const char* variable, const QString& value)
{
    // An empty environment variable counts as unset, so it falls back to the file's value.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? value : fromEnvironment;
}
}  // namespace

Defaults ReadDefaults(const QString& defaultsFile)
{
    const QSettings file(defaultsFile, QSettings::IniFormat);
    return {FromEnvironmentOr(kDbUserNameVariable, file.value(SettingsKey::DbUserName).toString()),
            FromEnvironmentOr(kDbPasswordVariable, file.value(SettingsKey::DbPassword).toString())};
}

void WriteDefaultSettings(const Defaults& defaults, Report& report)
{
    AddSetting(SettingsKey::DbDriver, kSqliteDriver, report);
    AddSetting(SettingsKey::DbDataSource, QStringLiteral("VeltraDataBase"), report);
    // An empty default skips AddSetting entirely through short-circuiting, so no empty user name
    // or password is written.
    const bool user =
        !defaults.dbUserName.isEmpty() && AddSetting(SettingsKey::DbUserName, defaults.dbUserName, report);
    const bool password =
        !defaults.dbPassword.isEmpty() && AddSetting(SettingsKey::DbPassword, defaults.dbPassword, report);
    // The file holds the database password.
    const QString file = Settings::FilePath();
    // The permissions are reset on every run, even when no setting was added.
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FileError(QStringLiteral("Cannot restrict the settings file %1 to its owner.").arg(file));
    // The warning appears only when this run wrote the user name or password, not when they were
    // already there.
    if (user || password)
        report.warnings.append(QStringLiteral("The database user name and password are the installation's "
                                              "defaults: change %1 and %2 in %3.")
                                   .arg(SettingsKey::DbUserName, SettingsKey::DbPassword, file));
}

void CreateFolders(Report& report)
{
    for (const QString& folder :
         {Paths::InstallRoot(), Paths::UsersDir(), Paths::BlocksDir(), Paths::RecogDir(), Paths::LearnerDir()}) {
        // Folders that already exist are skipped, and their permissions are left unchanged.
        if (QFileInfo(folder).isDir()) continue;
        // The users' folder holds their trees and pages: owner-only from the start.
        const bool made =
            folder == Paths::UsersDir()
                ? QDir().mkpath(QFileInfo(folder).absolutePath()) &&
                      QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
                : QDir().mkpath(folder);
        // For the users' folder, the parent is created first with mkpath and then the folder
        // itself with owner-only rights. Either failure throws here.
        if (!made) throw FileError(QStringLiteral("Cannot create the folder %1.").arg(folder));
        report.created.append(QStringLiteral("folder %1").arg(folder));
    }
}

void CreateDatabase(Report& report)
{
    const bool embedded = Settings::Text(SettingsKey::DbDriver, kSqliteDriver) == kSqliteDriver;
    const QString where = embedded ? Settings::Text(SettingsKey::DbFile, Paths::DatabaseFile())
                                   : QStringLiteral("data source ") +
                                         Settings::Text(SettingsKey::DbDataSource, QStringLiteral("VeltraDataBase"));
    Db::Connection connection;
    // Version 0 means no schema yet, so EnsureSchema builds it. A version at or above
    // kSchemaVersion returns without reporting. Anything between is upgraded inside a transaction.
    if (const int version = SchemaVersionOf(connection.db()); version != 0) {
        if (version >= kSchemaVersion) return;
        Db::Transaction transaction(connection.db());
        UpgradeSchema(connection.db());
        transaction.Commit();
        report.created.append(QStringLiteral("database schema version %1 in %2").arg(kSchemaVersion).arg(where));
        return;
    }
    EnsureSchema(connection.db());
    report.created.append(QStringLiteral("database schema version %1 in %2").arg(kSchemaVersion).arg(where));
}

std::vector<Step> StandardSteps(const Defaults& defaults)
{
    // The settings step comes first because CreateDatabase reads the driver setting it may have
    // just written. The defaults are captured by value in the lambda.
    return {
        [defaults](Report& report) { WriteDefaultSettings(defaults, report); },
        CreateFolders,
        CreateDatabase,
    };
}

Report Run(const std::vector<Step>& steps)
{
    Report report;
    // Each step receives the same report. An exception propagates out of Run and the partial
    // report is lost.
    for (const Step& step : steps) step(report);
    return report;
}

}  // namespace Installation
