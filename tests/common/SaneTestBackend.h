// SANE's virtual scanner (the "test" backend) for tests: SANE, in the scanner helper this
// process starts, reads its configuration from a folder of this process's own, whose
// dll.conf lists only the backends asked for and whose test.conf sets the virtual scanner's
// options.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SaneTestBackend {

// The folder stays the same and its files are written again on every call; a helper reads
// them when the source manager opens and starts it.
inline void Configure(const QStringList& testOptions, const QStringList& backends = {QStringLiteral("test")})
{
    static QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The scanner helper loads it; here it is only looked for.
    static const bool installed = [] {
        for (const char* folder :
             {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane"})
            if (QFileInfo::exists(QString::fromLatin1(folder) + QStringLiteral("/libsane-test.so.1"))) return true;
        return false;
    }();
    ASSERT_TRUE(installed) << "SANE's test backend (package libsane1) is not installed";
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
    const auto write = [](const QString& path, const QStringList& lines) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines) file.write(line.toUtf8() + '\n');
    };
    write(dir.filePath(QStringLiteral("dll.conf")), backends);
    write(dir.filePath(QStringLiteral("test.conf")), testOptions);
}

}  // namespace SaneTestBackend
