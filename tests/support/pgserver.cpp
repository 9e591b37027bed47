/*
 * Drives PostgreSQL's command-line tools as child processes to keep a server in the object's
 * temporary folder. start() initialises a cluster under data/, picks a port and calls launch().
 * launch() starts the server with pg_ctl, with its Unix socket in the same folder. restart()
 * relaunches on the saved port, and stop() shuts down at once. Every tool call goes through run(),
 * which switches to the postgres user when the process is root. An empty bin_ means no
 * installation was found, and start() then fails with error_ set.
 */
#include "support/pgserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

namespace testsupport {

// Port 0 makes the system pick a free port, and its number is read before the socket closes.
int freeLoopbackPort() {
    QTcpServer s;
    s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const int port = s.serverPort();
    s.close();
    return port;
}

ThrowawayPostgres::ThrowawayPostgres() {
    // The last entry in the listing's name order is taken, so of "14" and "16" it is "16".
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!versions.isEmpty())
        bin_ = QStringLiteral("/usr/lib/postgresql/") + versions.last() + QStringLiteral("/bin/");
}

ThrowawayPostgres::~ThrowawayPostgres() {
    stop();
}

QString ThrowawayPostgres::run(const QStringList &command, int *rc) const {
    QStringList args = command;
    QString program = args.takeFirst();
    // For root the call becomes "runuser -u postgres -- <program> <args>". The prepends run in
    // reverse for that reason.
    if (::getuid() == 0) {
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    QProcess p;
    // Started in the server's own folder: the test may run from a folder the postgres user cannot
    // enter, and the tools' warnings about it must not be read as their answer.
    p.setWorkingDirectory(dir_.path());
    p.start(program, args);
    // The exit code is reported as -1 when the tool crashed rather than exited.
    p.waitForFinished(60000);
    if (rc)
        *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // On failure stderr is appended so the caller sees the tool's complaint; on success only
    // stdout is the answer.
    if (rc && *rc != 0)
        return QString::fromUtf8(p.readAllStandardOutput()) + err;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool ThrowawayPostgres::start(bool passwords) {
    if (bin_.isEmpty()) {
        error_ = QStringLiteral("PostgreSQL is not installed");
        return false;
    }
    const QString data = dir_.path() + QStringLiteral("/data");
    if (::getuid() == 0) {
        // The server runs as postgres: it owns the folder.
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), dir_.path()});
    }
    int rc = 0;
    // Local socket connections are trusted. TCP uses SCRAM or trust depending on `passwords`. The
    // superuser is postgres, and the cluster uses UTF-8 with no locale.
    const QString out = run({bin_ + QStringLiteral("initdb"), QStringLiteral("-D"), data,
                             QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("--auth-host"),
                             passwords ? QStringLiteral("scram-sha-256") : QStringLiteral("trust"),
                             QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                             QStringLiteral("UTF8"), QStringLiteral("--no-locale")},
                            &rc);
    if (rc != 0) {
        error_ = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // The port is kept in port_, so restart() comes back on the same one.
    port_ = freeLoopbackPort();
    return launch();
}

bool ThrowawayPostgres::restart() {
    // Needs a start() that already found the tools and chose a port, and the server must be
    // stopped.
    return !running_ && !bin_.isEmpty() && port_ != 0 && launch();
}

bool ThrowawayPostgres::launch() {
    const QString data = dir_.path() + QStringLiteral("/data");
    int rc = 0;
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off %3")
                                .arg(port_)
                                .arg(dir_.path(), options_);
    // With -w, pg_ctl returns only once the server accepts connections or failed.
    run({bin_ + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"), options,
         QStringLiteral("-l"), dir_.path() + QStringLiteral("/log.txt"), QStringLiteral("-w"),
         QStringLiteral("start")},
        &rc);
    if (rc != 0) {
        error_ = QStringLiteral("the server did not start");
        return false;
    }
    running_ = true;
    return true;
}

void ThrowawayPostgres::stop() {
    if (!running_)
        return;
    // Cleared first, so a second stop() or the destructor does nothing, even if pg_ctl fails.
    running_ = false;
    run({bin_ + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dir_.path() + QStringLiteral("/data"),
         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

QString ThrowawayPostgres::connection() const {
    return QStringLiteral(
               "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=postgres;Uid=postgres;Pwd=x;")
        .arg(port_);
}

QString ThrowawayPostgres::psql(const QString &sql) const {
    int rc = 0; // a failing statement's output ends with the server's error
    // Passing a folder to -h connects over the Unix socket there. -At prints bare values, one row
    // per line. ON_ERROR_STOP gives a nonzero exit code on a failing statement, which makes run()
    // add stderr.
    return run({bin_ + QStringLiteral("psql"), QStringLiteral("-h"), dir_.path(), QStringLiteral("-p"),
                QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-At"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql},
               &rc);
}

double ThrowawayPostgres::cpuSeconds() const {
    // The server's processes are the postmaster (its pid is the first line of postmaster.pid)
    // and its children.
    QFile pidFile(dir_.path() + QStringLiteral("/data/postmaster.pid"));
    // No pid file (a server never started or already stopped) counts as zero.
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray master = pidFile.readLine().trimmed();
    double seconds = 0;
    // Clock ticks per second; at 100 ticks per second, 250 ticks make 2.5 seconds.
    const long tick = sysconf(_SC_CLK_TCK);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The process name in parentheses may hold spaces, so fields are split after the last ")"
        // and its following space.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Fields after the name: state(0) ppid(1) … utime(11) stime(12) cutime(13) cstime(14).
        // The postmaster's children that ended (each connection's backend) are counted in its
        // cutime and cstime.
        if (f.size() > 14 && pid.toUtf8() == master)
            seconds +=
                double(f[11].toLongLong() + f[12].toLongLong() + f[13].toLongLong() + f[14].toLongLong()) /
                double(tick);
        else if (f.size() > 14 && f[1] == master)
            seconds += double(f[11].toLongLong() + f[12].toLongLong()) / double(tick);
    }
    return seconds;
}

} // namespace testsupport
