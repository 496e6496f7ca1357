// Small text-file and path routines the whole program shares.
#pragma once

#include "platform/Problem.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

// Next line of an open file: leading spaces (not tabs) skipped, ended by LF or CR (consumed,
// not returned). At the end of the file with nothing read it answers "End Layout" when the
// file's name contains ".lay", else "". A CR LF pair reads as a line and then an empty line.
// Throws FileError on a read error.
QString ReadLine(QIODevice& file);
// The same, with the name that decides the end-of-file answer given explicitly.
QString ReadLine(QIODevice& file, const QString& fileName);

// Decimal text of a 32-bit value, "-" first when negative.
QString IntToString(int value);

// A copy of the path with every backslash turned into a forward slash.
QString BackslashToSlash(QString path);

// The drive root, the folder every installation path starts from (see Paths).
QString GetCurrentDriveLetter();

// Whole content of a text file (UTF-8) up to its first zero byte; "" when it cannot be
// opened (nothing is reported). A short read adds "Not enought memory\nCss trunched!" to
// `problems` when given, and the part read is answered.
QString ReadWholeFile(const QString& path, Problems* problems = nullptr);

// Creates or truncates the file and writes the text exactly (UTF-8, no line-end
// translation), through a temporary file renamed into place. Throws FileError on failure.
void WriteWholeFile(const QString& path, const QString& text);
// Bytes as they are, same guarantees.
void WriteWholeFileBytes(const QString& path, const QByteArray& bytes);
// Appends the bytes at the end of the file; a missing or empty file is given
// `headOfNewFile` first. Appends to one file, and reads through ReadAppendedFile, take turns
// (a lock file beside it, AppendLockOf), so none of them sees another's append half-way.
// The file gains all of the bytes or none of them: a failed or short write cuts it back at
// once, and an append that a killed program left half-way is cut back by the next append or
// read, since an append in progress is noted beside the file (AppendNoteOf) until its last
// byte is written. Answers only once the bytes are in the file whole. Throws FileError on
// failure, also when another program holds the file for more than two minutes.
void AppendToFile(const QString& path, const QByteArray& bytes, const QByteArray& headOfNewFile = {});
// The whole file, once no append to it is under way and an interrupted one is cut back.
// Throws FileError when it cannot be read.
QByteArray ReadAppendedFile(const QString& path);
// Removes the file and the note of an interrupted append to it, once no append to it is
// under way. Throws FileError when either cannot be removed.
void RemoveAppendedFile(const QString& path);
// Replaces the file with what `rewrite` makes of its whole content, no append coming between
// the read and the write (they take turns as appends do); `rewrite` answers nothing to leave
// the file as it is. Throws FileError, and lets what `rewrite` throws through.
void RewriteAppendedFile(const QString& path,
                         const std::function<std::optional<QByteArray>(const QByteArray&)>& rewrite);
// Cuts the file back to its length before an append that did not finish, and drops the note
// of it. Answers whether it cut anything; a note that does not fit the file (the file was
// replaced meanwhile, or the append had ended) is dropped and the file left as it is. Waits
// for an append under way. Throws FileError when the file cannot be cut.
bool RecoverInterruptedAppend(const QString& path);
// The note of an append in progress, and the lock appends to the file take turns on.
QString AppendNoteOf(const QString& path);
QString AppendLockOf(const QString& path);
