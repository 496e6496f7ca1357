#include "platform/Settings.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using SettingsTest = TestEnvironment::FreshInstall;

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

}  // namespace

// Reads come from the file as it is at each read: an edit by hand between two reads is seen.
TEST_F(SettingsTest, AnEditOfTheFileIsSeenByTheNextRead)
{
    const QString path = QDir(driveRoot()).filePath(QStringLiteral("edited.ini"));
    Settings::SetFile(path);
    WriteText(path, "[Paths]\nDriveRoot=/first\n[Learning]\nMaxMemoryMB=512\n");
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/first");
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/first");
    EXPECT_EQ(Settings::Value(SettingsKey::ChildMemoryMegabytes).toInt(), 512);
    EXPECT_EQ(Settings::Text(SettingsKey::OcrExecutable, QStringLiteral("absent")), "absent");

    WriteText(path, "[Paths]\nDriveRoot=/other/root\n[Learning]\nMaxMemoryMB=256\n");
    const QVariantList values = Settings::Values({SettingsKey::DriveRoot, SettingsKey::ChildMemoryMegabytes,
                                                  SettingsKey::OcrExecutable});
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toString(), "/other/root");
    EXPECT_EQ(values[1].toInt(), 256);
    EXPECT_FALSE(values[2].isValid());

    // A key the edit adds, one it removes, and the program's own write.
    WriteText(path, "[Paths]\nDriveRoot=/other\n[OcrSection]\nOcrExecutable=/bin/reader\n");
    EXPECT_EQ(Settings::Text(SettingsKey::OcrExecutable), "/bin/reader");
    EXPECT_EQ(Settings::Value(SettingsKey::ChildMemoryMegabytes, 4096).toInt(), 4096);
    ASSERT_TRUE(Settings::SetValue(SettingsKey::DriveRoot, QStringLiteral("/written")));
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot), "/written");

    // Gone, the file gives no values.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(Settings::Text(SettingsKey::DriveRoot, QStringLiteral("none")), "none");
}
