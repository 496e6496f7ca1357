/*
 * Checks that installing the desktop entry writes veltra.desktop and the veltra.svg icon under
 * XDG_DATA_HOME, which the fixture points into the test's own folder. Each test makes a small
 * executable file with MakeProgram and calls Installation::InstallDesktopEntry with the resources
 * folder and that path. It then checks the Report's created and warnings lists and the files on
 * disk. SetUp saves XDG_DATA_HOME and TearDown restores it, or unsets it if it was unset before,
 * so the environment is as it was after every test.
 */
#include "store/DesktopEntrySetup.h"
#include "platform/TextFile.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Points the user's data folder into the test's own folder, never the real home.
class DesktopEntrySetupTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        // Both the value and whether the variable existed are kept, because an unset variable and
        // an empty one differ; TearDown unsets it in the first case instead of setting it to an
        // empty value.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_dataHome = driveRoot() + QStringLiteral("/data");
        // QFile::encodeName turns the path into the local 8-bit file name encoding, the form the
        // environment holds.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
        m_resources = TestEnvironment::SourceDir() + QStringLiteral("/resources");
    }
    void TearDown() override
    {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        FreshInstall::TearDown();
    }
    // An executable file at `path` (made with its folder).
    QString MakeProgram(const QString& path)
    {
        // The parent folder is made first. After the shell header is written, the owner execute
        // bit is added; the last test shows that a file without it is treated as no program at
        // all.
        QDir().mkpath(QFileInfo(path).path());
        WriteWholeFile(path, QStringLiteral("#!/bin/sh\n"));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QString entry() const { return m_dataHome + QStringLiteral("/applications/veltra.desktop"); }
    QString icon() const { return m_dataHome + QStringLiteral("/icons/hicolor/scalable/apps/veltra.svg"); }
    QStringList execLines() const
    {
        // Whole lines starting with "Exec=", kept as a list so tests can also check there is
        // exactly one.
        return ReadWholeFile(entry()).split(u'\n').filter(QRegularExpression(QStringLiteral("^Exec=")));
    }

    QString m_dataHome;
    QString m_resources;

private:
    QByteArray m_savedDataHome;
    bool m_hadDataHome = false;
};

}  // namespace

// The first install reports the entry and then the icon, each prefixed "file ", with no warnings.
// The entry has a single Exec line with the bare path and %f, the image/tiff MIME type and the
// icon name, and the icon is a copy of the resource file. A second install with the same program
// reports nothing created.
TEST_F(DesktopEntrySetupTest, InstallsTheEntryForTiffWithTheProgramsPathAndItsIconOnce)
{
    const QString program = MakeProgram(driveRoot() + QStringLiteral("/bin/veltra"));
    Installation::Report report;
    Installation::InstallDesktopEntry(m_resources, program, report);

    EXPECT_EQ(report.created, (QStringList{"file " + entry(), "file " + icon()}));
    EXPECT_TRUE(report.warnings.isEmpty());
    const QString text = ReadWholeFile(entry());
    EXPECT_EQ(execLines(), QStringList{"Exec=" + program + " %f"});
    EXPECT_TRUE(text.contains("MimeType=image/tiff;"));
    EXPECT_TRUE(text.contains("Icon=veltra"));
    EXPECT_EQ(ReadWholeFile(icon()), ReadWholeFile(m_resources + "/veltra.svg"));

    Installation::Report again;
    Installation::InstallDesktopEntry(m_resources, program, again);
    EXPECT_TRUE(again.created.isEmpty()) << again.created.join(", ").toStdString();
}

// Moving the program rewrites the entry (reported with " (updated)") and restores the icon
// overwritten with "<svg/>". An entry whose content the installer did not write is left as it is,
// and so is the icon, with nothing reported.
TEST_F(DesktopEntrySetupTest, UpdatesItsOwnEntryWhenTheProgramMovedButLeavesAnotherAsItIs)
{
    Installation::Report report;
    Installation::InstallDesktopEntry(m_resources, MakeProgram(driveRoot() + QStringLiteral("/old/veltra")), report);
    WriteWholeFile(icon(), QStringLiteral("<svg/>"));
    const QString moved = MakeProgram(driveRoot() + QStringLiteral("/new place/it's \"$HOME\" 100%/veltra"));
    Installation::InstallDesktopEntry(m_resources, moved, report);
    // The literal decodes to it's \\"\\$HOME\\" 100%% in the file. The path is quoted because it
    // has a space. The quote and the dollar sign get a backslash, and that backslash is itself
    // doubled by the general string escaping. The percent sign is doubled, and the apostrophe
    // needs nothing.
    EXPECT_EQ(execLines(),
              QStringList{"Exec=\"" + driveRoot() + "/new place/it's \\\\\"\\\\$HOME\\\\\" 100%%/veltra\" %f"});
    EXPECT_EQ(ReadWholeFile(icon()), ReadWholeFile(m_resources + "/veltra.svg"));
    EXPECT_TRUE(report.created.contains("file " + entry() + " (updated)"));

    const QString theirs = QStringLiteral("[Desktop Entry]\nType=Application\nName=Mine\nExec=/opt/mine %f\n");
    WriteWholeFile(entry(), theirs);
    WriteWholeFile(icon(), QStringLiteral("<svg/>"));
    Installation::Report left;
    Installation::InstallDesktopEntry(m_resources, moved, left);
    EXPECT_TRUE(left.created.isEmpty());
    EXPECT_EQ(ReadWholeFile(entry()), theirs);
    EXPECT_EQ(ReadWholeFile(icon()), "<svg/>");
}

// An empty path, a path that does not exist and a file without the execute bit each leave both
// lists empty, and the data folder is never even created.
TEST_F(DesktopEntrySetupTest, AnUnknownProgramInstallsNothingAndSaysNothing)
{
    const QString notExecutable = driveRoot() + QStringLiteral("/plain");
    WriteWholeFile(notExecutable, QStringLiteral("text"));
    for (const QString& program : {QString(), driveRoot() + QStringLiteral("/missing/veltra"), notExecutable}) {
        Installation::Report report;
        Installation::InstallDesktopEntry(m_resources, program, report);
        EXPECT_TRUE(report.created.isEmpty() && report.warnings.isEmpty()) << program.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(m_dataHome));
}
