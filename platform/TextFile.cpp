#include "platform/TextFile.h"

#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

namespace {
// One byte, or nothing at the end of the file.
bool ReadByte(QIODevice& file, char& byte)
{
    const qint64 n = file.read(&byte, 1);
    if (n < 0) throw FileError(QStringLiteral("Error reading %1").arg(file.errorString()));
    return n == 1;
}
}  // namespace

QString ReadLine(QIODevice& file)
{
    auto* named = qobject_cast<QFileDevice*>(&file);
    return ReadLine(file, named ? named->fileName() : QString());
}

QString ReadLine(QIODevice& file, const QString& fileName)
{
    QByteArray line;
    char byte = 0;
    bool got = ReadByte(file, byte);
    while (got && byte == ' ') got = ReadByte(file, byte);
    while (got && byte != '\n' && byte != '\r') {
        line.append(byte);
        got = ReadByte(file, byte);
    }
    if (line.isEmpty() && !got && fileName.contains(QLatin1String(".lay"))) return QStringLiteral("End Layout");
    return QString::fromUtf8(line);
}

QString IntToString(int value)
{
    return QString::number(value);
}

QString BackslashToSlash(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString GetCurrentDriveLetter()
{
    return Paths::DriveRoot();
}

QString ReadWholeFile(const QString& path, Problems* problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 length = file.size();
    QByteArray bytes = file.read(length);
    const bool shortRead = bytes.size() < length;
    file.close();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    if (shortRead && problems)
        problems->push_back(Problem{QStringLiteral("Not enought memory\nCss trunched!"), PromptIcon::None});
    return QString::fromUtf8(bytes);
}

void WriteWholeFileBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void AppendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw FileError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const qint64 before = file.size();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (written) return;
    const QString reason = file.errorString();
    file.resize(before);
    throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void WriteWholeFile(const QString& path, const QString& text)
{
    WriteWholeFileBytes(path, text.toUtf8());
}
