/*
 * Keeps settings and files apart between tests. Global gives the whole run a temporary folder and
 * settings file. Each FreshInstall swaps in a folder of its own and, on teardown, points the
 * settings back at the run's file before deleting its own. The thread's database connection is
 * closed at every swap, so it never outlives the settings it was opened from. The remaining
 * functions restore environment variables, read files and zone lists, give source paths, and cache
 * costly files across test processes.
 */
#include "tests/common/TestEnvironment.h"

#include "platform/Database.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestEnvironment {

namespace {
// Null outside Global's SetUp/TearDown; FreshInstall::TearDown then leaves the settings file as it
// is.
std::unique_ptr<QTemporaryDir> g_globalDir;
}

void Global::SetUp()
{
    g_globalDir = std::make_unique<QTemporaryDir>();
    Settings::SetFile(g_globalDir->filePath(QStringLiteral("settings.ini")));
    Settings::SetValue(SettingsKey::DriveRoot, g_globalDir->path());
}

void Global::TearDown()
{
    Db::CloseThreadConnection();
    Settings::SetFile({});
    g_globalDir.reset();
}

void FreshInstall::SetUp()
{
    Db::CloseThreadConnection();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    Settings::SetFile(m_dir->filePath(QStringLiteral("settings.ini")));
    Settings::SetValue(SettingsKey::DriveRoot, m_dir->path());
}

void FreshInstall::TearDown()
{
    Db::CloseThreadConnection();
    // The settings move back to the run's file before m_dir.reset deletes the folder holding this
    // test's file.
    if (g_globalDir) Settings::SetFile(g_globalDir->filePath(QStringLiteral("settings.ini")));
    m_dir.reset();
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

QByteArray ReadBytes(const QString& path, const QByteArray& ifMissing)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : ifMissing;
}

std::vector<ZoneRegion> ReadZones(const QString& path)
{
    std::vector<ZoneRegion> regions;
    for (const QByteArray& line : ReadBytes(path).split('\n')) {
        // "10 20 30 40 Separator" gives five fields and one region. Lines with any other count of
        // fields, including the blank line after a final newline, are skipped, and a non-numeric
        // number field becomes 0.
        const QStringList f = QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts);
        if (f.size() == 5) regions.push_back({f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4]});
    }
    return regions;
}

QString SourceDir()
{
    const QByteArray env = qgetenv("VELTRA_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(VELTRA_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

QString TestDataDir()
{
    return SourceDir() + QStringLiteral("/tests/data");
}

QString RealPagesDir()
{
    return SourceDir() + QStringLiteral("/data/pages");
}

QString SharedFile(const QString& name, const QByteArray& inputs, const std::function<bool(const QString&)>& make)
{
    // The key covers the inputs and the program's path, size and modification time, so a rebuilt
    // program gets a new name. The name uses the first 16 hex digits of the SHA-256, for example
    // shared-test-files/Blocks.dtr-<16 hex digits> beside the program.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(inputs);
    key.addData(program.canonicalFilePath().toUtf8());
    key.addData(QByteArray::number(program.size()));
    key.addData(QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
    const QString folder = program.absolutePath() + QStringLiteral("/shared-test-files");
    const QString path = folder + u'/' + name + u'-' + QString::fromLatin1(key.result().toHex().left(16));
    if (QFileInfo::exists(path)) return path;
    if (!QDir().mkpath(folder)) return {};
    // Made beside it and renamed whole, so no test ever reads half a file; where two tests
    // make it at once, the first rename stands and the other's copy goes.
    const QString part = path + QStringLiteral(".part") + QString::number(QCoreApplication::applicationPid());
    // The partial file carries the process id, so processes making the file at once never write to
    // the same partial file.
    if (!make(part)) {
        QFile::remove(part);
        return {};
    }
    if (!QFile::rename(part, path)) QFile::remove(part);
    // When the rename fails because another process's file already stands at the path, that file
    // is returned.
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace TestEnvironment
