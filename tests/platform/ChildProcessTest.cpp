// Children that must not outlive their starter.
#include "platform/ChildProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace {

class ChildProcessTest : public TestEnvironment::FreshInstall {};

}  // namespace

TEST_F(ChildProcessTest, AChildIsKilledWhenTheThreadThatStartedItEnds)
{
    // As a workbench killed while a learner runs: the learner goes with it, whatever it does.
    const QString program = driveRoot() + "/sleeper";
    // The script replaces its shell with sleep through exec, so the spawned pid is the sleeping
    // process itself. Owner-only read, write and execute permission is enough to run it.
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    qint64 pid = 0;
    QString error;
    // Spawn runs on a thread that is joined at once, so that thread has already ended before the
    // wait below begins. A pid of zero means the start failed, with the reason left in error.
    std::thread([&] { pid = ChildProcess::Spawn(program, driveRoot(), &error, {}, {"--max-memory", "64"}, true); }).join();
    ASSERT_GT(pid, 0) << error.toStdString();
    int status = 0;
    // The wait blocks until the child ends. Ending by SIGKILL, rather than exiting after 600
    // seconds, shows that the end of its starting thread killed it.
    ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(ChildProcessTest, AProgramThatCannotStartSaysWhy)
{
    QString error;
    // A missing program and a missing working folder both give pid 0. Each gives an error that
    // begins with the program path and a colon.
    EXPECT_EQ(ChildProcess::Spawn(driveRoot() + "/absent", driveRoot(), &error), 0);
    EXPECT_TRUE(error.startsWith(driveRoot() + "/absent: ")) << error.toStdString();
    EXPECT_EQ(ChildProcess::Spawn("/bin/true", driveRoot() + "/no/such/folder", &error), 0);
    EXPECT_TRUE(error.startsWith("/bin/true: ")) << error.toStdString();
}
