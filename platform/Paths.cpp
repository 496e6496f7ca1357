/*
 * Builds the workbench's file and folder paths by joining fixed names onto two roots. One is the
 * installation root, taken from its setting or else a Veltra folder under the drive root; the
 * other is the running program's directory. Per-user paths lie below Users/<login>, and a task's
 * files go through its row, into a fixed Rules subfolder or the class's own folder below Under.
 * Name checks and a containment test decide which names may become path parts and whether a path
 * lies below the users folder.
 */
#include "platform/Paths.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Joins with one slash and cleans nothing, so an empty base gives "/part".
QString Join(const QString& base, const QString& part)
{
    return base + QLatin1Char('/') + part;
}
// The path made absolute and clean, with the symbolic links of its longest existing part
// resolved (the rest does not exist yet, so it holds none); empty when a link leads nowhere,
// since what would be made through it is unknown.
QString Resolved(const QString& path)
{
    // Example: for "/v/Users/bob/x" where only "/v/Users" exists, the loop strips "/x" and then
    // "/bob", canonicalises "/v/Users" and appends "/bob/x" again.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString head = clean;
    QString tail;
    for (;;) {
        const QFileInfo info(head);
        if (info.exists()) return QDir::cleanPath(info.canonicalFilePath() + tail);
        // A path part that is a link but does not exist points nowhere, so the whole path is
        // refused with an empty result.
        if (info.isSymLink()) return QString();
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // When only the first component is left and even it is missing, the cleaned absolute path
        // is returned unresolved.
        if (slash <= 0) return clean;
        tail = head.mid(slash) + tail;
        head.truncate(slash);
    }
}
}  // namespace

namespace Paths {

namespace {
// The drive root from its setting as read.
QString DriveRootFrom(QString root)
{
    // Uses the setting first, then the environment variable, then the home folder; cleaning drops
    // a trailing slash.
    if (root.isEmpty()) root = QString::fromLocal8Bit(qgetenv("VELTRA_DRIVE_ROOT"));
    if (root.isEmpty()) root = QDir::homePath();
    return QDir::cleanPath(root);
}
}  // namespace

QString DriveRoot()
{
    return DriveRootFrom(Settings::Text(SettingsKey::DriveRoot));
}

QString InstallRoot()
{
    // Every path under the installation asks for it: both settings come from one reading.
    const QVariantList values = Settings::Values({SettingsKey::InstallPath, SettingsKey::DriveRoot});
    const QString path = values[0].toString();
    // An empty setting or the literal text "NULL" counts as unset and falls back to a Veltra
    // folder under the drive root.
    if (!path.isEmpty() && path != QLatin1String("NULL")) return QDir::cleanPath(path);
    return Join(DriveRootFrom(values[1].toString()), QStringLiteral("Veltra"));
}

QString UsersDir()
{
    return Join(InstallRoot(), QStringLiteral("Users"));
}
QString UserDir(const QString& login)
{
    return Join(UsersDir(), login);
}
QString UserDocDir(const QString& login)
{
    return Join(UserDir(login), QStringLiteral("Doc"));
}
QString UserRulesDir(const QString& login)
{
    return Join(UserDir(login), QStringLiteral("Rules"));
}
QString UserClassifDir(const QString& login)
{
    return Join(UserRulesDir(login), QStringLiteral("Classif"));
}
QString UserUnderDir(const QString& login)
{
    return Join(UserRulesDir(login), QStringLiteral("Under"));
}
QString UserLayoutDir(const QString& login)
{
    return Join(UserRulesDir(login), QStringLiteral("Layout"));
}
QString UserXmlHtmlDir(const QString& login)
{
    return Join(UserRulesDir(login), QStringLiteral("Xml-html"));
}
QString UserTreeFile(const QString& login)
{
    return Join(UserRulesDir(login), QStringLiteral("Blocks.dtr"));
}

QString UserClassDir(const QString& login, const QStringList& classChain)
{
    // An empty chain, or any part IsValidNamePart refuses (empty, ".", "..", slashes, quotes,
    // control characters, lone surrogates), gives an empty path, so a class name cannot step out
    // of the Under folder.
    if (classChain.isEmpty()) return {};
    QString folder = UserUnderDir(login);
    for (const QString& name : classChain) {
        if (!IsValidNamePart(name)) return {};
        folder = Join(folder, name);
    }
    return folder;
}

QString TaskFolder(const LearningTask& task, const QString& login, const QStringList& classChain)
{
    if (task.perClass) return UserClassDir(login, classChain);
    return Join(UserRulesDir(login), QLatin1String(task.folder));
}

QString TaskFilePath(const LearningTask& task, TaskFile file, const QString& login, const QStringList& classChain)
{
    const QString name = task.FileName(file);
    const QString folder = TaskFolder(task, login, classChain);
    if (name.isEmpty() || folder.isEmpty()) return {};
    // The result is empty when the task lacks the file or the class chain is refused. For a
    // per-class task, the last class name goes in front: class "Invoice" with "NaxoTrain.dat"
    // gives "InvoiceNaxoTrain.dat" in that class's folder.
    return Join(folder, task.perClass ? classChain.last() + name : name);
}

QString BlocksDir()
{
    return Join(InstallRoot(), QStringLiteral("Blocks"));
}
QString NamesFile()
{
    return Join(BlocksDir(), QStringLiteral("Names"));
}
QString DefaultTreeFile()
{
    return Join(BlocksDir(), QStringLiteral("Blocks.dtr"));
}

QString RecogDir()
{
    return Join(InstallRoot(), QStringLiteral("Naxo"));
}
QString RecogExecutable()
{
    return Join(RecogDir(), QStringLiteral("recog"));
}
QString RecogDocumentList()
{
    return Join(RecogDir(), QStringLiteral("Input.dat"));
}
QString RecogRunDirTemplate(const QString& login)
{
    // The login followed by six X's, inside the recogniser's folder.
    return Join(RecogDir(), login + QStringLiteral("-XXXXXX"));
}
QString RecogInputFile(const QString& runDir)
{
    return Join(runDir, QStringLiteral("RecogInput.dat"));
}
QString RecogOutputFile(const QString& runDir)
{
    return Join(runDir, QStringLiteral("RecogOutput.dat"));
}
QString RecogRunRuleFile(const QString& runDir)
{
    return Join(runDir, QStringLiteral("RecogRun.rul"));
}
QString LearnerDir()
{
    return Join(InstallRoot(), QStringLiteral("naxo/Naxo Application"));
}
QString LearnerExecutable()
{
    return Join(LearnerDir(), QStringLiteral("naxo"));
}
QString LearnerStartFile()
{
    return LearnerStartFile(LearnerDir());
}
QString LearnerRunDirTemplate(const QString& login)
{
    return Join(LearnerDir(), login + QStringLiteral("-XXXXXX"));
}
QString LearnerStartFile(const QString& runDir)
{
    return Join(runDir, QStringLiteral("in_data.nxo"));
}

QString DatabaseFile()
{
    return Join(InstallRoot(), QStringLiteral("veltra.sqlite"));
}

QString OcrEngineLibrary()
{
    return Join(QCoreApplication::applicationDirPath(), QStringLiteral("Bin/libocrengine.so"));
}

QString ScanHelperExecutable()
{
    return Join(QCoreApplication::applicationDirPath(), QStringLiteral("veltra-scan"));
}

QString WithoutExtension(const QString& path)
{
    // Only a full stop in the last path part starts an extension: "Doc/abc" has none.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Example: in "Doc/a.b/file" the last dot comes before the last slash, so the path is returned
    // whole, while "Doc/file.tar.gz" loses only ".gz".
    return dot > slash ? path.left(dot) : path;
}

QString WithExtension(const QString& path, const QString& extension)
{
    return WithoutExtension(path) + extension;
}

bool IsValidNamePart(const QString& name, bool refuseReserved)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
            c.category() == QChar::Other_Control)
            return false;
        // A lone surrogate has no UTF-8 form: two such names would share one name on disk.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            // A valid pair is skipped whole, so its low half is not taken for a lone surrogate.
            ++i;
            continue;
        }
        if (c.isSurrogate()) return false;
    }
    // Reserved words are refused only on request and only in exactly this spelling, so "root"
    // passes.
    if (refuseReserved && (name == QLatin1String("ROOT") || name == QLatin1String("NULL"))) return false;
    return true;
}

bool IsStrictlyInsideUsersDir(const QString& path)
{
    // Both sides are resolved the same way, so a link inside Users is judged by where it leads; if
    // either side fails to resolve, the answer is false.
    const QString users = Resolved(UsersDir());
    const QString target = Resolved(path);
    if (users.isEmpty() || target.isEmpty()) return false;
    // The slash keeps a sibling such as "/v/UsersOld" from matching "/v/Users", and the Users
    // folder itself does not count as inside.
    return target.startsWith(users + QLatin1Char('/')) && target.size() > users.size() + 1;
}

}  // namespace Paths
