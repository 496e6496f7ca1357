#include "platform/Settings.h"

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

QString Text(const QString& key, const QString& fallback)
{
    return Value(key, fallback).toString();
}

bool SetValue(const QString& key, const QVariant& value)
{
    QSettings s(FilePath(), QSettings::IniFormat);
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
