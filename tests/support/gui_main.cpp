// Test entry for tests that need a QApplication and the browser engine.
#include "gui/browser/pagebrowser.h"
#include "gui/kit/guardedapplication.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// The tests never reach another machine: a request to any address but the loopback one goes to
// a proxy on a closed loopback port and fails at once (the main window's update check fires a
// second after it is shown, towards the configured server).
class LoopbackOnly : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override {
        const QString host = query.peerHostName();
        const bool outward = query.queryType() != QNetworkProxyQuery::TcpServer && !host.isEmpty() &&
                             host != QStringLiteral("localhost") && !QHostAddress(host).isLoopback();
        if (!outward)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};
} // namespace

int main(int argc, char **argv) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox refuses to run as root (containers, CI).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The user's preferences go to Qt's test folder, starting from the defaults each run.
    QStandardPaths::setTestModeEnabled(true);
    // The tests' own lock and socket folder: never the one of a Quelvo the developer has open.
    static QTemporaryDir instanceDir;
    if (qEnvironmentVariableIsEmpty("QUELVO_INSTANCE_DIR"))
        qputenv("QUELVO_INSTANCE_DIR", QFile::encodeName(instanceDir.path()));
    // And their own preferences file: test programs run side by side.
    qputenv("QUELVO_PREFERENCES", QFile::encodeName(instanceDir.path() + QStringLiteral("/preferences.ini")));
    quelvo::pages::PageBrowser::registerSchemes();
    quelvo::GuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnly);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
