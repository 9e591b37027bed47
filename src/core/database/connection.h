#pragma once
#include "core/database/dberror.h"
#include "core/database/result.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quelvo::db {

class Statement;

// One SQLCipher connection. The file is opened keyed and never created: a missing file, a file
// that is not a database and a file under another key each give their own clear error.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("connection"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString name() const { return name_; }
    void setDatabase(const QString &path) { path_ = path; }
    QString database() const { return path_; }
    void setKey(const QString &key) { key_ = key; }

    void open();  // connects if not connected
    void close(); // finalizes every statement on the connection, then disconnects
    bool connected() const { return db_ != nullptr; }
    void setConnected(bool on) { on ? open() : close(); }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs one statement that returns no rows.
    void execute(const QString &sql, const std::vector<QVariant> &params = {});

    sqlite3 *handle() const { return db_; }

    // Counts every statement SQLite runs on this connection (each of a multi-statement text,
    // BEGIN and COMMIT included), so tests can pin how much work an operation does.
    qint64 statementsRun() const { return statementsRun_; }
    // Grows by one each time the connection opens: what a store has read from the file is stale
    // once the file may have been replaced (a restore closes and reopens it).
    quint64 generation() const { return generation_; }
    // The rowid of the last row inserted on this connection.
    qint64 lastInsertRowid() const;
    // One-off reads, prepared for this one run (a statement run once per opening, or one whose text
    // names tables found at run time): every row, or field 0 of the first (no row or NULL reads
    // as 0).
    Result read(const QString &sql, const std::vector<QVariant> &params = {});
    qint64 scalar(const QString &sql, const std::vector<QVariant> &params = {});

    // Helpers shared with the readers of the data layer.
    sqlite3_stmt *prepare(const QString &sql) const;
    static void bind(sqlite3_stmt *stmt, int index, const QVariant &value);
    static QVariant column(sqlite3_stmt *stmt, int index);
    [[noreturn]] void fail(const QString &context) const;

private:
    friend class Statement;
    friend class Transaction;
    static int traced(unsigned type, void *self, void *, void *);

    QString name_;
    QString path_;
    QString key_;
    sqlite3 *db_ = nullptr;
    std::vector<Statement *> statements_;
    int savepoints_ = 0; // Transaction objects nested inside the outermost one
    qint64 statementsRun_ = 0;
    quint64 generation_ = 0;
};

// One statement prepared once and run many times with new values. A store keeps its statements
// for the life of the data module: the connection finalizes them when it closes, and they are
// prepared again on their next run once it has reopened.
class Statement {
public:
    Statement(Connection &c, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // Runs the statement with `params` bound in order; throws DbError when it fails.
    void run(const std::vector<QVariant> &params);
    // The same for whole numbers only, without wrapping each in a variant: for statements run
    // many thousand times in a row.
    void run(std::initializer_list<qint64> params);

    // Reading: `query` binds `params` and runs the statement up to its first row; `next` moves
    // on. Both return false after the last row (the statement is then reset).
    bool query(const std::vector<QVariant> &params = {});
    bool next();
    // Ends a read before its last row (a read left open would hold the file's read lock).
    void done();
    // Every row the statement gives with `params` bound in order, as values.
    Result rows(const std::vector<QVariant> &params = {});
    // Field 0 of the first row as a whole number; no row or NULL reads as 0.
    qint64 scalar(const std::vector<QVariant> &params = {});
    QVariant value(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column as every reader of values reads it (toText): NULL as "", a whole real number
    // without its fraction. Read straight from the row, without a variant between.
    QString textValue(int column) const;
    // The column as every reader of values reads it (toInteger): a whole number as itself, text
    // that is no number throws naming `what`.
    qint64 integerValue(int column, const QString &what) const;
    // The column of field `name` in the statement's rows (without regard to case, the first of
    // equal names), or -1.
    int columnIndex(const QString &name);
    bool isNull(int column) const;
    // True when the column holds a whole number (not text, a real or NULL).
    bool isInteger(int column) const;
    // The column's text as bytes, valid until the statement moves on.
    QByteArrayView bytes(int column) const;

private:
    friend class Connection;
    sqlite3_stmt *prepared(); // prepares on first use and after the connection reopened
    void finalize();
    void step();                  // runs the bound statement, throws when it fails, and resets it
    const ResultFields &fields(); // made on first use from the prepared statement
    Connection *c_;
    QString sql_;
    sqlite3_stmt *stmt_ = nullptr;
    std::shared_ptr<const ResultFields> fields_; // of the prepared statement, made on its first read
};

// Values for "… in (<placeholders>)": as many "?" as the values rounded up to a power of two (at
// least 8), the rest bound to NULL, which matches nothing. A statement over such a list is made
// once per size, not once per number of values.
struct ValueList {
    QString placeholders;
    std::vector<QVariant> values;
};
ValueList valueList(const std::vector<qint64> &values);

// One transaction for the scope: begun on construction, rolled back at the end unless committed.
// Nested inside another (of this type or one begun by hand), it is a savepoint: its commit keeps
// its work for the enclosing transaction to commit or roll back, and its end without a commit
// undoes its own work only.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &c_;
    bool own_ = false;  // the outermost: BEGIN … COMMIT / ROLLBACK
    QString savepoint_; // nested: SAVEPOINT … RELEASE / ROLLBACK TO
    bool open_ = false;
};

// Opens the bank file `path` on `c` under `key`, or under the configured database key when `key`
// is empty.
void openBank(Connection &c, const QString &path, const QString &key = QString());

} // namespace quelvo::db
