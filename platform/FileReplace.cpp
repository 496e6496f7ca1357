/*
 * Replaces files by making a temporary file in the target's directory and renaming it over the
 * target with rename(2), so a reader sees either the old file or the new one, whole. CopyOver
 * streams another file into the temporary file. WriteOver first asks Holds, through ReadWhole,
 * whether the target already has the bytes, and writes only when it does not. ReadWhole uses POSIX
 * calls so that it can check type and size before reading.
 */
#include "platform/FileReplace.h"

#include "platform/FaultPoint.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplace {

bool RenameOver(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool CopyOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    // The temporary file sits beside the target so that the rename stays within one file system.
    QTemporaryFile temporary(to + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (temporary.write(buffer, n) != n) return false;
    }
    if (!temporary.flush()) return false;
    // Lets a test stop or act between a complete temporary file and the rename.
    FaultPoint::Reach("copy-over:written");
    if (!RenameOver(temporary.fileName(), to)) return false;
    // Auto-removal is turned off only after the rename succeeded, so every earlier return deletes
    // the temporary file.
    temporary.setAutoRemove(false);
    return true;
}

namespace {

// Whether `path` already holds exactly `bytes`: reading a small file back costs far less than
// replacing it, which makes the file system push the new content to the disk at the rename.
bool Holds(const QString& path, const QByteArray& bytes)
{
    QByteArray held;
    // Passing the expected size lets a file of another size fail at fstat without being read.
    return ReadWhole(path, held, bytes.size()) && held == bytes;
}

}  // namespace

bool ReadWhole(const QString& path, QByteArray& bytes, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Only a regular file counts, and a given size must match exactly; an empty file reads as true
    // with no bytes.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (size < 0 || info.st_size == size);
    if (ok) bytes.resize(static_cast<qsizetype>(info.st_size));
    for (qsizetype got = 0; ok && got < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;  // none: the file was cut short meanwhile
        got += n > 0 ? n : 0;
    }
    ::close(fd);
    return ok;
}

bool WriteOver(const QString& to, const QByteArray& bytes)
{
    if (Holds(to, bytes)) return true;
    QTemporaryFile temporary(to + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) return false;
    const QFileInfo old(to);
    // A new file gets read and write for the owner and read for group and others.
    temporary.setPermissions(old.exists() ? old.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) return false;
    if (!RenameOver(temporary.fileName(), to)) return false;
    temporary.setAutoRemove(false);
    return true;
}

}  // namespace FileReplace
