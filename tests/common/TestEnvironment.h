// What every test may rely on: a fresh installation root and settings file of its own,
// and the paths of the project's fixtures and the shared real pages.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

}  // namespace TestEnvironment
