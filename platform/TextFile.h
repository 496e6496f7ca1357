// Small text-file and path routines the whole program shares.
#pragma once

#include "platform/Problem.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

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
// Appends the bytes at the end of the file in one write, creating the file when it is
// missing. A failed or short write cuts the file back to its length before the call, so the
// file gains all of the bytes or none of them. Throws FileError on failure.
void AppendToFile(const QString& path, const QByteArray& bytes);
