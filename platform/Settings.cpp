#include "platform/Settings.h"

#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringDecoder>
#include <mutex>
#include <vector>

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

// The settings file's bytes as last parsed, and what was asked of them since: a read that
// finds the file holding the same bytes answers from here without parsing it again (every
// analysis asks for the installation's folders). Any edit, by this program or by hand,
// changes the bytes.
struct FoundValue {
    bool found = false;
    QVariant value;
};
struct KeptValues {
    QString path;
    QByteArray bytes;
    QHash<QString, FoundValue> values;
};
std::mutex g_keptMutex;
KeptValues g_kept;

// The answers of a file that cannot be read are those of no file: every value its default.
std::vector<FoundValue> Read(const QStringList& keys)
{
    const QString path = Settings::FilePath();
    std::vector<FoundValue> answers(static_cast<std::size_t>(keys.size()));
    // QSettings parses the file itself, which a writer may have replaced (whole) since its bytes
    // were checked: its answers stand when the file then holds checked bytes too.
    for (int attempt = 0; attempt < 3; ++attempt) {
        answers.assign(answers.size(), FoundValue{});
        QByteArray bytes;
        if (!FileReplace::ReadWhole(path, bytes)) return answers;
        std::vector<qsizetype> missing;
        {
            std::lock_guard lock(g_keptMutex);
            const bool same = g_kept.path == path && g_kept.bytes == bytes;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const auto kept = same ? g_kept.values.constFind(keys[i]) : g_kept.values.constEnd();
                if (kept != g_kept.values.constEnd())
                    answers[static_cast<std::size_t>(i)] = *kept;
                else
                    missing.push_back(i);
            }
        }
        if (missing.empty()) return answers;
        if (LooksLikeIni(bytes)) {
            QSettings s(path, QSettings::IniFormat);
            const bool parsed = s.status() == QSettings::NoError;
            for (qsizetype i : missing)
                answers[static_cast<std::size_t>(i)] =
                    parsed ? FoundValue{s.contains(keys[i]), s.value(keys[i])} : FoundValue{};
            QByteArray after;
            if (!FileReplace::ReadWhole(path, after)) continue;
            if (after != bytes) {
                if (LooksLikeIni(after)) return answers;
                continue;
            }
        }
        std::lock_guard lock(g_keptMutex);
        if (g_kept.path != path || g_kept.bytes != bytes) g_kept = KeptValues{path, bytes, {}};
        for (qsizetype i : missing) g_kept.values.insert(keys[i], answers[static_cast<std::size_t>(i)]);
        return answers;
    }
    answers.assign(answers.size(), FoundValue{});
    return answers;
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
    const FoundValue answer = Read({key}).front();
    return answer.found ? answer.value : fallback;
}

QVariantList Values(const QStringList& keys)
{
    QVariantList values;
    values.reserve(keys.size());
    for (const FoundValue& answer : Read(keys)) values.push_back(answer.value);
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
    return Read({key}).front().found;
}

void Remove(const QString& key)
{
    if (!ReadProblem().isEmpty()) return;
    QSettings s(FilePath(), QSettings::IniFormat);
    s.remove(key);
    s.sync();
}

}  // namespace Settings
