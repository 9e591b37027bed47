#pragma once
// Sync through a PostgreSQL server (Qt's PostgreSQL driver). The server keeps every candidate's
// records in one set of tables in the schema "quelvo", made by the application on first use;
// each row carries its owner (the server account that wrote it) and row-level security lets an
// account see and write its own rows only. Rows are never deleted on the server: answers,
// requests and attempts are added, marks and the exam date replaced by a later change.
//
// A sync is one server transaction under a lock of the account and bank: the rows other
// computers wrote since this one's last sync are read, this computer's unsent rows are written,
// and the change number reached is kept on this side in the same local transaction that merges
// the rows read. A failure at any point leaves both sides as they were before that transaction,
// and the next sync does the work again; a row written twice is still one row.
#include "core/sync/records.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::sync {

// The version of the server's tables this build reads and writes.
inline constexpr int kServerTablesVersion = 1;

struct ServerAccount {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;        // never logged or shown
    int timeoutSeconds = 10; // to connect
    // Where this computer's records go: one account's records of one bank on one server.
    QString place() const;
};

// Why a sync failed, in words for the candidate.
class SyncError : public std::runtime_error {
public:
    enum Kind { Unreachable, Login, Version, Denied, Broken };
    SyncError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
    Kind kind() const { return kind_; }
    QString message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

// What a sync sends, read from the bank on its thread.
struct SyncPlan {
    QString bank;
    Records out;
    qint64 since = 0;       // the server's change number up to which this computer has every row
    quint64 generation = 0; // the bank's opening the rows were read from
};
// What the server gave back.
struct ServerExchange {
    Records received;
    qint64 reached = 0; // the change number this computer now has every row up to
};
struct SyncOutcome {
    qint64 sent = 0;
    MergeReport merge;
    QString text() const; // the message: rows sent and received, conflicts resolved
};

// The rows to send to `account` (every row again when the bank last synced with another place).
SyncPlan prepareSync(db::DataModule &dm, const ServerAccount &account);
// The server's part; needs no bank, so it may run on a worker thread. Throws SyncError.
// `step` (for tests) is called between the transaction's steps with their number.
ServerExchange exchange(const ServerAccount &account, const SyncPlan &plan,
                        const std::function<void(int step)> &step = {});
// Takes the rows received in, marks the rows sent, and keeps the change number reached: one
// local transaction.
SyncOutcome finishSync(db::DataModule &dm, const ServerAccount &account, const SyncPlan &plan,
                       const ServerExchange &exchange, const QDate &today = QDate::currentDate());
// The three in a row, on the calling thread.
SyncOutcome syncNow(db::DataModule &dm, const ServerAccount &account,
                    const QDate &today = QDate::currentDate());

} // namespace quelvo::sync
