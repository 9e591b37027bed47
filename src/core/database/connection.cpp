/*
 * Wraps one SQLCipher handle. `open` first sorts the file by its shape on disk, then opens it
 * read-write without creating it, applies the key and reads the schema, so a wrong key fails at
 * once and not at some later query. Each Statement adds itself to the connection's list: `close`
 * finalizes them all, and each prepares again on its next use once the connection has reopened,
 * while `generation_` counts the openings. Transaction uses BEGIN for the outermost scope and
 * numbered savepoints for nested ones, sharing the `savepoints_` counter kept on the connection.
 * Values pass between QVariant and SQLite through `bind` and `column`, which `execute` and
 * Statement both use.
 */
#include "core/database/connection.h"

#include "core/base/settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace quelvo::db {

Connection::Connection(QString name) : name_(std::move(name)) {}

// Statements that outlive the connection are finalized and detached. With `c_` set to null, their
// own destructor skips the list that no longer exists, and `prepared()` throws instead of reaching
// a destroyed connection.
Connection::~Connection() {
    for (Statement *s : statements_) {
        s->finalize();
        s->c_ = nullptr;
    }
    if (db_)
        sqlite3_close_v2(db_);
}

// Trace callback that `open` installs with this Connection as `self`. Only statement-start events
// raise the counter, so each statement of a multi-statement text counts once.
int Connection::traced(unsigned type, void *self, void *, void *) {
    if (type == SQLITE_TRACE_STMT)
        ++static_cast<Connection *>(self)->statementsRun_;
    return 0;
}

qint64 Connection::lastInsertRowid() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

namespace {
enum class FileShape { Missing, Folder, Empty, PlainSqlite, NotPages, Opaque };

// Sorts the file before SQLite sees it, so each case can get its own message. A file that cannot
// be read skips the header test and falls through to the page test. For example, a 3000-byte file
// gives 3000 % 1024 = 952 and is NotPages, while 4096 bytes without the plain SQLite header is
// Opaque and goes on to SQLite.
FileShape inspect(const QString &path) {
    QFileInfo info(path);
    if (info.isDir())
        return FileShape::Folder;
    if (!info.exists() || !info.isFile())
        return FileShape::Missing;
    if (info.size() == 0)
        return FileShape::Empty;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(16);
        if (head == QByteArray("SQLite format 3\0", 16))
            return FileShape::PlainSqlite;
    }
    // An encrypted bank is a whole number of 1024-byte pages; anything else cannot be one.
    if (info.size() % 1024 != 0)
        return FileShape::NotPages;
    return FileShape::Opaque;
}
} // namespace

void Connection::open() {
    // Returns at once when already connected, so `execute` and `prepared` can call it before every
    // use.
    if (db_)
        return;
    const FileShape shape = inspect(path_);
    // Empty files, plain SQLite files and files that are not whole pages all report NotADatabase.
    // Only Opaque reaches SQLite.
    switch (shape) {
    case FileShape::Missing:
        throw DbError(QStringLiteral("题库文件不存在：%1").arg(path_), DbError::FileMissing);
    case FileShape::Folder:
        throw DbError(QStringLiteral("题库文件的位置上是一个文件夹，而不是题库文件：%1").arg(path_),
                      DbError::FileMissing);
    case FileShape::Empty:
    case FileShape::PlainSqlite:
    case FileShape::NotPages:
        throw DbError(QStringLiteral("文件不是加密的题库数据库：%1").arg(path_), DbError::NotADatabase);
    case FileShape::Opaque:
        break;
    }
    sqlite3 *db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file must never turn into an empty database.
    int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法打开题库文件：%1（%2）").arg(path_, msg), DbError::NotADatabase);
    }
    // Set before the first statement: a bank briefly locked by another process is waited for.
    sqlite3_busy_timeout(db, 2000);
    // With an empty key, no key is applied to the handle.
    const QByteArray key = key_.toUtf8();
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    // Reading the schema is the first access that decrypts a page.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    // The handle is closed before each throw, so a failed open leaves `db_` null. NOTADB maps to
    // WrongKey, busy or locked maps to Statement, and anything else maps to NotADatabase.
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        if (rc == SQLITE_NOTADB)
            throw DbError(
                QStringLiteral("题库文件无法用配置的密钥打开（密钥不符或文件已损坏）：%1").arg(path_),
                DbError::WrongKey);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw DbError(QStringLiteral("题库文件正被其他程序占用：%1").arg(path_), DbError::Statement);
        throw DbError(QStringLiteral("无法读取题库文件：%1").arg(path_), DbError::NotADatabase);
    }
    // Tracing is installed only after the key has been checked. `db_` is assigned last, so
    // `connected()` stays false whenever `open` throws, and `generation_` grows once for each
    // successful open.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Connection::traced, this);
    db_ = db;
    ++generation_;
}

void Connection::close() {
    // Statements are finalized but stay listed, so they prepare again after the next `open`.
    for (Statement *s : statements_)
        s->finalize();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Connection::inTransaction() const {
    // Autocommit is off while a BEGIN or SAVEPOINT is in effect.
    return db_ && !sqlite3_get_autocommit(db_);
}

void Connection::startTransaction() {
    execute(QStringLiteral("BEGIN"));
}
void Connection::commit() {
    execute(QStringLiteral("COMMIT"));
}
// Does nothing outside a transaction. This lets Transaction's destructor call it after SQLite has
// already ended the transaction on an error.
void Connection::rollback() {
    if (inTransaction())
        execute(QStringLiteral("ROLLBACK"));
}

// The message is SQLite's last error on the handle. `context` is dropped, so the SQL text never
// enters the DbError.
void Connection::fail(const QString &context) const {
    QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("not connected");
    Q_UNUSED(context);
    throw DbError(msg, DbError::Statement);
}

// Prepares only the first statement of `sql` and ignores the tail. `db_` must already be open,
// which `prepared()` ensures.
sqlite3_stmt *Connection::prepare(const QString &sql) const {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        fail(sql);
    return stmt;
}

// The same `params` are bound to each statement of the text, up to that statement's own parameter
// count. For example, params {5, 7} on "delete … where a=?; update … set b=? where c=?" bind 5 to
// the first statement and 5, 7 to the second.
void Connection::execute(const QString &sql, const std::vector<QVariant> &params) {
    open();
    // A statement text may hold several statements separated by ';'; run them in turn.
    const QByteArray text = sql.toUtf8();
    const char *cur = text.constData();
    const char *end = cur + text.size();
    while (cur < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db_, cur, int(end - cur), &stmt, &tail) != SQLITE_OK)
            fail(sql);
        if (!stmt) // only blanks or a comment were left
            break;
        for (int i = 0; i < int(params.size()) && i < sqlite3_bind_parameter_count(stmt); ++i)
            bind(stmt, i + 1, params[size_t(i)]);
        int rc;
        // Rows are stepped through and discarded.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // Finalized before the result is checked, so a failing statement is not left prepared.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(sql);
        cur = tail;
    }
}

// Invalid and null variants bind NULL. Every integer type, Bool included, binds as int64, so true
// becomes 1. Dates bind as "yyyy-MM-dd hh:mm:ss" text, with a QDate at midnight. Byte arrays bind
// as blobs, and anything else binds as toString text. SQLITE_TRANSIENT makes SQLite copy each
// buffer, because the local QByteArray dies at the end of its case.
void Connection::bind(sqlite3_stmt *stmt, int index, const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        const QByteArray t = value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// The storage class of the current row's field chooses the variant: integers as qint64, text
// decoded from UTF-8 using its byte length, and NULL as an invalid QVariant.
QVariant Connection::column(sqlite3_stmt *stmt, int index) {
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)),
                                          sqlite3_column_bytes(stmt, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, index)),
                                   sqlite3_column_bytes(stmt, index)));
    default:
        return QVariant();
    }
}

// The outermost scope issues BEGIN. A nested scope is named after its new depth, so the second
// scope inside an outer transaction is "nested_2". When SAVEPOINT fails, the counter is restored
// so the next name matches the actual depth.
Transaction::Transaction(Connection &c) : c_(c) {
    if (!c_.inTransaction()) {
        c_.startTransaction();
        own_ = true;
    } else {
        savepoint_ = QStringLiteral("nested_%1").arg(++c_.savepoints_);
        try {
            c_.execute(QStringLiteral("SAVEPOINT ") + savepoint_);
        } catch (...) {
            --c_.savepoints_;
            throw;
        }
    }
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_)
        return;
    // Failures are swallowed because an exception leaving a destructor during unwinding would
    // terminate the program.
    try {
        if (own_) {
            c_.rollback();
        } else {
            // Decremented before the rollback, so the depth stays right even when the rollback
            // throws. ROLLBACK TO undoes the work but leaves the savepoint in place, and RELEASE
            // then removes it.
            --c_.savepoints_;
            // Its own work only; the enclosing transaction goes on (a failed rollback of the whole
            // may already have ended it).
            if (c_.inTransaction())
                c_.execute(QStringLiteral("ROLLBACK TO ") + savepoint_ + QStringLiteral("; RELEASE ") +
                           savepoint_);
        }
    } catch (...) {
        // Nothing to do: the connection reports its own failures on its next use.
    }
}

// After a commit, or on a second call, `open_` is false and nothing more happens. If COMMIT
// throws, `open_` stays true and the destructor rolls back. An outer commit resets the savepoint
// depth to 0.
void Transaction::commit() {
    if (!open_)
        return;
    if (own_) {
        c_.commit();
        c_.savepoints_ = 0;
    } else {
        c_.execute(QStringLiteral("RELEASE ") + savepoint_);
        --c_.savepoints_;
    }
    open_ = false;
}

// Prepares at once only when connected; otherwise preparing waits for the first run.
Statement::Statement(Connection &c, const QString &sql) : c_(&c), sql_(sql) {
    if (c_->connected())
        prepared(); // a statement that cannot be prepared says so at once (and is never listed)
    c_->statements_.push_back(this);
}

Statement::~Statement() {
    finalize();
    if (c_)
        std::erase(c_->statements_, this);
}

void Statement::finalize() {
    // Clearing `stmt_` is what makes `prepared()` prepare again after the connection reopens.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    fields_.reset(); // a statement prepared again may read another table's columns
}

sqlite3_stmt *Statement::prepared() {
    // `c_` is null only after the connection was destroyed. Otherwise the connection is opened as
    // needed before preparing.
    if (!c_)
        throw DbError(QStringLiteral("not connected"), DbError::Statement);
    if (!stmt_) {
        c_->open();
        stmt_ = c_->prepare(sql_);
    }
    return stmt_;
}

void Statement::run(const std::vector<QVariant> &params) {
    sqlite3_stmt *s = prepared();
    // Resetting and clearing the bindings means parameters left out of `params` read as NULL and
    // do not keep values from an earlier run.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (size_t i = 0; i < params.size(); ++i)
        Connection::bind(s, int(i) + 1, params[i]);
    step();
}

void Statement::run(std::initializer_list<qint64> params) {
    sqlite3_stmt *s = prepared();
    sqlite3_reset(s); // after a failed run
    // Bindings are not cleared here, so parameters past the list keep the values of the previous
    // run.
    int i = 0;
    for (const qint64 v : params)
        sqlite3_bind_int64(s, ++i, v);
    step();
}

void Statement::step() {
    const int rc = sqlite3_step(stmt_);
    // Resets on failure as well as on success, so the statement never stays mid-run holding the
    // file's lock. Any row produced is ignored.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(stmt_);
        c_->fail(QStringLiteral("run"));
    }
    sqlite3_reset(stmt_);
}

// Leaves the statement on its first row for `value`, `integer` and the other readers. When there
// is no row it returns false, already reset.
bool Statement::query(const std::vector<QVariant> &params) {
    sqlite3_stmt *s = prepared();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (size_t i = 0; i < params.size(); ++i)
        Connection::bind(s, int(i) + 1, params[i]);
    return next();
}

// The statement is reset only when the rows end or on an error. While this returns true, the
// current row stays readable.
bool Statement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE)
        c_->fail(QStringLiteral("read"));
    return false;
}

// The column names of the prepared statement, cached until `finalize`. The shared pointer lets a
// Result keep the names after the statement has been prepared again.
const ResultFields &Statement::fields() {
    sqlite3_stmt *s = prepared();
    if (!fields_) {
        QStringList names;
        for (int i = 0, columns = sqlite3_column_count(s); i < columns; ++i)
            names << QString::fromUtf8(sqlite3_column_name(s, i));
        fields_ = std::make_shared<const ResultFields>(std::move(names));
    }
    return *fields_;
}

int Statement::columnIndex(const QString &name) {
    // Looks up the lower-cased name in the field index and gives -1 when it is absent.
    return fields().index.value(name.toLower(), -1);
}

// Values are stored row after row. With 3 columns and 2 rows, `values` holds 6 entries, and row r,
// column c sits at r*3+c.
Result Statement::rows(const std::vector<QVariant> &params) {
    std::vector<QVariant> values;
    bool row = query(params);
    const int columns = sqlite3_column_count(stmt_);
    fields();
    for (; row; row = next())
        for (int i = 0; i < columns; ++i)
            values.push_back(Connection::column(stmt_, i));
    return Result(fields_, columns, std::move(values));
}

// The value is copied into a variant before `done()` resets the statement. The column name is read
// from the prepared statement only to label a conversion error.
qint64 Statement::scalar(const std::vector<QVariant> &params) {
    if (!query(params))
        return 0;
    const QVariant v = value(0);
    done();
    return toInteger(v, QString::fromUtf8(sqlite3_column_name(stmt_, 0)));
}

// The temporary Statement is finalized when it leaves scope. The Result keeps the values already
// copied out.
Result Connection::read(const QString &sql, const std::vector<QVariant> &params) {
    Statement s(*this, sql);
    return s.rows(params);
}

qint64 Connection::scalar(const QString &sql, const std::vector<QVariant> &params) {
    Statement s(*this, sql);
    return s.scalar(params);
}

void Statement::done() {
    if (stmt_)
        sqlite3_reset(stmt_);
}

QVariant Statement::value(int column) const {
    return Connection::column(stmt_, column);
}
qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
QString Statement::text(int column) const {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
}
// Integers are formatted straight from the row, and NULL gives an empty string.
QString Statement::textValue(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QString::number(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return text(column);
    default: // reals and blobs as the variant reader converts them
        return toText(value(column));
    }
}
qint64 Statement::integerValue(int column, const QString &what) const {
    return isInteger(column) ? sqlite3_column_int64(stmt_, column) : toInteger(value(column), what);
}
// `sqlite3_column_text` returns null for a NULL field, which gives an empty view.
QByteArrayView Statement::bytes(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, column) : 0);
}
bool Statement::isInteger(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// For example, 5 values give 8 slots, 9 give 16, and 0 give 8 slots all NULL. The slots past the
// given values are default variants, which bind as NULL.
ValueList valueList(const std::vector<qint64> &values) {
    size_t size = 8;
    while (size < values.size())
        size *= 2;
    ValueList list;
    list.values.reserve(size);
    for (const qint64 v : values)
        list.values.emplace_back(v);
    list.values.resize(size);
    QStringList marks;
    for (size_t i = 0; i < size; ++i)
        marks << QStringLiteral("?");
    list.placeholders = marks.join(QLatin1Char(','));
    return list;
}

// The path and key are set before `open`, which reads both.
void openBank(Connection &c, const QString &path, const QString &key) {
    c.setDatabase(path);
    c.setKey(key.isEmpty() ? Settings::databaseKey() : key);
    c.open();
}

} // namespace quelvo::db
