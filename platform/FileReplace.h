// Replacing a whole file so that its path always names a complete file: the new content is
// made beside it and renamed over it in one step.
#pragma once

#include <QByteArray>
#include <QString>

namespace FileReplace {

// Renames `from` over `to` in one step: `to` names the old file or the new one, never
// nothing. False when the rename failed (both files are then as they were).
bool RenameOver(const QString& from, const QString& to);
// Copies `from` to a temporary file beside `to`, then renames it over `to`. False when any
// step failed; `to` is then as it was and no temporary file is left.
bool CopyOver(const QString& from, const QString& to);
// Writes the bytes to a temporary file beside `to`, then renames it over `to`, without
// waiting for the disk to hold them: for files the program writes again from what it keeps,
// which a crash of the machine may leave at their previous content. A new file gets the
// permissions of the one it replaces. A file that already holds the bytes is left as it is.
// False when any step failed, as CopyOver.
bool WriteOver(const QString& to, const QByteArray& bytes);

// The whole of the regular file at `path`, read straight from the system: for the small
// files read again at every analysis. False when it cannot be opened or read, or when a
// `size` is given and the file is of another size.
bool ReadWhole(const QString& path, QByteArray& bytes, qint64 size = -1);

}  // namespace FileReplace
