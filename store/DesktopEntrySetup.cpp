#include "store/DesktopEntrySetup.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

namespace Installation {

namespace {

const QString kEntryName = QStringLiteral("veltra.desktop");
const QString kIconName = QStringLiteral("veltra.svg");

// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> Contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// The path as the one argument of an Exec line: plain when it holds only path characters,
// else quoted with the characters the desktop entry format reserves escaped (each backslash
// doubled once more for the value itself, each % doubled for the field codes).
QString ExecArgument(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch()) return path;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\");
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// The resources' entry with the main group's Exec line naming the executable, and the mark.
QByteArray EntryFor(const QByteArray& entryTemplate, const QString& executable)
{
    QStringList lines = QString::fromUtf8(entryTemplate).split(u'\n');
    bool inMainGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) inMainGroup = line == QStringLiteral("[Desktop Entry]");
        if (inMainGroup && line.startsWith(QStringLiteral("Exec="))) {
            lines[i] = QStringLiteral("Exec=%1 %f").arg(ExecArgument(executable));
            lines.insert(i + 1, QLatin1String(kDesktopEntryMark));
            break;
        }
    }
    return lines.join(u'\n').toUtf8();
}

bool IsOurs(const QByteArray& entry)
{
    return entry.split('\n').contains(QByteArray(kDesktopEntryMark));
}

// Writes the file when its contents differ; reports what it did. Answers whether it wrote.
bool WriteIfChanged(const QString& path, const QByteArray& contents, Report& report)
{
    const std::optional<QByteArray> existing = Contents(path);
    if (existing == contents) return false;
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Cannot create the folder %1.").arg(folder));
    WriteWholeFileBytes(path, contents);
    report.created.append((existing ? QStringLiteral("file %1 (updated)") : QStringLiteral("file %1")).arg(path));
    return true;
}

// The settings file of a workbench started without $VELTRA_SETTINGS.
QString OwnSettingsFile()
{
    const QSettings own(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KOLPA"),
                        QStringLiteral("Veltra++"));
    return QFileInfo(own.fileName()).absoluteFilePath();
}

// Lets the desktop know of the entry's file type at once; the entry works without it too.
void UpdateDesktopDatabase(const QString& applicationsFolder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) return;
    QProcess process;
    process.start(tool, {applicationsFolder});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

void InstallDesktopEntry(const QString& resourcesFolder, const QString& executable, Report& report)
{
    if (executable.isEmpty()) return;
    const QFileInfo program(executable);
    if (!program.isFile() || !program.isExecutable()) return;
    // A line break in the path would end the Exec line early.
    const QString absolute = program.absoluteFilePath();
    if (std::any_of(absolute.begin(), absolute.end(), [](QChar c) { return c.unicode() < 0x20; })) return;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) return;

    const std::optional<QByteArray> entryTemplate = Contents(resourcesFolder + u'/' + kEntryName);
    const std::optional<QByteArray> icon = Contents(resourcesFolder + u'/' + kIconName);
    if (!entryTemplate || !icon) {
        report.warnings.append(QStringLiteral("No desktop entry to install (looked for %1 and %2 in %3).")
                                   .arg(kEntryName, kIconName, resourcesFolder));
        return;
    }

    const QString applications = dataHome + QStringLiteral("/applications");
    const QString entryPath = applications + u'/' + kEntryName;
    const std::optional<QByteArray> existing = Contents(entryPath);
    if (existing ? !IsOurs(*existing) : QFileInfo::exists(entryPath)) return;

    const bool entryWritten = WriteIfChanged(entryPath, EntryFor(*entryTemplate, absolute), report);
    WriteIfChanged(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + kIconName, *icon, report);
    if (entryWritten) UpdateDesktopDatabase(applications);
}

bool IsDesktopInstallation()
{
    if (QFileInfo(Settings::FilePath()).absoluteFilePath() != OwnSettingsFile()) return false;
    const QString installPath = Settings::Text(SettingsKey::InstallPath);
    if ((!installPath.isEmpty() && installPath != QLatin1String("NULL")) ||
        !Settings::Text(SettingsKey::DriveRoot).isEmpty())
        return true;
    return Paths::DriveRoot() == QDir::cleanPath(QDir::homePath());
}

void InstallDesktopEntryIfDesktopInstallation(const QString& resourcesFolder, const QString& executable, Report& report)
{
    if (IsDesktopInstallation()) {
        InstallDesktopEntry(resourcesFolder, executable, report);
        return;
    }
    report.notes.append(QStringLiteral("No desktop entry: started from the desktop, the workbench would open the "
                                       "installation %1 names, not this one.")
                            .arg(OwnSettingsFile()));
}

}  // namespace Installation
