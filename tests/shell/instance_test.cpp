// Single instance, with two real processes of the application.
#include "support/testbank.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondStartExitsAtOnceAndAStartAfterACrashSucceeds) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    install.copyPictures();
    QTemporaryDir lockDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVO_HOME", install.root());
    env.insert("QUELVO_INSTANCE_DIR", lockDir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    auto start = [&](QProcess &p) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VX_PC_EXE), {});
        return p.waitForStarted(10000);
    };
    QProcess first;
    ASSERT_TRUE(start(first));
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    ASSERT_TRUE(start(second));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(install.root() + "log").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill(); // a crash: the lock goes with the process
    first.waitForFinished(5000);
    QProcess third;
    ASSERT_TRUE(start(third));
    QThread::msleep(1500);
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(5000);
}
