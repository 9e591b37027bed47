// The update check against a local HTTP server (loopback only).
#include "core/database/datamodule.h"
#include "core/maintenance/updatecheck.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/maintenance/softwareupdate.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash.h"
#include "support/apprun.h"
#include "support/httpserver.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::waitFor;

namespace {

// Builds a description file in the form the server and predate.ini hold it: section File1 with a
// Date key in yyyy-MM-dd form and CRLF line ends. This lets an installed date and a served date
// sit one day apart.
QByteArray description(const QDate &d) {
    return "[File1]\r\nDate=" + d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "\r\n";
}

// The application started on the small bank, its update check pointed at the local server and
// the installed version's description in place.
class UpdateCheck : public ::testing::Test {
protected:
    testsupport::HttpServer server;
    std::unique_ptr<testsupport::AppRun> run;
    MainWindow *Frm_Main = nullptr;
    testsupport::Hooks *hooks = nullptr;
    QElapsedTimer sinceShown; // started when the splash handed over to the main window
    // The date written to predate.ini at start; the tests set every served date relative to it.
    const QDate installed{2024, 5, 1};

    void SetUp() override {
        // Each test starts with the network reported as up; only the button test swaps in a hook
        // it can turn off.
        maintenance::setNetworkStateHook([] { return true; });
    }
    void TearDown() override {
        // The application is torn down while the hook is still set, and the empty hook then
        // restores the default for later tests.
        run.reset();
        maintenance::setNetworkStateHook({});
    }
    // Starts the application; without `automatic` the check due a second after the main window
    // is shown is called off, and the tests run it themselves.
    void start(bool automatic) {
        testsupport::RunOptions options;
        options.waitForMain = false;
        // Runs on the install before the application starts. It appends an Update section that
        // points the check at the local server with a one-second timeout, and it writes the
        // installed description.
        options.prepare = [this](const testsupport::Install &install) {
            QFile ini(install.root() + "Quelvo.ini");
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("[Update]\nBaseAddress=" + server.url().toLatin1() + "\nTimeoutSeconds=1\n");
            ini.close();
            QFile predate(install.root() + "predate.ini");
            ASSERT_TRUE(predate.open(QIODevice::WriteOnly | QIODevice::Truncate));
            predate.write(description(installed));
        };
        run = std::make_unique<testsupport::AppRun>(options);
        ASSERT_TRUE(run->app);
        hooks = &run->hooks;
        Frm_Main = run->main();
        // The clock starts when the splash hands over, so the first test can show that the check
        // waits about a second after the window appears.
        QObject::connect(&run->app->splash(), &SplashScreen::finished, Frm_Main,
                         [this] { sinceShown.start(); });
        ASSERT_TRUE(waitFor([&] { return Frm_Main->isVisible(); }));
        if (!automatic)
            checkTimer()->stop();
    }
    // The main window's timer of the automatic check.
    QTimer *checkTimer() const { return testsupport::find<QTimer>(Frm_Main, "Timer2"); }
    const testsupport::Install &install() const { return run->install; }
    void writeFile(const char *name, const QByteArray &bytes) {
        QFile f(install().root() + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString tmpIni() { return install().root() + "tmp.ini"; }
    // The shell command the check is expected to launch: the updater in the install folder, with a
    // trailing space, as the hooks record it.
    QString updater() { return "shell:" + install().root() + "app_upd "; }
    // True while the check's download is still in flight; runCheck waits for it to turn false.
    bool fetching() { return Frm_Main->softUpdate()->download.busy(); }
    // Runs the automatic check and waits until its fetch has ended; false when the window stopped
    // taking events meanwhile (the check must return at once and never block).
    bool runCheck() {
        // The 20 ms ticker counts how often the event loop turned during the fetch.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        // The timer goes off now: the check runs inside this call.
        QMetaObject::invokeMethod(checkTimer(), "timeout", Qt::DirectConnection);
        // The invoked timeout must come back within 200 ms; the fetch itself ends later, outside
        // the call.
        const qint64 returnedAfter = clock.elapsed();
        const bool ended = waitFor([&] { return !fetching(); }, 5000);
        QCoreApplication::processEvents();
        // At least a third of the possible ticks must have arrived. For example, a 900 ms wait
        // allows 45 ticks and needs 15; a blocked window would get almost none.
        return ended && returnedAfter < 200 && ticks >= clock.elapsed() / 20 / 3;
    }
};

} // namespace

TEST_F(UpdateCheck, RunsOnceASecondAfterTheWindowIsShownAndStartsTheUpdaterAfterTheBox) {
    server.respond(200, description(installed.addDays(1)));
    ASSERT_NO_FATAL_FAILURE(start(true));
    int shellCallsBeforeBox = -1;
    // The box hook records the box's caption and text, and also how many shell calls came before
    // it. A zero count shows that the updater starts only after the box.
    setSystemBoxHook([&](const QString &caption, const QString &text, SystemIcon) {
        hooks->systemBoxes << caption + "|" + text;
        shellCallsBeforeBox = int(hooks->dialogs.size());
    });
    EXPECT_TRUE(checkTimer()->isActive());
    ASSERT_TRUE(waitFor([&] { return !hooks->dialogs.isEmpty(); }, 5000));
    // 900 rather than 1000 leaves room for timer slack around the one-second delay.
    EXPECT_GE(sinceShown.elapsed(), 900);
    EXPECT_EQ(hooks->systemBoxes, QStringList{"信息|软件需要更新"});
    EXPECT_EQ(shellCallsBeforeBox, 0);
    EXPECT_EQ(hooks->dialogs, QStringList{updater()});
    // One request for the description at its fixed path, carrying the headers the check sends.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, QByteArray("/yiyao/nkx/Predate.ini"));
    EXPECT_EQ(server.requests[0].header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_EQ(server.requests[0].header("Accept"), QByteArray("text/html, */*"));
    // The fetched answer is stored byte for byte in tmp.ini before it is compared.
    EXPECT_EQ(testsupport::fileBytes(tmpIni()), description(installed.addDays(1)));
    // Once per run.
    QTest::qWait(1500);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(checkTimer()->isActive());
}

TEST_F(UpdateCheck, ComparesTheFetchedDateWithTheInstalledOneTodayStandingInForWhatIsMissing) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    const QDate today = QDate::currentDate();
    struct Case {
        const char *name;
        QByteArray served;
        QByteArray installedFile; // empty: no predate.ini
        bool due;
    } cases[] = {
        {"a day later", description(installed.addDays(1)), description(installed), true},
        {"the same day", description(installed), description(installed), false},
        {"a day earlier", description(installed.addDays(-1)), description(installed), false},
        {"no section File1, installed before today", "[Other]\r\nDate=1999-01-01\r\n", description(installed),
         true},
        {"no key Date, installed today", "[File1]\r\nVersion=3\r\n", description(today), false},
        {"no predate.ini, served tomorrow", description(today.addDays(1)), QByteArray(), true},
        {"no predate.ini, served yesterday", description(today.addDays(-1)), QByteArray(), false},
    };
    // For example, with no section File1 served, the served date becomes today, which is after
    // 2024-05-01, so the update is due.
    for (const Case &c : cases) {
        hooks->dialogs.clear();
        hooks->systemBoxes.clear();
        // predate.ini is removed each round and written only when the case gives one, so an empty
        // installedFile leaves it absent.
        QFile::remove(install().root() + "predate.ini");
        if (!c.installedFile.isEmpty())
            writeFile("predate.ini", c.installedFile);
        server.respond(200, c.served);
        // The timer was stopped in start, so each case runs exactly one check by hand.
        ASSERT_TRUE(runCheck()) << c.name;
        // tmp.ini holds whatever was served, even when no date could be read from it.
        EXPECT_EQ(testsupport::fileBytes(tmpIni()), c.served) << c.name;
        EXPECT_EQ(hooks->systemBoxes, c.due ? QStringList{"信息|软件需要更新"} : QStringList()) << c.name;
        EXPECT_EQ(hooks->dialogs, c.due ? QStringList{updater()} : QStringList()) << c.name;
    }
}

TEST_F(UpdateCheck, AFailedFetchWritesNothingSaysNothingAndNeverBlocksTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    // A port that was listening and is then closed gives an address on which nobody answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const QString nobody =
        QStringLiteral("http://127.0.0.1:%1/yiyao/nkx/Predate.ini").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char *name;
        int status; // 0: the server accepts and never answers
        QString address;
    } cases[] = {
        {"not found", 404, server.url() + "yiyao/nkx/Predate.ini"},
        {"redirected", 302, server.url() + "yiyao/nkx/Predate.ini"},
        {"silent server", 0, server.url() + "yiyao/nkx/Predate.ini"},
        {"nobody listening", 200, nobody},
        {"not an http address", 200, "file://" + install().root() + "predate.ini"},
    };
    for (const Case &c : cases) {
        if (c.status == 0)
            server.stayQuiet();
        else
            server.respond(c.status, description(installed.addDays(30)));
        // The check address is changed in the running application's values, so each case reaches
        // its own target without a restart.
        run->app->runValues().sChkURL = c.address;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(runCheck()) << c.name;
        if (c.status == 0) {
            EXPECT_GE(clock.elapsed(), 900) << c.name; // given up after the configured second
        }
        // No tmp.ini appears after a failed fetch, whatever the status or address.
        EXPECT_FALSE(QFile::exists(tmpIni())) << c.name;
        EXPECT_TRUE(hooks->systemBoxes.isEmpty()) << c.name;
        EXPECT_TRUE(hooks->dialogs.isEmpty()) << c.name;
    }
}

TEST_F(UpdateCheck, TheButtonFetchesItselfAndSaysWhatItFound) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    bool connected = false;
    // The hook now reads `connected`, so the first press sees no network and gets its dialog
    // before any request reaches the server.
    maintenance::setNetworkStateHook([&] { return connected; });
    testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_SoftUpdate"));
    EXPECT_EQ(hooks->dialogs, QStringList{"0:请检查网络连接"});
    EXPECT_TRUE(server.requests.isEmpty());

    connected = true;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // The configured address is kept so that most cases use the local server while one swaps in
    // the closed port.
    const QString address = run->app->runValues().sChkURL;
    struct Case {
        const char *name;
        int status; // 0: the server accepts and never answers
        QByteArray served;
        QString address;
        QStringList shown;
    } cases[] = {
        {"newer", 200, description(installed.addDays(1)), address, {"0:软件需要更新", updater()}},
        {"same", 200, description(installed), address, {"0:已经是最新版本"}},
        // A description fetched earlier says nothing about today's server.
        {"not found", 404, QByteArray(), address, {"0:无法连接升级服务器，请检查网络后再试！"}},
        {"nobody listening",
         200,
         QByteArray(),
         nobody + "yiyao/nkx/Predate.ini",
         {"0:无法连接升级服务器，请检查网络后再试！"}},
        {"silent server", 0, QByteArray(), address, {"0:无法连接升级服务器，请检查网络后再试！"}},
    };
    // Each round first plants a tmp.ini five days newer than the installed date; the failing cases
    // must still report no connection.
    for (const Case &c : cases) {
        hooks->dialogs.clear();
        writeFile("tmp.ini", description(installed.addDays(5))); // an older fetch's answer
        if (c.status == 0)
            server.stayQuiet();
        else
            server.respond(c.status, c.served);
        run->app->runValues().sChkURL = c.address;
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_SoftUpdate"));
        // The window goes on while it fetches, with the busy cursor; a second press does nothing.
        EXPECT_TRUE(Frm_Main->softUpdate()->checking()) << c.name;
        EXPECT_TRUE(QApplication::overrideCursor()) << c.name;
        // This second press comes while the first fetch is still running and must add nothing to
        // the dialogs.
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_SoftUpdate"));
        ASSERT_TRUE(waitFor([&] { return !Frm_Main->softUpdate()->checking(); }, 5000)) << c.name;
        // The busy cursor is gone once checking ends, whatever the outcome.
        EXPECT_FALSE(QApplication::overrideCursor()) << c.name;
        EXPECT_EQ(hooks->dialogs, c.shown) << c.name;
    }
    // The button reports only through dialogs; the system box appears only in the automatic
    // check's tests.
    EXPECT_TRUE(hooks->systemBoxes.isEmpty());
}
