/*
 * Runs a named query's SQL on the shared connection and holds the whole result in memory as rows
 * of QVariants, with a row cursor. run() prepares the text and binds its named parameters. For a
 * plain select of one table it also reads each row's rowid, which insert, edit and post use to
 * write back. Moving the cursor first posts any pending change, then re-reads every detail query,
 * whose parameter comes from the master's current row. The static conversions read stored values
 * as text, integer, float or date-time, and throw DbError on text they cannot parse.
 */
#include "core/database/query.h"

#include <QRegularExpression>
#include <cmath>
#include <sqlcipher/sqlite3.h>

namespace quelvo::db {

// Registers with its connection; a fixed text is split into lines so that sql() joins it back
// unchanged.
Query::Query(Connection &connection, QString name, QString fixedSql)
    : connection_(&connection), name_(std::move(name)) {
    connection_->attach(this);
    if (!fixedSql.isEmpty())
        sql_ = fixedSql.split('\n');
}

// Unlinks both ways: the query leaves its master's detail list, and each of its details is left
// with no master, so neither side keeps a pointer to this query.
Query::~Query() {
    if (master_)
        std::erase(master_->details_, this);
    for (Query *d : details_)
        d->master_ = nullptr;
    if (connection_)
        connection_->detach(this);
}

void Query::clearSql() {
    sql_.clear();
}
void Query::addSql(const QString &line) {
    sql_ += line.split('\n');
}
void Query::setSql(const QString &text) {
    clearSql();
    addSql(text);
}

void Query::setParam(const QString &name, const QVariant &value) {
    // Names are kept in lower case, and run() lowercases the bound name too, so :Id and :ID share
    // one value.
    params_.insert(name.toLower(), value);
}

namespace {
// "select * from <table>" optionally followed by a where / order / limit clause or ';'.
const QRegularExpression &singleTable() {
    // Matches only a bare table name after from, followed by ';', the end, or
    // where/order/limit/group. Example: "select * from Notes where id=1" captures Notes, while
    // "select * from a join b" or a quoted name does not match, so that result stays read-only.
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*select\s+\*\s*from\s+([A-Za-z_][A-Za-z0-9_]*)\s*(;|$|(where|order|limit|group)\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}
constexpr const char *kRowid = "__quelvo_rowid__";
} // namespace

void Query::open() {
    // An open query is left as it is even when its parameters have changed; to read again, close
    // it first. A detail takes its parameter from the master just before it runs.
    if (active())
        return;
    if (master_)
        syncFromMaster();
    run(true);
}

void Query::reopen(const QString &sql) {
    close();
    setSql(sql);
    open();
}

void Query::executeSql(const QString &sql) {
    close();
    setSql(sql);
    execute();
}

qint64 Query::scalar(const QString &sql) {
    // With no row, value(0) reads the shared empty row, so the result is 0.
    reopen(sql);
    return field0Integer();
}

void Query::insertRow(const QString &selectSql, const std::vector<std::pair<QString, QVariant>> &fields) {
    reopen(selectSql);
    insert();
    // Each named field is marked changed, so only these columns go into the insert.
    for (const auto &[name, value] : fields)
        setValue(name, value);
    post();
    close();
}

void Query::execute() {
    // Closing first means a statement run never leaves an earlier result behind.
    close();
    run(false);
}

// The one path for open (wantRows) and execute. Fields, rows and rowids are rebuilt on every run;
// only a run that reads rows sets the state to Browse.
void Query::run(bool wantRows) {
    if (!connection_)
        throw DbError(QStringLiteral("查询 %1 没有数据库连接").arg(name_), DbError::Usage);
    connection_->open();
    QString text = sql();
    table_.clear();
    hasRowid_ = false;
    if (wantRows) {
        const auto m = singleTable().match(text);
        if (m.hasMatch()) {
            table_ = m.captured(1);
            // Read the rowid alongside so that an edited row is written back to the very row it
            // came from, whatever keys the table declares.
            const int star = text.indexOf('*');
            // Example: "select * from T" becomes "select rowid as __quelvo_rowid__, * from T", so
            // column 0 holds the rowid.
            text =
                text.left(star) + QStringLiteral("rowid as %1, ").arg(QLatin1String(kRowid)) + text.mid(star);
            hasRowid_ = true;
        }
    }
    sqlite3_stmt *stmt = nullptr;
    try {
        stmt = connection_->prepare(text);
    } catch (const DbError &) {
        // Only the text with the added rowid is retried; a failure of the text as written is
        // passed on.
        if (!hasRowid_)
            throw;
        // Views and tables without rowid: read without it (such a result cannot be edited).
        text = sql();
        hasRowid_ = false;
        stmt = connection_->prepare(text);
    }
    if (!stmt) // empty text
        throw DbError(QStringLiteral("查询 %1 没有语句").arg(name_), DbError::Usage);
    // Parameters are bound by name, without their prefix character. A positional '?' has no name
    // or starts with '?' and stays unbound. A name never set through setParam is bound as an empty
    // QVariant.
    const int nparams = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= nparams; ++i) {
        const char *pname = sqlite3_bind_parameter_name(stmt, i);
        if (pname && (pname[0] == ':' || pname[0] == '@' || pname[0] == '$'))
            Connection::bind(stmt, i, params_.value(QString::fromUtf8(pname + 1).toLower()));
    }

    fields_.clear();
    index_.clear();
    rows_.clear();
    rowids_.clear();
    const int ncols = sqlite3_column_count(stmt);
    // first skips the added rowid column, so fields_ and each row hold only the caller's columns.
    const int first = hasRowid_ ? 1 : 0;
    for (int c = first; c < ncols; ++c) {
        fields_.push_back(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    }
    // Inserted from the back so that the first of two equal column names (a join) is found.
    for (int i = int(fields_.size()) - 1; i >= 0; --i)
        index_.insert(fields_[size_t(i)].toLower(), i);

    int rc;
    // An execute run still steps until the statement is done, throwing away any rows it yields.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!wantRows)
            continue;
        std::vector<QVariant> row;
        row.reserve(size_t(ncols - first));
        for (int c = first; c < ncols; ++c)
            row.push_back(Connection::column(stmt, c));
        rows_.push_back(std::move(row));
        rowids_.push_back(hasRowid_ ? sqlite3_column_int64(stmt, 0) : -1);
    }
    sqlite3_finalize(stmt);
    // On a step error the partly read rows are dropped before the connection reports the failure
    // with the text as written.
    if (rc != SQLITE_DONE) {
        rows_.clear();
        rowids_.clear();
        connection_->fail(sql());
    }
    // An execute run leaves no field names and does not change the state, so after execute() the
    // query stays closed.
    if (!wantRows) {
        fields_.clear();
        index_.clear();
        return;
    }
    state_ = State::Browse;
    // A new result starts on row 0, or on -1 with eof set when it is empty; bof is set either way,
    // and details re-read.
    cursor_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eofFlag_ = rows_.empty();
    cursorMoved();
}

void Query::close() {
    // A pending insert or edit is dropped here without being posted, and closing spreads to every
    // detail.
    if (state_ == State::Inactive)
        return;
    state_ = State::Inactive;
    rows_.clear();
    rowids_.clear();
    fields_.clear();
    index_.clear();
    buffer_.clear();
    cursor_ = -1;
    bof_ = eofFlag_ = true;
    for (Query *d : details_)
        d->close();
}

void Query::first() {
    if (!active())
        return;
    postPending();
    cursor_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eofFlag_ = rows_.empty();
    cursorMoved();
}

// On the last row, next() only sets eof; the cursor stays where it is and details do not re-read.
void Query::next() {
    if (!active())
        return;
    postPending();
    if (cursor_ + 1 < int(rows_.size())) {
        ++cursor_;
        bof_ = false;
        cursorMoved();
    } else {
        eofFlag_ = true;
    }
}

// On the first row, prior() only sets bof; the cursor and details are left as they are.
void Query::prior() {
    if (!active())
        return;
    postPending();
    if (cursor_ > 0) {
        --cursor_;
        eofFlag_ = false;
        cursorMoved();
    } else {
        bof_ = true;
    }
}

// On an empty result the cursor becomes -1 and both flags are set.
void Query::last() {
    if (!active())
        return;
    postPending();
    cursor_ = int(rows_.size()) - 1;
    eofFlag_ = rows_.empty();
    bof_ = rows_.empty();
    cursorMoved();
}

bool Query::eof() const {
    return !active() || eofFlag_;
}

// recNo counts from 1; a closed query or an out-of-range number leaves the cursor where it is.
void Query::setRecNo(int recNo) {
    if (!active() || recNo < 1 || recNo > int(rows_.size()))
        return;
    postPending();
    cursor_ = recNo - 1;
    bof_ = eofFlag_ = false;
    cursorMoved();
}

// Values are compared as toText renders them, so a stored 3.0 matches 3 or "3". The first matching
// row wins; with no match the cursor does not move; an unknown field throws.
bool Query::locate(const QString &field, const QVariant &value) {
    if (!active())
        return false;
    postPending();
    const int idx = fieldIndex(field);
    const QString wanted = toText(value);
    for (int r = 0; r < int(rows_.size()); ++r) {
        if (toText(rows_[size_t(r)][size_t(idx)]) == wanted) {
            cursor_ = r;
            bof_ = eofFlag_ = false;
            cursorMoved();
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString &name) const {
    const auto it = index_.constFind(name.toLower());
    if (it == index_.constEnd())
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, name), DbError::Usage);
    return *it;
}

void Query::requireRow(const char *what) const {
    if (!active())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset (%2)")
                          .arg(name_, QLatin1String(what)),
                      DbError::Usage);
}

// While inserting or editing, the buffer is the current row, so value() sees what setValue wrote.
// With no row under the cursor, a shared empty row comes back and reads as NULL.
const std::vector<QVariant> &Query::currentRow() const {
    static const std::vector<QVariant> none;
    if (state_ == State::Insert || state_ == State::Edit)
        return buffer_;
    if (cursor_ < 0 || cursor_ >= int(rows_.size()))
        return none;
    return rows_[size_t(cursor_)];
}

QVariant Query::value(const QString &name) const {
    requireRow("read");
    const int idx = fieldIndex(name);
    const auto &row = currentRow();
    return idx < int(row.size()) ? row[size_t(idx)] : QVariant();
}

QVariant Query::valueAt(int row, int column) const {
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(rows_[size_t(row)].size()))
        return QVariant();
    return rows_[size_t(row)][size_t(column)];
}

// The index is checked against the fields, not the row, so a valid index on an empty result reads
// as NULL.
QVariant Query::value(int index) const {
    requireRow("read");
    if (index < 0 || index >= int(fields_.size()))
        throw DbError(QStringLiteral("%1: field index %2 out of range").arg(name_).arg(index),
                      DbError::Usage);
    const auto &row = currentRow();
    return index < int(row.size()) ? row[size_t(index)] : QVariant();
}

bool Query::isNull(const QString &name) const {
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString Query::asString(const QString &name) const {
    return toText(value(name));
}
qint64 Query::asInteger(const QString &name) const {
    return toInteger(value(name), name);
}
double Query::asFloat(const QString &name) const {
    return toFloat(value(name), name);
}
QDateTime Query::asDateTime(const QString &name) const {
    return toDateTime(value(name), name);
}
qint64 Query::field0Integer() const {
    return toInteger(value(0), fieldName(0));
}

// Whole doubles smaller than 1e15 print without a fraction: 3.0 gives "3" and 2.5 gives "2.5" (up
// to 15 significant digits). NULL gives an empty string.
QString Query::toText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// NULL and blank text read as 0. Doubles and decimal text round half away from zero: " -2.5" gives
// -3 and "12 " gives 12. Text that is no number throws.
qint64 Query::toInteger(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(std::llround(v.toDouble()));
    default: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        if (ok)
            return qint64(std::llround(d));
        throw DbError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(t, what));
    }
    }
}

// Same rules as toInteger, without rounding: NULL and blank text read 0.0, and text that cannot be
// parsed throws.
double Query::toFloat(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble();
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(t, what));
    return d;
}

QDateTime Query::toDateTime(const QVariant &v, const QString &what) {
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
        // A number is a Julian day, as SQLite's date functions use.
        const double jd = v.toDouble();
        // Julian days begin at noon, so 0.5 is added before taking the whole day. Example:
        // 2451545.0 gives day 2451545 with fraction 0.5, that is 12:00.
        const qint64 day = qint64(std::floor(jd + 0.5));
        const double frac = jd + 0.5 - double(day);
        return QDateTime(QDate::fromJulianDay(day),
                         QTime(0, 0).addMSecs(int(std::llround(frac * 86400000.0))));
    }
    const QString t = v.toString().trimmed();
    // Formats are tried in order, then ISO. Text with milliseconds fails the first pattern and is
    // taken by the second.
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm",
                            "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    throw DbError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(t, what));
}

// Needs an open result of a one-table select that has rowids. The new buffer is all NULL with no
// column marked, so posting without setValue inserts default values.
void Query::insert() {
    requireRow("insert");
    if (table_.isEmpty() || !hasRowid_)
        throw DbError(QStringLiteral("%1: 查询结果不能修改（不是单表查询）").arg(name_),
                      DbError::NotEditable);
    buffer_.assign(fields_.size(), QVariant());
    changed_.assign(fields_.size(), false);
    state_ = State::Insert;
}

// The buffer starts as a copy of the current row; with no row under the cursor there is nothing to
// edit.
void Query::edit() {
    requireRow("edit");
    if (table_.isEmpty() || !hasRowid_)
        throw DbError(QStringLiteral("%1: 查询结果不能修改（不是单表查询）").arg(name_),
                      DbError::NotEditable);
    if (cursor_ < 0 || cursor_ >= int(rows_.size()))
        throw DbError(QStringLiteral("%1: 没有可修改的记录").arg(name_), DbError::Usage);
    buffer_ = rows_[size_t(cursor_)];
    changed_.assign(fields_.size(), false);
    state_ = State::Edit;
}

// Only the columns marked here are written by post(); setting a column to the value it already has
// still writes it.
void Query::setValue(const QString &name, const QVariant &value) {
    if (state_ != State::Insert && state_ != State::Edit)
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_), DbError::Usage);
    const int idx = fieldIndex(name);
    buffer_[size_t(idx)] = value;
    changed_[size_t(idx)] = true;
}

void Query::post() {
    if (state_ != State::Insert && state_ != State::Edit)
        return;
    QStringList cols;
    std::vector<QVariant> vals;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (changed_[i]) {
            cols << QStringLiteral("\"%1\"").arg(fields_[i]);
            vals.push_back(buffer_[i]);
        }
    }
    sqlite3 *db = connection_->handle();
    if (state_ == State::Insert) {
        QString text;
        if (cols.isEmpty()) {
            text = QStringLiteral("insert into \"%1\" default values").arg(table_);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            text = QStringLiteral("insert into \"%1\" (%2) values (%3)")
                       .arg(table_, cols.join(','), marks.join(','));
        }
        connection_->execute(text, vals);
        // The new row's rowid is used to read the stored row back, and is kept as that row's key
        // for later writes.
        const qint64 rowid = sqlite3_last_insert_rowid(db);
        // Read the stored row back so defaults and column affinity show as the table keeps them.
        sqlite3_stmt *stmt =
            connection_->prepare(QStringLiteral("select * from \"%1\" where rowid=?").arg(table_));
        sqlite3_bind_int64(stmt, 1, rowid);
        std::vector<QVariant> row = buffer_;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto it = index_.constFind(QString::fromUtf8(sqlite3_column_name(stmt, c)).toLower());
                if (it != index_.constEnd())
                    row[size_t(*it)] = Connection::column(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
        // The new row goes just after the cursor, or at the end when there is no cursor, and
        // becomes current. Example: with 3 rows and the cursor at index 1 it lands at index 2; on
        // an empty result it lands at 0.
        const int at = cursor_ < 0 ? int(rows_.size()) : cursor_ + 1;
        rows_.insert(rows_.begin() + std::min(at, int(rows_.size())), std::move(row));
        rowids_.insert(rowids_.begin() + std::min(at, int(rowids_.size())), rowid);
        cursor_ = std::min(at, int(rows_.size()) - 1);
    } else {
        // Sets only the changed columns, on the row with this row's rowid; if nothing changed, no
        // statement runs.
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString &c : cols)
                sets << c + QStringLiteral("=?");
            vals.push_back(QVariant(rowids_[size_t(cursor_)]));
            connection_->execute(
                QStringLiteral("update \"%1\" set %2 where rowid=?").arg(table_, sets.join(',')), vals);
        }
        rows_[size_t(cursor_)] = buffer_;
    }
    buffer_.clear();
    state_ = State::Browse;
    // Either way the query is back in Browse on a real row, and details re-read for it.
    bof_ = false;
    eofFlag_ = false;
    cursorMoved();
}

void Query::postPending() {
    // Moving away from a row being inserted or edited stores it first, so the change can never
    // land on the row the cursor moves to.
    if (state_ == State::Insert || state_ == State::Edit)
        post();
}

// Drops the buffer without writing anything; the cursor and details are not touched.
void Query::cancel() {
    if (state_ == State::Insert || state_ == State::Edit) {
        buffer_.clear();
        state_ = State::Browse;
    }
}

void Query::setMaster(Query *master, const QString &masterField, const QString &param) {
    // Leaving the old master first keeps a query in at most one detail list; a null master only
    // unlinks it.
    if (master_)
        std::erase(master_->details_, this);
    master_ = master;
    masterField_ = masterField;
    masterParam_ = param;
    if (master_)
        master_->details_.push_back(this);
}

void Query::cursorMoved() {
    for (Query *d : details_)
        d->refreshFromMaster();
}

void Query::syncFromMaster() {
    QVariant key;
    // The key goes through toFloat, so an integer id is bound as a double and text that is no
    // number throws. If the master is closed, has no row or lacks the field, the parameter is
    // bound empty.
    if (master_->active() && master_->cursor_ >= 0 && master_->hasField(masterField_))
        key = master_->value(masterField_);
    setParam(masterParam_,
             key.isValid() && !key.isNull() ? QVariant(toFloat(key, masterField_)) : QVariant());
}

void Query::refreshFromMaster() {
    // Only open details re-read; a closed detail stays closed until it is opened, and it syncs
    // with the master then.
    if (!master_ || !active())
        return;
    close();
    open();
}

} // namespace quelvo::db
