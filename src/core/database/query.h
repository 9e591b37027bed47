#pragma once
#include "core/database/connection.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace quelvo::db {

// A named query on the shared connection, used with the protocol
// close -> clear SQL -> add text -> open (rows) or execute (statement).
// An opened result is read into memory, so the row count is known and the cursor can move
// freely. A query opened on "select * from <one table>" can insert rows and edit the row
// under the cursor; the edited row is the row it was read from (tracked by rowid).
class Query {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    Query(Connection &connection, QString name, QString fixedSql = QString());
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString name() const { return name_; }
    Connection *connection() const { return connection_; }

    // SQL text, held as lines joined by line breaks.
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QString &text); // clear + add
    QString sql() const { return sql_.join('\n'); }

    // Named parameters (":NAME" in the text), bound when the query runs.
    void setParam(const QString &name, const QVariant &value);

    void open(); // runs the text and reads its rows; opening an open query does nothing
    // The whole protocol in one call: close, replace the text by `sql`, open (rows) or execute.
    void reopen(const QString &sql);
    void executeSql(const QString &sql);
    void execute(); // runs the text as a statement
    // Runs a one-number query ("select count(*) …") and returns field 0 of its first row; no row
    // or NULL reads as 0.
    qint64 scalar(const QString &sql);
    // Appends one row in one call: opens `selectSql` (a "select * from <one table>" text, whose
    // where clause may keep the rows read small), inserts, sets `fields`, posts and closes.
    void insertRow(const QString &selectSql, const std::vector<std::pair<QString, QVariant>> &fields);
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Cursor.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return bof_; }
    int recordCount() const { return int(rows_.size()); }
    int recNo() const { return cursor_ + 1; } // 1-based; 0 when there is no row
    void setRecNo(int recNo);
    bool locate(const QString &field, const QVariant &value);

    // Fields of the current row, by name without regard to case.
    int fieldCount() const { return int(fields_.size()); }
    QString fieldName(int index) const { return fields_.at(size_t(index)); }
    bool hasField(const QString &name) const { return index_.contains(name.toLower()); }
    // The index of field `name` (the first of equal names), or -1 when the result lacks it.
    int columnIndex(const QString &name) const { return index_.value(name.toLower(), -1); }
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    // Field `column` of row `row` (0-based), whatever the cursor: for readers that take a whole
    // result at once. Out of range reads as NULL.
    QVariant valueAt(int row, int column) const;
    bool isNull(const QString &name) const;
    QString asString(const QString &name) const;
    qint64 asInteger(const QString &name) const;
    double asFloat(const QString &name) const;
    QDateTime asDateTime(const QString &name) const;
    // Field 0 of the current row (counts and maxima); NULL reads as 0 / "".
    QVariant field0() const { return value(0); }
    qint64 field0Integer() const;

    // Row changes.
    void insert();
    void edit();
    void setValue(const QString &name, const QVariant &value);
    void post();
    void cancel();

    // Master-detail: whenever the master's current row changes, this query re-reads with its
    // parameter `param` set to the master's field `masterField`.
    void setMaster(Query *master, const QString &masterField, const QString &param);

    // Conversions shared with other readers.
    static QString toText(const QVariant &v);
    static qint64 toInteger(const QVariant &v, const QString &what);
    static double toFloat(const QVariant &v, const QString &what);
    static QDateTime toDateTime(const QVariant &v, const QString &what);

private:
    friend class Connection;
    int fieldIndex(const QString &name) const;
    const std::vector<QVariant> &currentRow() const;
    void requireRow(const char *what) const;
    void run(bool wantRows);
    void cursorMoved();
    void postPending();
    void refreshFromMaster();
    void syncFromMaster();

    Connection *connection_;
    QString name_;
    QStringList sql_;
    QHash<QString, QVariant> params_;

    State state_ = State::Inactive;
    QString table_; // set when the text selects * from one table
    bool hasRowid_ = false;
    std::vector<QString> fields_;
    QHash<QString, int> index_;
    std::vector<std::vector<QVariant>> rows_;
    std::vector<qint64> rowids_;
    int cursor_ = -1;
    bool bof_ = true;
    bool eofFlag_ = true;

    std::vector<QVariant> buffer_; // row being inserted or edited
    std::vector<bool> changed_;

    Query *master_ = nullptr;
    QString masterField_;
    QString masterParam_;
    std::vector<Query *> details_;
};

} // namespace quelvo::db
