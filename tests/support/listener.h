#pragma once
// A loopback listener that counts the connections made to it, for tests that show nothing
// reaches out.
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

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

// The same for datagrams (a STUN server's side): counts those that arrive.
struct CountingDatagramListener {
    QUdpSocket socket;
    int datagrams = 0;
    CountingDatagramListener() {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                socket.receiveDatagram();
                ++datagrams;
            }
        });
    }
    bool listening() const { return socket.state() == QAbstractSocket::BoundState; }
    QString port() const { return QString::number(socket.localPort()); }
};

// A WebRTC configuration (JavaScript) naming a STUN server over UDP on `stun` and a TURN server
// over TCP on `turn`, both on loopback.
inline QString loopbackIceServers(const CountingDatagramListener &stun, const CountingListener &turn) {
    return QStringLiteral("{iceServers:[{urls:'stun:127.0.0.1:%1'},{urls:'turn:127.0.0.1:%2?"
                          "transport=tcp',username:'u',credential:'c'}]}")
        .arg(stun.port(), turn.port());
}

} // namespace testsupport
