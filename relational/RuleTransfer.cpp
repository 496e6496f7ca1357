/*
 * Finds where a task's rules live for a user and moves their text between a file and the store.
 * StartFolder and ExportFile both go through ChainOf, which looks up the class's folder chain only
 * for per-class tasks. Import and Export then store or read the text through StoreRules and
 * StoredRules, and turn a VeltraError from them into the stop message.
 */
#include "relational/RuleTransfer.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "relational/LearnerFiles.h"
#include "store/UtenteSet.h"

#include <QFile>
#include <QFileInfo>

namespace RuleTransfer {

namespace {

Status Failed(const QString& text)
{
    return Status::Failed(text, PromptIcon::Stop);
}

// The chain of the class of a per-class task; empty for any other task.
Status ChainOf(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
               QStringList& chain)
{
    chain.clear();
    if (!task.perClass) return Status::Ok();
    // No class is a class the user does not have.
    const ClassLabelName named = className.value_or(ClassLabelName::FromStore(QString()));
    // The lookup's own error text becomes the stop message.
    if (auto found = LearnerFiles::ClassChain(login, named, chain); !found) return Failed(found.error());
    return Status::Ok();
}

}  // namespace

Status StartFolder(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                   QString& folder)
{
    QStringList chain;
    if (Status found = ChainOf(task, login, className, chain); !found) return found;
    // For a task that is not per class the chain is empty, so this is the task's own folder.
    folder = Paths::TaskFolder(task, login, chain);
    return Status::Ok();
}

Status ExportFile(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                  QString& path)
{
    QStringList chain;
    if (Status found = ChainOf(task, login, className, chain); !found) return found;
    path = Paths::TaskFilePath(task, TaskFile::RuleExport, login, chain);
    return Status::Ok();
}

Status Import(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
              const QString& path)
{
    // isFile is false for a folder as well, so a folder path also counts as not found.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return Failed(path + QStringLiteral(" not found!"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(path + QStringLiteral(" problems encountered in open operation!"));
    QByteArray bytes = file.readAll();
    // A read error after a good open gets the same message as a failed open.
    if (file.error() != QFileDevice::NoError)
        return Failed(path + QStringLiteral(" problems encountered in open operation!"));
    bytes.replace("\r\n", "\n");
    try {
        // The whole text replaces the stored one; a store failure comes back as its error text.
        StoreRules(task, login, className, QString::fromUtf8(bytes));
    } catch (const VeltraError& error) {
        return Failed(error.text());
    }
    return Status::Ok();
}

Status Export(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className)
{
    QString path;
    // The path is found first, so the message for an empty store can name it.
    if (Status named = ExportFile(task, login, className, path); !named) return named;
    QString text;
    try {
        text = StoredRules(task, login, className);
    } catch (const VeltraError& error) {
        return Failed(error.text());
    }
    // Nothing is written in that case, so an earlier export file stays as it was.
    if (text.isEmpty()) return Failed(path + QStringLiteral(" not found!"));
    if (auto written = LearnerFiles::WriteFile(path, text); !written) return Failed(written.error());
    return Status::Ok();
}

}  // namespace RuleTransfer
