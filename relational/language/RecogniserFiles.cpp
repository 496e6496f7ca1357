/*
 * Builds the recogniser's report path from a test file's path by putting ".out" in place of its
 * last extension.
 */
#include "relational/language/RecogniserFiles.h"

#include <QFileInfo>

namespace RecogniserFiles {

QString ReportOf(const QString& testFile)
{
    const QFileInfo file(testFile);
    // The folder is kept exactly as written, separators included, by cutting the file name off the
    // end.
    const QString folderPart = testFile.left(testFile.size() - file.fileName().size());
    return folderPart + (file.suffix().isEmpty() ? file.fileName() : file.completeBaseName()) + QStringLiteral(".out");
}

}  // namespace RecogniserFiles
