// SANE's virtual scanner (the "test" backend) for tests: SANE reads its configuration from a
// folder of this process's own, whose dll.conf lists only the backends asked for and whose
// test.conf sets the virtual scanner's options.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace SaneTestBackend {

// SANE takes the folder's name once per process, so the folder stays the same and its files
// are written again on every call; they are read when the source manager opens.
inline void Configure(const QStringList& testOptions, const QStringList& backends = {QStringLiteral("test")})
{
    static QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // SANE unloads the backend when the source manager closes; kept resident, what the backend
    // leaves behind is still attributed to it (the leak checker needs the frames).
    static const bool resident = [] {
        for (const char* folder :
             {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane"}) {
            const QString path = QString::fromLatin1(folder) + QStringLiteral("/libsane-test.so.1");
            if (QFileInfo::exists(path) && dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NODELETE))
                return true;
        }
        return false;
    }();
    ASSERT_TRUE(resident) << "SANE's test backend (package libsane1) is not installed";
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
