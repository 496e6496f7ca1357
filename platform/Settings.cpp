#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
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
// Text of INI lines: no control codes but tabs and line ends, valid UTF-8, and every line
// a section, a comment, a key with its value, or the continuation of the one before.
// QSettings reads nearly any bytes as some keys and would write only those back.
bool LooksLikeIni(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return false;
    bool continued = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        for (QChar c : raw)
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\r') return false;
        const bool ok = continued || line.isEmpty() || line.startsWith(u'[') || line.startsWith(u';') ||
                        line.startsWith(u'#') || line.contains(u'=');
        if (!ok) return false;
        continued = line.endsWith(u'\\');
    }
    return true;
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

QString ReadProblem()
{
    const QString path = FilePath();
    if (!QFileInfo::exists(path)) return QString();
    QFile file(path);
    const bool readable = file.open(QIODevice::ReadOnly);
    const bool ini = readable && LooksLikeIni(file.readAll());
    file.close();
    const QSettings s(path, QSettings::IniFormat);
    if (ini && s.status() == QSettings::NoError) return QString();
    return QStringLiteral("The settings file %1 cannot be read (%2). The program runs on its default settings and "
                          "writes nothing to that file. Mend it, or move it away to start afresh.")
        .arg(QDir::toNativeSeparators(path), readable ? QStringLiteral("it is not in the settings format")
                                                      : file.errorString());
}

bool SetValue(const QString& key, const QVariant& value)
{
    // The file may hold the database password: it is made owner-only before anything is
    // written to it, and a rewrite keeps the mode of the file it replaces.
    const QString path = FilePath();
    // A rewrite keeps only what could be read: a file that cannot be read is left alone.
    if (!ReadProblem().isEmpty()) return false;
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
    if (!ReadProblem().isEmpty()) return;
    QSettings s(FilePath(), QSettings::IniFormat);
    s.remove(key);
    s.sync();
}

}  // namespace Settings
