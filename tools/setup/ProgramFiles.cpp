/*
 * Installs built programs by copying their bytes into place, and creates the learner's empty start
 * file. InstallProgram compares the built file with the installed one and rewrites the target only
 * when they differ. It writes through QSaveFile, so the target is replaced only when commit
 * succeeds. Both functions create missing folders first and throw FileError when a folder or file
 * cannot be written.
 */
#include "tools/setup/ProgramFiles.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Installation {

namespace {

// Reads the whole file at once; ok is false and the result empty when the file cannot be opened.
QByteArray Contents(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    return ok ? file.readAll() : QByteArray();
}

}  // namespace

void InstallProgram(const QString& built, const QString& target, Report& report)
{
    bool readable = false;
    const QByteArray program = Contents(built, readable);
    if (!readable) {
        report.warnings.append(QStringLiteral("%1 is not there; %2 was not installed.").arg(built, target));
        return;
    }
    bool installed = false;
    // An installed copy with the same bytes is left alone and not reported. A missing target reads
    // as empty with installed false, so it is written even when the built program is itself empty.
    if (Contents(target, installed) == program && installed) return;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw FileError(QStringLiteral("Cannot create the folder of %1.").arg(target));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size())
        throw FileError(QStringLiteral("Cannot write %1.").arg(target));
    // Owner may read, write and execute; group and others may read and execute.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    if (!file.commit()) throw FileError(QStringLiteral("Cannot write %1.").arg(target));
    report.created.append(target);
}

void CreateStartFile(const QString& path, Report& report)
{
    // An existing start file, empty or not, is kept as it is and not reported.
    if (QFileInfo::exists(path)) return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FileError(QStringLiteral("Cannot create the folder of %1.").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit())
        throw FileError(QStringLiteral("Cannot write %1.").arg(path));
    report.created.append(path);
}

}  // namespace Installation
