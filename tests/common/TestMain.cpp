// Runs every test inside a QApplication on the offscreen platform, with the scripted
// prompt service in force and the settings pointed at a file of the test run's own.
#include "tests/common/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// Leaks the leak checker reports inside third-party libraries, never in our frames:
// psqlodbc keeps a connection's error record when the server refuses a login; SANE's virtual
// scanner drops its reader's buffers when a scan is ended with sane_cancel, as every scan is.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:psqlodbcw.so\nleak:libsane-test.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestEnvironment::Global);
    return RUN_ALL_TESTS();
}
