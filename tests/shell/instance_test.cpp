// Single instance, with two real processes of the application.
#include "core/database/connection.h"
#include "support/testbank.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

// Three real processes share one installation and one lock folder. The first must stay up. The
// second must leave within three seconds with code 0 and no output or log. The third is started
// after the first is killed and must come up, so the lock is released by the process ending even
// without a tidy exit.
TEST(SingleInstance, SecondStartExitsAtOnceAndAStartAfterACrashSucceeds) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    install.copyPictures();
    // QUELVO_INSTANCE_DIR points the lock at this temporary folder, so a copy of the application
    // already running elsewhere cannot decide the outcome.
    QTemporaryDir lockDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVO_HOME", install.root());
    env.insert("QUELVO_INSTANCE_DIR", lockDir.path());
    // The offscreen platform lets the processes start without a display, and the web engine
    // sandbox is switched off through its environment variable.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Every start gets the same environment, so all processes share the installation and the lock
    // folder; the ten seconds only bound the process launch, not the application's start-up.
    auto start = [&](QProcess &p) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VX_PC_EXE), {});
        return p.waitForStarted(10000);
    };
    QProcess first;
    ASSERT_TRUE(start(first));
    // The pause gives the first process time to take the lock before the second starts; if it were
    // too short the second could win the lock and the check would prove nothing.
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    ASSERT_TRUE(start(second));
    QElapsedTimer t;
    t.start();
    // The five-second wait only keeps the test from hanging; the three-second check below is the
    // requirement that a refused start exits at once.
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    // An empty log folder shows the refused start left before writing any log.
    EXPECT_TRUE(QDir(install.root() + "log").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // kill sends SIGKILL, so none of the first process's own clean-up code runs.
    first.kill(); // a crash: the lock goes with the process
    first.waitForFinished(5000);
    QProcess third;
    ASSERT_TRUE(start(third));
    QThread::msleep(1500);
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(5000);
}

// The two processes get different lock folders but the same installation, so the lock must follow
// the installation. A marker held by someone else in the shared temporary folder must not stop the
// first start.
TEST(SingleInstance, OneInstancePerInstallationWhateverTheLockFoldersAndNoneFromASharedFolder) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    install.copyPictures();
    QTemporaryDir userA, userB, sharedTmp;
    // Owner-only permissions make each folder look like one user's private runtime folder.
    QFile::setPermissions(userA.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(userB.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Someone else holds the marker an older build kept in the shared temporary folder.
    const QByteArray shared =
        QFile::encodeName(sharedTmp.path() + QStringLiteral("/VX_MUTEX-%1.lock").arg(getuid()));
    // The descriptor stays open with an exclusive flock for the whole test, standing for another
    // process holding the shared marker; LOCK_NB makes flock fail at once instead of waiting.
    const int held = ::open(shared.constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto environment = [&](const QString &runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUELVO_HOME", install.root());
        // Removing QUELVO_INSTANCE_DIR leaves the application to choose its lock folder from
        // XDG_RUNTIME_DIR and TMPDIR, the variables under test.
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

// Skipped unless run as root, because setpriv below can only switch to another user with root
// rights.
TEST(UserFolder, AnInstallationUsersCannotWriteKeepsTheirRecordsInTheirOwnFolder) {
    if (::getuid() != 0)
        GTEST_SKIP() << "starting the application as another user needs root";
    // The built installation copied under a root-owned folder, as a system-wide installation.
    QTemporaryDir root;
    // The root folder is not writable by group or others, so the user the application runs as
    // cannot write into the installation.
    ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                       QFile::ExeOther));
    const QString opt = root.path() + "/opt/quelvo/";
    const QString app = QStringLiteral(QUELVO_APP_DIR) + "/";
    // The empty string makes the installation root itself one of the folders created.
    for (const QString &folder : {QString(), QStringLiteral("data"), QStringLiteral("Images")})
        ASSERT_TRUE(QDir().mkpath(opt + folder));
    for (const QString &file : QDir(app + "Images").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(app + "Images/" + file, opt + "Images/" + file));
    for (const QString &file :
         {QStringLiteral("Vx_Pc"), QStringLiteral("Quelvo.ini"), QStringLiteral("data/Vx_Data.db3")})
        ASSERT_TRUE(QFile::copy(app + file, opt + file)) << file.toStdString();
    // The shipped bank's bytes are kept so the end of the test can prove the installation's copy
    // was never written.
    const QByteArray shipped = testsupport::fileBytes(opt + "data/Vx_Data.db3");
    // A fresh home of an unprivileged user.
    const QString home = root.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    // The home is given to user and group 65534, the ids the application runs under, so it can
    // create its data folder there.
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);

    QProcess p;
    // The environment starts empty rather than from the system one, so nothing of root's, such as
    // its home, reaches the application.
    QProcessEnvironment env;
    env.insert("HOME", home);
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    p.setProcessEnvironment(env);
    // setpriv sets the real and effective user and group ids and drops supplementary groups before
    // running the installed executable.
    p.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", opt + "Vx_Pc"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The first start copies the shipped bank to the user's data folder and works there: its
    // home panel makes the study tables in that copy.
    const QString copy = home + "/.local/share/Quelvo/data/Vx_Data.db3";
    // The copy is opened with the test key. A missing file, a bank that fails to open, or one
    // without study_latest all count as not yet written, so polling continues.
    auto hasStudyTables = [&] {
        if (!QFile::exists(copy))
            return false;
        quelvo::db::Connection c(QStringLiteral("check"));
        try {
            quelvo::db::openBank(c, copy, testsupport::kKey);
            return c.scalar("select count(*) from sqlite_master where name='study_latest'") == 1;
        } catch (const std::exception &) {
            return false;
        }
    };
    bool written = false;
    // Polls every 200 ms for at most about twenty seconds, stopping early once the tables appear
    // or the process has ended.
    for (int i = 0; i < 100 && !written && p.state() == QProcess::Running; ++i) {
        QThread::msleep(200);
        written = hasStudyTables();
    }
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(written) << p.readAllStandardError().toStdString();
    // The installation's bank is untouched, and the installation holds no log of the user's.
    EXPECT_EQ(testsupport::fileBytes(opt + "data/Vx_Data.db3"), shipped);
    // A log folder may exist in the installation as long as it holds no files.
    EXPECT_FALSE(QDir(opt + "log").exists() && !QDir(opt + "log").entryList(QDir::Files).isEmpty());
}
