#include "relational/RecogniserProcess.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace RecogniserProcess {

QString Run(const KeepWaiting& keepWaiting, int waitMs, const std::function<void()>& started)
{
    const QString folder = Paths::RecogDir();
    if (!QFileInfo(folder).isDir()) return folder + QStringLiteral(" not found!");
    const QString program = Paths::RecogExecutable();
    if (!QFileInfo(program).isFile()) return program + QStringLiteral(" not found!");
    // The recogniser removes an old answer too; a failure here is its to report.
    QFile::remove(Paths::RecogOutputFile());

    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::NotOpen);
    if (!process.waitForStarted()) return program + QStringLiteral(" could not be started: ") + process.errorString();
    if (started) started();
    while (!process.waitForFinished(waitMs)) {
        if (process.state() == QProcess::NotRunning) break;
        if (!keepWaiting()) {
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    return QString();
}

bool ReadAnswer(QString& answer, QString& error)
{
    QFile file(Paths::RecogOutputFile());
    if (!file.open(QIODevice::ReadOnly)) {
        error = Paths::RecogOutputFile() + QStringLiteral(" not found!");
        return false;
    }
    answer = QString::fromUtf8(file.readAll());
    return true;
}

}  // namespace RecogniserProcess
