#pragma once
// A throwaway PostgreSQL server for the report-server tests: initdb into a temporary folder, a
// free loopback port, trust authentication; stopped and removed at the end of its scope. Run as
// the "postgres" user when the tests run as root (the server refuses root).
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ThrowawayPostgres {
public:
    ThrowawayPostgres();
    ~ThrowawayPostgres();
    // False (with `error()` set) when no server could be started on this machine. With
    // `passwords`, connections over TCP must log in with a password (SCRAM); psql, over the
    // server's own socket, needs none.
    bool start(bool passwords = false);
    void stop();
    // Starts the stopped server again on the same port and data.
    bool restart();
    // Server settings ("-c name=value …") for the next start.
    void setServerOptions(const QString &options) { options_ = options; }
    // The server's processes' CPU time so far, in seconds (user and system).
    double cpuSeconds() const;
    int port() const { return port_; }
    QString error() const { return error_; }
    // An ODBC connection text for the PostgreSQL Unicode driver.
    QString connection() const;
    // Runs SQL through psql; returns its output, and the error after it when a statement failed.
    QString psql(const QString &sql) const;

private:
    QString run(const QStringList &command, int *rc = nullptr) const;
    bool launch();
    QTemporaryDir dir_;
    QString bin_;
    int port_ = 0;
    bool running_ = false;
    QString error_;
    QString options_;
};

// A free loopback port (nothing listens on it when this returns).
int freeLoopbackPort();

} // namespace testsupport
