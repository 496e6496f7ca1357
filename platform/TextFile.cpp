#include "platform/TextFile.h"

#include "platform/Errors.h"
#include "platform/FaultPoint.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileDevice>
#include <QLockFile>
#include <QSaveFile>
#include <chrono>
#include <sys/stat.h>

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

namespace {
// The file's identity on its device, so a note is never applied to a file that replaced it.
QByteArray FileIdentity(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino));
}
}  // namespace

QString AppendNoteOf(const QString& path)
{
    return path + QStringLiteral(".append");
}

namespace {
// A live appender holds the lock from its look at the note to its last byte, so the holder
// of the lock sees only notes of appenders that are gone. A lock whose owner has died is
// taken over at once; by its age only after an hour, for a lock file its maker was killed
// before it could sign.
constexpr std::chrono::minutes kAppendLockWait{2};
constexpr std::chrono::hours kUnsignedLockAge{1};

class AppendLock {
public:
    explicit AppendLock(const QString& path) : m_lock(AppendLockOf(path))
    {
        m_lock.setStaleLockTime(kUnsignedLockAge);
        if (m_lock.tryLock()) return;
        FaultPoint::Reach("append:waiting");
        if (!m_lock.tryLock(kAppendLockWait))
            throw FileError(m_lock.error() == QLockFile::LockFailedError
                                ? QStringLiteral("Cannot write %1: another program is writing it.").arg(path)
                                : QStringLiteral("Cannot write %1: its lock %2 cannot be made.")
                                      .arg(path, AppendLockOf(path)));
    }

private:
    QLockFile m_lock;
};

bool RecoverWhileLocked(const QString& path)
{
    QFile note(AppendNoteOf(path));
    if (!note.exists()) return false;
    // "<length before> <length after> <identity>"; a note cut short was written before the
    // append began, so the file holds nothing of it.
    QByteArrayList fields;
    if (note.open(QIODevice::ReadOnly)) fields = note.readAll().trimmed().split(' ');
    note.close();
    bool cut = false;
    if (fields.size() == 3) {
        bool beforeOk = false;
        bool afterOk = false;
        const qint64 before = fields[0].toLongLong(&beforeOk);
        const qint64 after = fields[1].toLongLong(&afterOk);
        QFile file(path);
        const qint64 size = file.exists() ? file.size() : -1;
        if (beforeOk && afterOk && fields[2] == FileIdentity(path) && before <= size && size < after) {
            if (!file.resize(before))
                throw FileError(QStringLiteral("Cannot repair %1: %2").arg(path, file.errorString()));
            cut = true;
        }
    }
    if (!note.remove()) throw FileError(QStringLiteral("Cannot remove %1: %2").arg(note.fileName(), note.errorString()));
    return cut;
}

void AppendWhileLocked(const QString& path, const QByteArray& head, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw FileError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const qint64 before = file.size();
    const QByteArray all = before == 0 ? head + bytes : bytes;
    QFile note(AppendNoteOf(path));
    const QByteArray noted = QByteArray::number(before) + ' ' + QByteArray::number(before + all.size()) + ' ' +
                             FileIdentity(path) + '\n';
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) || note.write(noted) != noted.size() || !note.flush()) {
        const QString reason = note.errorString();
        note.remove();
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(note.fileName(), reason));
    }
    note.close();
    const qsizetype half = all.size() / 2;
    bool written = file.write(all.constData(), half) == half && file.flush();
    FaultPoint::Reach("append:half-written");
    written = written && file.write(all.constData() + half, all.size() - half) == all.size() - half && file.flush();
    // Whole means the file ends exactly where this append was to end.
    written = written && file.size() == before + all.size();
    if (!written) {
        const QString reason = file.errorString();
        file.resize(before);
        note.remove();
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    file.close();
    // The bytes are in whole; a note left behind no longer fits the file and is dropped by
    // the next append or read.
    note.remove();
}
}  // namespace

QString AppendLockOf(const QString& path)
{
    return path + QStringLiteral(".lock");
}

bool RecoverInterruptedAppend(const QString& path)
{
    const AppendLock lock(path);
    return RecoverWhileLocked(path);
}

void AppendToFile(const QString& path, const QByteArray& bytes, const QByteArray& headOfNewFile)
{
    const AppendLock lock(path);
    RecoverWhileLocked(path);
    AppendWhileLocked(path, headOfNewFile, bytes);
}

namespace {
QByteArray ReadWhileLocked(const QString& path)
{
    RecoverWhileLocked(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Error reading %1").arg(file.errorString()));
    return bytes;
}
}  // namespace

QByteArray ReadAppendedFile(const QString& path)
{
    const AppendLock lock(path);
    return ReadWhileLocked(path);
}

void RemoveAppendedFile(const QString& path)
{
    // An appender makes the file before its note and its bytes: with neither there, an
    // append under way lands after this removal, and taking the lock (a synced lock file)
    // would only cost every caller that finds nothing to remove.
    if (!QFile::exists(path) && !QFile::exists(AppendNoteOf(path))) return;
    const AppendLock lock(path);
    for (const QString& gone : {path, AppendNoteOf(path)}) {
        QFile file(gone);
        if (file.exists() && !file.remove())
            throw FileError(QStringLiteral("Cannot remove %1: %2").arg(gone, file.errorString()));
    }
}

void RewriteAppendedFile(const QString& path, const std::function<std::optional<QByteArray>(const QByteArray&)>& rewrite)
{
    const AppendLock lock(path);
    if (const std::optional<QByteArray> bytes = rewrite(ReadWhileLocked(path))) WriteWholeFileBytes(path, *bytes);
}

void WriteWholeFile(const QString& path, const QString& text)
{
    WriteWholeFileBytes(path, text.toUtf8());
}
