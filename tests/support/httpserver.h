/*
 * Serves HTTP on a loopback port the system picks. Each connection's bytes collect per socket
 * until the blank line that ends the headers. The request is then recorded in `requests` and,
 * unless stayQuiet() is in force, answered with the status and body last given to respond(), after
 * which the connection is closed. respond() and stayQuiet() affect only requests completed after
 * the call. Sockets are held by guarded pointer, so the destructor deletes only those not already
 * destroyed.
 */
#pragma once
// A tiny HTTP server on the loopback address for the update tests: it answers every request with
// one fixed response, or accepts connections and never answers.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class HttpServer {
public:
    struct Request {
        QByteArray head; // request line and headers, as received
        QByteArray path;
        QByteArray header(const QByteArray &name) const {
            for (const QByteArray &line : head.split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return line.mid(colon + 1).trimmed();
            }
            return {};
        }
    };

    HttpServer() {
        // Port 0 lets the system choose a free port, which url() then reads back.
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several connections, so the queue is drained.
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                sockets_ << s;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
            }
        });
    }
    ~HttpServer() {
        for (const QPointer<QTcpSocket> &s : sockets_)
            delete s.data();
    }

    // "http://127.0.0.1:<port>/"
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    void respond(int status, const QByteArray &body) {
        silent_ = false;
        status_ = status;
        body_ = body;
    }
    void stayQuiet() { silent_ = true; }

    QList<Request> requests;

private:
    void read(QTcpSocket *s) {
        // Headers may arrive in pieces, so they are buffered per socket.
        QByteArray &buffer = pending_[s];
        buffer += s->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        r.head = buffer.left(end);
        // The second space-separated word: "GET /a HTTP/1.1" gives "/a".
        r.path = r.head.split(' ').value(1);
        requests << r;
        // Cleared, so a later request on the same socket starts fresh.
        buffer.clear();
        if (silent_)
            return;
        QByteArray answer =
            "HTTP/1.1 " + QByteArray::number(status_) + (status_ == 200 ? " OK" : " Not Found") +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body_.size()) +
            "\r\nConnection: close\r\n\r\n" + body_;
        s->write(answer);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
    QHash<QTcpSocket *, QByteArray> pending_;
    bool silent_ = false;
    int status_ = 200;
    QByteArray body_;
};

} // namespace testsupport
