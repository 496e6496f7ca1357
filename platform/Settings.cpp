#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_file;

QString DefaultFile()
{
    const QByteArray env = qgetenv("VELTRA_SETTINGS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KOLPA"), QStringLiteral("Veltra++"));
    return s.fileName();
}
}  // namespace

namespace Settings {

QString FilePath()
{
    std::lock_guard lock(g_mutex);
    return g_file.isEmpty() ? DefaultFile() : g_file;
}

void SetFile(const QString& path)
{
    std::lock_guard lock(g_mutex);
    g_file = path;
}

QVariant Value(const QString& key, const QVariant& fallback)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

QVariantList Values(const QStringList& keys)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    QVariantList values;
    values.reserve(keys.size());
    for (const QString& key : keys) values.push_back(s.value(key));
    return values;
}

QString Text(const QString& key, const QString& fallback)
{
    return Value(key, fallback).toString();
}

bool SetValue(const QString& key, const QVariant& value)
{
    // The file may hold the database password: it is made owner-only before anything is
    // written to it, and a rewrite keeps the mode of the file it replaces.
    const QString path = FilePath();
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            !QFileInfo::exists(path))
            return false;
    }
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool Contains(const QString& key)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    return s.contains(key);
}

void Remove(const QString& key)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    s.remove(key);
    s.sync();
}

}  // namespace Settings
