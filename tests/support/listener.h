#pragma once
// A loopback listener that counts the connections made to it, for tests that show nothing
// reaches out.
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

struct CountingListener {
    QTcpServer server;
    int connections = 0;
    CountingListener() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                s->deleteLater();
            }
        });
    }
    bool listening() const { return server.isListening(); }
    QString port() const { return QString::number(server.serverPort()); }
};

} // namespace testsupport
