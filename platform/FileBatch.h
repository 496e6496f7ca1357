// The files one command writes, held until all of them are made: Commit then writes each
// through a temporary file renamed into place, so a command cancelled or failed before it
// leaves every file as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class CFileBatch {
public:
    // A later Put of the same path replaces the bytes held for it.
    void Put(const QString& path, QByteArray bytes);
    QStringList Paths() const;
    // Writes the held files in the order first put and forgets them. Throws FileError; the
    // files written before the failing one stay.
    void Commit();

    // Into `held` when there is one, else onto the disk at once.
    static void Write(CFileBatch* held, const QString& path, QByteArray bytes);

private:
    std::vector<std::pair<QString, QByteArray>> m_files;
};
