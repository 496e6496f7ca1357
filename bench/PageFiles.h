// The page images a bench is given on its command line.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// A file stands as it is; a folder gives its images whose names match `patterns`, in name
// order, then those of its sub-folders.
inline QStringList PagesOf(const QStringList& arguments, const QStringList& patterns)
{
    QStringList pages;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            pages << info.absoluteFilePath();
            continue;
        }
        QDir dir(info.absoluteFilePath());
        for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name)) pages << dir.filePath(name);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            pages << PagesOf({dir.filePath(sub)}, patterns);
    }
    return pages;
}
