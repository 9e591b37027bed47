// The built executable itself, on a display of its own (Xvfb): the pointer opens 我的收藏 and the
// chapter of a favourite, the page's 取消收藏 is pressed through the engine's remote debugging
// port, and the bank no longer holds the favourite. Set QUELVO_SMOKE_EXE to run another build.
#include "core/database/datamodule.h"
#include "core/records/marks.h"
#include "support/testbank.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QWebSocket>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::waitFor;

namespace {

// A free loopback port.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Runs a helper to completion within 10 s and returns its trimmed standard output. Standard error
// and the exit code are ignored. The xdotool calls pass `env` so that its DISPLAY points them at
// the private Xvfb server.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs `expression` in every page the engine shows and returns the first non-empty answer.
QString evaluateInPages(quint16 port, const QString &expression) {
    // The engine's debugging port lists its pages as JSON at /json. Only targets whose url starts
    // with quelvo: are tried, each over its own WebSocket. A page that does not connect or answer
    // within 10 s is skipped, and the next one is tried.
    QNetworkAccessManager nam;
    QNetworkReply *reply =
        nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port))));
    waitFor([&] { return reply->isFinished(); }, 10000);
    const QJsonArray targets = QJsonDocument::fromJson(reply->readAll()).array();
    reply->deleteLater();
    for (const QJsonValue &t : targets) {
        const QJsonObject target = t.toObject();
        if (!target.value("url").toString().startsWith(QStringLiteral("quelvo:")))
            continue;
        QWebSocket ws;
        ws.open(QUrl(target.value("webSocketDebuggerUrl").toString()));
        if (!waitFor([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000))
            continue;
        QString answer;
        bool answered = false;
        // The page also sends event messages, so only the reply to the request with id 1 is taken.
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString &message) {
            const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
            if (o.value("id").toInt() != 1)
                return;
            // With returnByValue, the value sits at result.result.value. toString makes any
            // non-string result empty, so an expression ending in a number, like the listener
            // set-up below, runs in every matching page.
            answer = o.value("result").toObject().value("result").toObject().value("value").toString();
            answered = true;
        });
        const QJsonObject call{{"id", 1},
                               {"method", "Runtime.evaluate"},
                               {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
        ws.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
        waitFor([&] { return answered; }, 10000);
        if (!answer.isEmpty())
            return answer;
    }
    return QString();
}

} // namespace

TEST(Executable, UncollectsAFavouriteFromTheFavouritesView) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xvfb.isEmpty() || xdotool.isEmpty()) << "Xvfb and xdotool come with scripts/setup.sh";

    // A copy of the shipped bank with one favourite: question 1 of chapter 1010.
    testsupport::Install install;
    // QFile::copy does not overwrite an existing file, so the old bank is removed first.
    QFile::remove(install.bankFile());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3"), install.bankFile()));
    // Makes the copy writable by its owner whatever the shipped file's mode, since uncollecting
    // has to write to it.
    QFile(install.bankFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    install.copyPictures();
    QFile ini(install.root() + "Quelvo.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Startup]\nSplashIntervalMs=1\n");
    ini.close();
    qint64 favourite = 0;
    // Opens a new DataModule on each call, so every count reads what the application has committed
    // since the last one.
    auto favourites = [&] {
        testsupport::DataModule data(install);
        return data.count(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=1"));
    };
    {
        testsupport::DataModule data(install);
        // The favourite is the chapter's first question by LEVEL_CODE. Its LEVEL_ID also names the
        // page's button, scbt_<id>.
        favourite = data.count(
            "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=1010 order by LEVEL_CODE limit 1");
        // The mark and the chapter's tree nodes are committed together. The block closes the
        // connection before the application opens the bank.
        db::Transaction t(data.dm.connection);
        records::addMark(data.dm, records::MarkKind::Favourite, favourite, 1, 1010);
        records::addTreeNodes(data.dm, records::MarkKind::Favourite, 1010);
        t.commit();
    }
    ASSERT_EQ(favourites(), 1);

    // Its own display, and the application on it.
    QProcess display;
    display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -displayfd 1 makes Xvfb choose a free display number and print it on stdout. This is why the
    // next steps wait for a line.
    display.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    ASSERT_TRUE(display.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return display.canReadLine(); }, 15000));
    // A printed line "99" becomes ":99".
    const QString displayName = QStringLiteral(":") + QString::fromUtf8(display.readLine()).trimmed();
    // A temporary instance directory, so another running copy of the application does not block
    // this one.
    QTemporaryDir lockDir;
    const quint16 port = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QUELVO_HOME", install.root());
    env.insert("QUELVO_INSTANCE_DIR", lockDir.path());
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Opens the engine's debugging port on loopback; evaluateInPages uses this port.
    env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));
    // QUELVO_SMOKE_EXE, when set, replaces the built executable.
    const QString exe = qEnvironmentVariable("QUELVO_SMOKE_EXE", QStringLiteral(VX_PC_EXE));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // The destructor runs on every way out of the test, including a failed ASSERT. It ends the
    // application before the display it draws on.
    struct Stop {
        QProcess &app, &display;
        ~Stop() {
            app.kill();
            app.waitForFinished(5000);
            display.kill();
            display.waitForFinished(5000);
        }
    } stop{app, display};

    // The main window: the visible window of 1033 x 706.
    QString window;
    int left = 0, top = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // More than one visible window may carry the name, so the main window is picked out by
            // its 1033x706 geometry.
            for (const QString &id :
                 run(xdotool, {"search", "--onlyvisible", "--name", "Quelvo"}, env).split('\n')) {
                const QString g = run(xdotool, {"getwindowgeometry", id}, env);
                // xdotool prints Position and Geometry on separate lines, so the dot has to match
                // newlines. The captures are the window's screen position.
                const auto m =
                    QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+).*Geometry: 1033x706"),
                                       QRegularExpression::DotMatchesEverythingOption)
                        .match(g);
                if (m.hasMatch()) {
                    window = id;
                    left = m.captured(1).toInt();
                    top = m.captured(2).toInt();
                    return true;
                }
            }
            return false;
        },
        30000));
    // Turns window-relative coordinates into screen coordinates using the found window's position.
    auto clickAt = [&](int x, int y) {
        run(xdotool, {"mousemove", QString::number(left + x), QString::number(top + y), "click", "1"}, env);
    };
    // The toolbar's 我的收藏 (fourth picture), then the chapter: the third row of the tree, under
    // its subject and section.
    clickAt(6 + 3 * 111 + 55, 34 + 56);
    const QString button = QStringLiteral("scbt_%1").arg(favourite);
    // The expression yields the string 'yes' or '', which fits evaluateInPages' string answers.
    const QString onPage = QStringLiteral("document.getElementById('%1') ? 'yes' : ''").arg(button);
    ASSERT_TRUE(waitFor(
        [&] {
            // 147 + 8 + 26 * 2 + 13 = 220. This is the third row of rows 26 pixels apart, at half
            // a row's height. The click repeats until the page holds the button, which covers a
            // tree or page that is still loading.
            clickAt(60, 147 + 8 + 26 * 2 + 13);
            return evaluateInPages(port, onPage) == QStringLiteral("yes");
        },
        30000))
        << "the favourites page never showed the question";
    // 取消收藏 on the page, clicked with the mouse (a page acts only on the user's input); the bank
    // follows. Where the page lies in the window: the mouse is moved over it and the page says
    // where it felt it.
    evaluateInPages(port, QStringLiteral("window.__at='';document.addEventListener('mousemove',function(e){"
                                         "window.__at=e.clientX+','+e.clientY;});1"));
    // A point inside the page area of the window.
    const int probeX = 600, probeY = 400;
    QStringList felt;
    // Two moves one pixel apart make sure a mousemove event fires even if the pointer already sits
    // on the probe. The page then records probeX + 1.
    ASSERT_TRUE(waitFor([&] {
        run(xdotool, {"mousemove", QString::number(left + probeX), QString::number(top + probeY)}, env);
        run(xdotool, {"mousemove", QString::number(left + probeX + 1), QString::number(top + probeY)}, env);
        felt = evaluateInPages(port, QStringLiteral("window.__at")).split(',');
        return felt.size() == 2;
    }));
    // This is the page's origin within the window. For example, a reported 400,296 gives 601 - 400
    // = 201 and 400 - 296 = 104.
    const int pageLeft = probeX + 1 - felt[0].toInt(), pageTop = probeY - felt[1].toInt();
    // The button is scrolled to the centre of the view before it is measured, so its rounded
    // centre lies on screen.
    const QStringList centre =
        evaluateInPages(
            port, QStringLiteral("(function(){var b=document.getElementById('%1');b.scrollIntoView("
                                 "{block:'center'});var r=b.getBoundingClientRect();"
                                 "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()")
                      .arg(button))
            .split(',');
    ASSERT_EQ(centre.size(), 2);
    // This checks the element is the 取消收藏 button before clicking it.
    EXPECT_EQ(evaluateInPages(port, QStringLiteral("document.getElementById('%1').value").arg(button)),
              QStringLiteral("取消收藏"));
    // Page coordinates plus the page's origin give window coordinates for clickAt.
    clickAt(pageLeft + centre[0].toInt(), pageTop + centre[1].toInt());
    // The bank is polled until the application's delete is visible.
    EXPECT_TRUE(waitFor([&] { return favourites() == 0; }, 15000));
    // A crash during the uncollect would also leave the count unchanged, so the process state is
    // reported separately.
    EXPECT_EQ(app.state(), QProcess::Running)
        << "the application ended: " << (app.exitStatus() == QProcess::CrashExit ? "crashed" : "exited");
}
