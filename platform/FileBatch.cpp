/*
 * Holds path and bytes pairs in the order first put and writes them with WriteWholeFileBytes at
 * Commit; Write lets a caller pass a batch or none.
 */
#include "platform/FileBatch.h"

#include "platform/TextFile.h"

void CFileBatch::Put(const QString& path, QByteArray bytes)
{
    for (auto& [held, content] : m_files)
        if (held == path) {
            content = std::move(bytes);
            return;
        }
    m_files.emplace_back(path, std::move(bytes));
}

QStringList CFileBatch::Paths() const
{
    QStringList paths;
    for (const auto& file : m_files) paths.append(file.first);
    return paths;
}

void CFileBatch::Commit()
{
    // The list is emptied before any write, so after a throw the batch holds nothing and the
    // unwritten files are dropped.
    const auto files = std::exchange(m_files, {});
    for (const auto& [path, bytes] : files) WriteWholeFileBytes(path, bytes);
}

void CFileBatch::Write(CFileBatch* held, const QString& path, QByteArray bytes)
{
    if (held)
        held->Put(path, std::move(bytes));
    else
        WriteWholeFileBytes(path, bytes);
}
