/*
 * Prepares an installation: the block default files, and the root user with its folders, settings
 * and password. CreateRootUser makes sure a usable root login is configured and then looks the
 * user up. For a new user it takes the password from the environment variable, else from a clear
 * setting, else from the defaults, and after adding the user it keeps only the protected form in
 * the settings. For an existing user it protects a clear setting and keeps or raises the
 * must-change mark. Each step appends what it creates or warns about to the report, and a file or
 * setting that cannot be written throws FileError.
 */
#include "store/RootUserSetup.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/PasswordHash.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Installation {

namespace {

void CopyIfMissing(const QString& source, const QString& target, Report& report)
{
    // An existing target is never overwritten, so a rerun keeps the files already there.
    if (QFileInfo::exists(target)) return;
    // A missing source is only a warning, and the setup carries on without that file.
    if (!QFileInfo(source).isFile()) {
        report.warnings.append(QStringLiteral("No default %1 to install (looked for %2); add it before "
                                              "analysing layouts.")
                                   .arg(target, source));
        return;
    }
    if (!QFile::copy(source, target)) throw FileError(QStringLiteral("Cannot copy %1 to %2.").arg(source, target));
    report.created.append(QStringLiteral("file %1").arg(target));
}

void MakeFolder(const QString& folder, Report& report)
{
    // mkpath also creates missing parent folders. A folder that already exists is not reported as
    // created.
    if (QFileInfo(folder).isDir()) return;
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Cannot create the folder %1.").arg(folder));
    report.created.append(QStringLiteral("folder %1").arg(folder));
}

// The root password setting keeps only the protected form once the setup has used it.
void StoreProtected(const QString& password)
{
    if (!Settings::SetValue(SettingsKey::RootPassword, PasswordHash::Protect(password)))
        throw FileError(QStringLiteral("Cannot write the settings file %1.").arg(Settings::FilePath()));
}

void MarkDefaultPassword(bool isDefault)
{
    if (!Settings::SetValue(CUserManager::kRootPasswordIsDefaultKey, isDefault))
        throw FileError(QStringLiteral("Cannot write the settings file %1.").arg(Settings::FilePath()));
}

}  // namespace

void InstallBlockDefaults(const QString& defaultsFolder, Report& report)
{
    MakeFolder(Paths::BlocksDir(), report);
    CopyIfMissing(defaultsFolder + QStringLiteral("/Names"), Paths::NamesFile(), report);
    CopyIfMissing(defaultsFolder + QStringLiteral("/Blocks.dtr"), Paths::DefaultTreeFile(), report);
}

void CreateRootUser(const RootUserDefaults& defaults, Report& report)
{
    // The login setting is written only when absent. The login used below comes from
    // CUserManager::RootLogin, not directly from defaults.login.
    if (!Settings::Contains(SettingsKey::RootLogin)) {
        if (!Settings::SetValue(SettingsKey::RootLogin, defaults.login))
            throw FileError(QStringLiteral("Cannot write the settings file %1.").arg(Settings::FilePath()));
        report.created.append(QStringLiteral("setting %1").arg(SettingsKey::RootLogin));
    }
    const QString login = CUserManager::RootLogin();
    if (!CUserManager::IsUsableLogin(login))
        throw FileError(QStringLiteral("The root login in %1 can't name a folder.").arg(SettingsKey::RootLogin));

    CUtenteSet users;
    QString stored;
    QString type;
    QString home;
    // FindUser answers 0 when the user is found; stored then holds the value that Matches compares
    // against later.
    const bool exists = users.FindUser(login, stored, type, home, true) == 0;

    const QString setting = Settings::Text(SettingsKey::RootPassword);
    // A setting that is already a protected form cannot serve as a password, so only a clear one
    // counts.
    const bool settingInClear = !setting.isEmpty() && !PasswordHash::IsProtected(setting);
    QString password;
    bool fromDefaults = false;
    if (!exists) {
        password = qEnvironmentVariable(kRootPasswordVariable);
        // Suppose the variable is unset and the setting holds a clear value: that value becomes
        // the password. The defaults' password is used only when both are empty, and fromDefaults
        // records that it was.
        if (password.isEmpty() && settingInClear) password = setting;
        fromDefaults = password.isEmpty();
        if (fromDefaults) password = defaults.password;
        // This is reached only when the variable, the clear setting and the defaults' password are
        // all empty.
        if (password.isEmpty())
            throw FileError(QStringLiteral("No root password: set %1 or the setting %2.")
                                .arg(QLatin1String(kRootPasswordVariable), SettingsKey::RootPassword));
    }

    // Folders and the tree file are made for new and existing users alike, so a rerun recreates
    // any that are missing.
    for (const QString& folder : {Paths::UserDocDir(login), Paths::UserClassifDir(login), Paths::UserUnderDir(login),
                                  Paths::UserLayoutDir(login), Paths::UserXmlHtmlDir(login)})
        MakeFolder(folder, report);
    if (!QFileInfo::exists(Paths::UserTreeFile(login))) {
        if (QFileInfo(Paths::DefaultTreeFile()).isFile()) {
            if (!QFile::copy(Paths::DefaultTreeFile(), Paths::UserTreeFile(login)))
                throw FileError(
                    QStringLiteral("Cannot copy %1 to %2.").arg(Paths::DefaultTreeFile(), Paths::UserTreeFile(login)));
            report.created.append(QStringLiteral("file %1").arg(Paths::UserTreeFile(login)));
        } else {
            report.warnings.append(QStringLiteral("The root user has no decision tree yet: copy %1 to %2 once it "
                                                  "exists.")
                                       .arg(Paths::DefaultTreeFile(), Paths::UserTreeFile(login)));
        }
    }

    if (!exists) {
        users.AddUser(login, password, QStringLiteral("A"), CUserManager::kHomeDirectory);
        report.created.append(QStringLiteral("root user %1").arg(login));
        // The settings are written only after AddUser succeeds, so a failed add leaves a clear
        // setting in place for the next run.
        StoreProtected(password);
        MarkDefaultPassword(fromDefaults);
        if (fromDefaults)
            report.warnings.append(QStringLiteral("The root user's password is the installation's default: the first "
                                                  "login as %1 chooses a new one (or run the setup with %2 set).")
                                       .arg(login, QLatin1String(kRootPasswordVariable)));
        return;
    }
    // Protecting the setting leaves the user's stored password unchanged.
    if (settingInClear) StoreProtected(setting);
    // A root user still on the defaults' password is asked for a new one at its next login,
    // unless the setup is given one now. Only a new password lifts the mark.
    const bool stillDefault = Settings::Value(CUserManager::kRootPasswordIsDefaultKey, false).toBool() ||
                              (!defaults.password.isEmpty() && PasswordHash::Matches(defaults.password, stored));
    if (!stillDefault) return;
    const QString given = qEnvironmentVariable(kRootPasswordVariable);
    // A variable equal to the current password is not applied, so the mark stays and the warning
    // below is issued.
    if (!given.isEmpty() && !PasswordHash::Matches(given, stored)) {
        CUserManager::SetRootPassword(given);
        report.created.append(
            QStringLiteral("root user %1's password from %2").arg(login, QLatin1String(kRootPasswordVariable)));
        return;
    }
    // The mark is written only when it is not already set; the warning is issued either way.
    if (!Settings::Value(CUserManager::kRootPasswordIsDefaultKey, false).toBool()) MarkDefaultPassword(true);
    report.warnings.append(QStringLiteral("The root user's password is still the installation's default: the next "
                                          "login as %1 chooses a new one (or run the setup with %2 set).")
                               .arg(login, QLatin1String(kRootPasswordVariable)));
}

}  // namespace Installation
