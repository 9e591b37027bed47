// Single instance, with two real processes of the application.
#include "support/testbank.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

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

TEST(SingleInstance, OneInstancePerInstallationWhateverTheLockFoldersAndNoneFromASharedFolder) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    install.copyPictures();
    QTemporaryDir userA, userB, sharedTmp;
    QFile::setPermissions(userA.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(userB.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Someone else holds the marker an older build kept in the shared temporary folder.
    const QByteArray shared =
        QFile::encodeName(sharedTmp.path() + QStringLiteral("/VX_MUTEX-%1.lock").arg(getuid()));
    const int held = ::open(shared.constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto environment = [&](const QString &runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUELVO_HOME", install.root());
        env.remove("QUELVO_INSTANCE_DIR");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("TMPDIR", sharedTmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return env;
    };
    QProcess first;
    first.setProcessEnvironment(environment(userA.path()));
    first.start(QStringLiteral(VX_PC_EXE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QThread::msleep(1500);
    EXPECT_EQ(first.state(), QProcess::Running) << "a lock held in the shared folder stopped the start";

    // Another lock folder (another TMPDIR or runtime folder) on the same installation: refused.
    QProcess second;
    second.setProcessEnvironment(environment(userB.path()));
    second.start(QStringLiteral(VX_PC_EXE), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
    ::close(held);
}
