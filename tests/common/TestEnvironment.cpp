#include "tests/common/TestEnvironment.h"

#include "platform/Database.h"
#include "platform/Settings.h"

#include <QDir>

namespace TestEnvironment {

namespace {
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

}  // namespace TestEnvironment
