#include "platform/Paths.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString Join(const QString& base, const QString& part)
{
    return base + QLatin1Char('/') + part;
}
}  // namespace

namespace Paths {

QString DriveRoot()
{
    QString root = Settings::Text(SettingsKey::DriveRoot);
    if (root.isEmpty()) root = QString::fromLocal8Bit(qgetenv("VELTRA_DRIVE_ROOT"));
    if (root.isEmpty()) root = QDir::homePath();
    return QDir::cleanPath(root);
}

QString InstallRoot()
{
    const QString path = Settings::Text(SettingsKey::InstallPath);
    if (!path.isEmpty() && path != QLatin1String("NULL")) return QDir::cleanPath(path);
    return Join(DriveRoot(), QStringLiteral("Veltra"));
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
    if (classChain.isEmpty()) return {};
    QString folder = UserUnderDir(login);
    for (const QString& name : classChain) {
        if (!IsValidNamePart(name)) return {};
        folder = Join(folder, name);
    }
    return folder;
}

namespace {
// A file of a class's folder named after the class; "" when the folder has no name.
QString ClassFile(const QString& login, const QStringList& classChain, const QString& suffix)
{
    const QString folder = UserClassDir(login, classChain);
    return folder.isEmpty() ? QString() : Join(folder, classChain.last() + suffix);
}
}  // namespace

QString ClassificationTestFile(const QString& login)
{
    return Join(UserClassifDir(login), QStringLiteral("ClassifNaxoTest.dat"));
}
QString ClassificationTrainFile(const QString& login)
{
    return Join(UserClassifDir(login), QStringLiteral("ClassifNaxoTrain.dat"));
}
QString ClassificationRuleFile(const QString& login)
{
    return Join(UserClassifDir(login), QStringLiteral("classifNaxo.rul"));
}
QString UnderstandingTestFile(const QString& login, const QStringList& classChain)
{
    return ClassFile(login, classChain, QStringLiteral("NaxoTest.dat"));
}
QString UnderstandingTrainFile(const QString& login, const QStringList& classChain)
{
    return ClassFile(login, classChain, QStringLiteral("NaxoTrain.dat"));
}
QString UnderstandingRuleFile(const QString& login, const QStringList& classChain)
{
    return ClassFile(login, classChain, QStringLiteral("Naxo.rul"));
}
QString CorrectGlobalRuleFile(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalNaxo.rul"));
}
QString CorrectGlobalTempFile(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalTemp.dat"));
}
QString CorrectGlobalTempReport(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalTemp.out"));
}
QString CorrectGlobalTestFile(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalTest.dat"));
}
QString CorrectGlobalTestReport(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalTest.out"));
}
QString CorrectGlobalTrainFile(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("CorrectGlobalTrain.dat"));
}
QString CorrectGlobalTrainTempFile(const QString& login)
{
    return Join(UserLayoutDir(login), QStringLiteral("temp.dat"));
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
QString RecogInputFile()
{
    return Join(RecogDir(), QStringLiteral("RecogInput.dat"));
}
QString RecogOutputFile()
{
    return Join(RecogDir(), QStringLiteral("RecogOutput.dat"));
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
    return Join(LearnerDir(), QStringLiteral("in_data.nxo"));
}

QString DatabaseFile()
{
    return Join(InstallRoot(), QStringLiteral("veltra.sqlite"));
}

QString OcrEngineLibrary()
{
    return Join(QCoreApplication::applicationDirPath(), QStringLiteral("Bin/libocrengine.so"));
}

bool IsValidNamePart(const QString& name, bool refuseReserved)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
            c.category() == QChar::Other_Control)
            return false;
    }
    if (refuseReserved && (name == QLatin1String("ROOT") || name == QLatin1String("NULL"))) return false;
    return true;
}

bool IsValidAtomName(const QString& name)
{
    if (!IsValidNamePart(name)) return false;
    for (QChar c : name) {
        if (c.isSpace() || QStringView(u",()[]=.").contains(c)) return false;
    }
    return true;
}

bool IsStrictlyInsideUsersDir(const QString& path)
{
    const QString users = QDir::cleanPath(QDir(UsersDir()).absolutePath());
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    return target.startsWith(users + QLatin1Char('/')) && target.size() > users.size() + 1;
}

}  // namespace Paths
