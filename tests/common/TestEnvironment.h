// What every test may rely on: a fresh installation root and settings file of its own,
// and the paths of the project's fixtures and the shared real pages.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace TestEnvironment {

// Installs a settings file in a temporary folder for the whole run.
class Global : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// A fixture with its own drive root (and so installation root) and settings file.
// Settings written by one test are gone for the next.
class FreshInstall : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString driveRoot() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Sets an environment variable for a scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

QString SourceDir();     // the project's source folder
QString TestDataDir();   // tests/data
QString RealPagesDir();  // data/pages of the repository: real scans with their licences

// The whole file's bytes; `ifMissing` when it cannot be read (a test that tells a missing
// file from an empty one names a text no file holds).
QByteArray ReadBytes(const QString& path, const QByteArray& ifMissing = {});

// A ground-truth region of a development page (NAME.zones beside the page, one
// "left top width height KIND" a line): its box in image pixels, inclusive, and its role
// ("Text:paragraph", "Separator", ...). Each test takes the boxes to its own units.
struct ZoneRegion {
    int left, top, width, height;
    QString kind;
};
std::vector<ZoneRegion> ReadZones(const QString& path);  // none when the file is missing

// A file that costs seconds to make, made once for every run of this test program's build
// and shared by its tests, each run by ctest in a process of its own: the path of the file
// `make` writes to the path it is given, keyed on `inputs` and on the test program itself
// (whose code makes it). Made anew while missing; empty when `make` fails. Callers copy it,
// never change it.
QString SharedFile(const QString& name, const QByteArray& inputs, const std::function<bool(const QString&)>& make);

}  // namespace TestEnvironment
