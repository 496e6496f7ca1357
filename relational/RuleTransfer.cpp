#include "relational/RuleTransfer.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "relational/LearnerFiles.h"
#include "store/ClassLabelRecords.h"
#include "store/UtenteSet.h"

#include <QFile>
#include <QFileInfo>

namespace RuleTransfer {

namespace {

Status Failed(const QString& text)
{
    return Status::Failed(text, PromptIcon::Stop);
}

Status ClassFolder(const QString& login, const QString& className, QString& folder)
{
    QStringList chain;
    if (auto found = LearnerFiles::ClassChain(login, className, chain); !found) return Failed(found.error());
    folder = Paths::UserClassDir(login, chain);
    return Status::Ok();
}

// The stored text of the kind; throws DbError.
QString Stored(Kind kind, const QString& login, const QString& className)
{
    switch (kind) {
    case Kind::Classification: return CUtenteSet().GetClassifRules(login);
    case Kind::CorrectGlobal: return CUtenteSet().GetCorrectGlobalRules(login);
    case Kind::Understanding: return CClassesSet().GetUnderRules(login, className);
    case Kind::None: break;
    }
    return {};
}

void Store(Kind kind, const QString& login, const QString& className, const QString& text)
{
    switch (kind) {
    case Kind::Classification: CUtenteSet().SetClassifRules(login, text); break;
    case Kind::CorrectGlobal: CUtenteSet().SetCorrectGlobalRules(login, text); break;
    case Kind::Understanding: CClassesSet().SetUnderRules(login, className, text); break;
    case Kind::None: break;
    }
}

}  // namespace

Kind KindOf(const QString& word)
{
    if (word == QLatin1String("Classification")) return Kind::Classification;
    if (word == QLatin1String("CorrectGlobal")) return Kind::CorrectGlobal;
    if (word == QLatin1String("Understanding")) return Kind::Understanding;
    return Kind::None;
}

Status StartFolder(Kind kind, const QString& login, const QString& className, QString& folder)
{
    switch (kind) {
    case Kind::Classification: folder = Paths::UserClassifDir(login); return Status::Ok();
    case Kind::CorrectGlobal: folder = Paths::UserLayoutDir(login); return Status::Ok();
    case Kind::Understanding: return ClassFolder(login, className, folder);
    case Kind::None: break;
    }
    folder.clear();
    return Status::Ok();
}

Status ExportFile(Kind kind, const QString& login, const QString& className, QString& path)
{
    QString folder;
    if (Status found = StartFolder(kind, login, className, folder); !found) return found;
    switch (kind) {
    case Kind::Classification: path = folder + QStringLiteral("/classifNaxoDB.rul"); break;
    case Kind::CorrectGlobal: path = folder + QStringLiteral("/correctglobalNaxoDB.rul"); break;
    case Kind::Understanding: path = folder + QLatin1Char('/') + className + QStringLiteral("NaxoDB.rul"); break;
    case Kind::None: path.clear(); break;
    }
    return Status::Ok();
}

Status Import(Kind kind, const QString& login, const QString& className, const QString& path)
{
    if (kind == Kind::None) return Status::Ok();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return Failed(path + QStringLiteral(" not found!"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(path + QStringLiteral(" problems encountered in open operation!"));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failed(path + QStringLiteral(" problems encountered in open operation!"));
    bytes.replace("\r\n", "\n");
    try {
        Store(kind, login, className, QString::fromUtf8(bytes));
    } catch (const VeltraError& error) {
        return Failed(error.text());
    }
    return Status::Ok();
}

Status Export(Kind kind, const QString& login, const QString& className)
{
    if (kind == Kind::None) return Status::Ok();
    QString path;
    if (Status named = ExportFile(kind, login, className, path); !named) return named;
    QString text;
    try {
        text = Stored(kind, login, className);
    } catch (const VeltraError& error) {
        return Failed(error.text());
    }
    if (text.isEmpty()) return Failed(path + QStringLiteral(" not found!"));
    if (auto written = LearnerFiles::WriteFile(path, text); !written) return Failed(written.error());
    return Status::Ok();
}

}  // namespace RuleTransfer
