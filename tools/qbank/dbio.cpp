// Writing a bank file from the model, and reading one back for validation and statistics.
#include "core/database/connection.h"
#include "core/database/fingerprint.h"
#include "core/database/schema_sql.h"
#include "model.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

namespace qbank {

namespace {

// Owns one connection and closes it on scope exit, including when an exception leaves writeBank or
// readBank. path appears only in readFailed's messages, so readBank sets it and writeBank does
// not.
struct Db {
    sqlite3 *db = nullptr;
    QString path;
    ~Db() {
        if (db)
            sqlite3_close_v2(db);
    }
    // The message pairs the caller's label with SQLite's latest error text on this connection, so
    // it must be called right after the failing call.
    [[noreturn]] void fail(const QString &what) const {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
    }
    // A failed read once the file has opened under its key. The encryption reports a page whose
    // checksum fails as a plain error, so every failure but a transient one (busy, locked, out of
    // memory, input/output) means a damaged file; it is never taken for the end of a table.
    [[noreturn]] void readFailed(int rc) const {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        // rc & 0xff reduces an extended result code to its primary one, so any extended I/O error
        // lands on SQLITE_IOERR.
        switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_INTERRUPT:
        case SQLITE_CANTOPEN:
            throw std::runtime_error(
                QStringLiteral("%1: cannot be read (%2)").arg(path, detail).toStdString());
        default:
            throw std::runtime_error(
                QStringLiteral("%1: the bank file is damaged (a page cannot be read: %2)")
                    .arg(path, detail)
                    .toStdString());
        }
    }
    // Runs one or more statements. SQLite's error text is copied and freed before the throw.
    // "error" covers a failure that reported no message.
    void exec(const QString &sql) {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "error");
            sqlite3_free(err);
            throw std::runtime_error(msg.toStdString());
        }
    }
};

// A prepared statement with a running bind position. i, t and null each bind the next parameter
// (col counts up from 1) and return *this, so the call order must match the placeholders. It keeps
// a reference to its Db, which must outlive it.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Db &db;
    int col = 0;
    Stmt(Db &d, const QString &sql) : db(d) {
        if (sqlite3_prepare_v2(db.db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt &i(qint64 v) {
        sqlite3_bind_int64(s, ++col, v);
        return *this;
    }
    Stmt &t(const QString &v) {
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
        // when t returns.
        sqlite3_bind_text(s, ++col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &null() {
        sqlite3_bind_null(s, ++col);
        return *this;
    }
    // Expects a statement that finishes in one step, such as an insert. Resetting and clearing
    // afterwards lets the same statement take the next row, with col back at the first parameter.
    void run() {
        if (sqlite3_step(s) != SQLITE_DONE)
            db.fail(QStringLiteral("insert"));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        col = 0;
    }
    // Returns false only at SQLITE_DONE. Any other code throws through readFailed, so a read error
    // never looks like a shorter table.
    bool row() {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            db.readFailed(rc);
        return false;
    }
    qint64 gi(int c) const { return sqlite3_column_int64(s, c); }
    bool isNull(int c) const { return sqlite3_column_type(s, c) == SQLITE_NULL; }
    // Passing the byte count converts exactly that many bytes. A NULL column has a count of 0 and
    // yields an empty string.
    QString gt(int c) const {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                 sqlite3_column_bytes(s, c));
    }
};

// Applies the key only when it has bytes. It runs right after open and before any other statement
// on the connection.
void key(Db &db, const QString &k) {
    const QByteArray b = k.toUtf8();
    if (!b.isEmpty())
        sqlite3_key(db.db, b.constData(), int(b.size()));
}

} // namespace

void writeBank(const Bank &bank, const QString &path, const QString &keyText) {
    checkTarget(path);
    // Everything is written to path + ".part" and renamed at the end, so a failure never leaves a
    // half-written file under the real name. A .part file left from an earlier run is removed
    // first.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    try {
        Db db;
        if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &db.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            db.fail(tmp);
        // The key is applied before the schema is created, so the file is written under it from
        // the first page.
        key(db, keyText);
        db.exec(QString::fromUtf8(kSchemaSql));
        // A single transaction wraps every insert, and any failure before COMMIT also deletes the
        // temporary file in the catch block below.
        db.exec(QStringLiteral("BEGIN"));
        // The title is stored in the ID column, and readBank reads it back from there.
        if (bank.hasKemu)
            Stmt(db, "insert into kemu (mz, ID) values (?,?)").t(bank.mz).t(bank.title).run();
        {
            Stmt s(db, "insert into geshu (NAME) values (?)");
            for (const QString &g : bank.geshu)
                s.t(g).run();
        }
        {
            Stmt s(db, "insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, "
                       "ORDERNUMBER, SUBJECT_ID) values (?,?,?,?,?,?)");
            for (const Node &n : bank.nodes)
                s.i(n.id).i(n.parent).t(n.title).i(n.levelType).i(n.order).i(n.subjectId).run();
        }
        {
            Stmt s(db,
                   "insert into ICOM_OUTLINE_TABLE (OUTLINE_ID, ICO_OUTLINE_ID, SUBJECT_ID, OUTLINE_TITLE) "
                   "values (?,?,?,?)");
            Stmt v(db, "insert into ICOM_OUTLINE_VALUE_TABLE (OUTLINE_ID, OUTLINE_VALUE_STR) values (?,?)");
            for (const Outline &o : bank.outlines) {
                s.i(o.id).i(o.parent).i(o.subjectId).t(o.title).run();
                // A value row is written only when hasText is set. Otherwise readBank's left join
                // finds none and clears hasText.
                if (o.hasText)
                    v.i(o.id).t(o.html).run();
            }
        }
        {
            Stmt s(db,
                   "insert into ICOM_SUBJECT_TYPE_TABLE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE) values (?,?)");
            for (const TypeTitle &t : bank.typeTitles)
                s.i(t.id).t(t.title).run();
            Stmt c(db, "insert into ICOM_SUBJECT_TYPE_CONFIG (CONFIG_ID, SUBJECT_TYPE_ID) values (?,?)");
            for (const Config &cf : bank.configs)
                c.i(cf.configId).i(cf.typeId).run();
            Stmt p(db, "insert into problem_type_config (CONFIG_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, "
                       "Real_Type_id, PROBLEM_NO) values (?,?,?,?,?)");
            for (const ExamPart &part : bank.parts)
                p.i(part.configId).i(part.typeId).t(part.title).i(part.realType).i(part.problemNo).run();
        }
        // bank.items maps a table number to its items. The number chooses the table name, the
        // extra columns and whether there is an option table. A number not in the switch gets only
        // the six common columns.
        for (const auto &[table, list] : bank.items) {
            const QString lt = levelTable(table);
            QString cols =
                QStringLiteral("LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, CONFIG_ID");
            int extra = 0;
            switch (table) {
            case 1:
            case 2:
                cols += QStringLiteral(", SUBJECT_ID");
                extra = 1;
                break;
            case 3:
                cols += QStringLiteral(", UPPER_LEVEL_ID, LEVEL_TYPE, SUBJECT_ID");
                extra = 3;
                break;
            case 4:
                cols += QStringLiteral(", UPPER_LEVEL_ID, LEVEL_TYPE, Answer_Count, ANSWER");
                extra = 4;
                break;
            case 6:
                cols += QStringLiteral(", UPPER_LEVEL_ID");
                extra = 1;
                break;
            case 8:
                cols += QStringLiteral(", UPPER_LEVEL_ID, Answer_Count, ANSWER");
                extra = 3;
                break;
            }
            // One placeholder per column: six common plus the extras. Table 4, for example, has 6
            // + 4 = 10.
            QString marks = QStringLiteral("?,?,?,?,?,?");
            for (int k = 0; k < extra; ++k)
                marks += QStringLiteral(",?");
            Stmt s(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(lt, cols, marks));
            const QString ot = optionTable(table);
            std::unique_ptr<Stmt> o;
            // Only tables that optionTable names get an option insert. For the rest it returns an
            // empty name.
            if (!ot.isEmpty())
                o = std::make_unique<Stmt>(
                    db, QStringLiteral("insert into %1 (QUESTION_ID, LEVEL_ID, QUESTION_CODE, "
                                       "QUESTION_VALUE, IF_RIGHT) values (?,?,?,?,?)")
                            .arg(ot));
            for (const Item &it : list) {
                s.i(it.id).i(it.treeId).i(it.code).t(it.text).t(it.explain);
                // A missing config is stored as NULL, which readBank reads back as hasConfig
                // false.
                if (it.hasConfig)
                    s.i(it.configId);
                else
                    s.null();
                switch (table) {
                case 1:
                case 2:
                    s.i(it.subjectId);
                    break;
                case 3:
                    s.i(it.upper);
                    // LEVEL_TYPE is stored only for stems and left NULL otherwise. readBank
                    // decides stems in table 3 from upper == -1, not from this column.
                    if (it.stem)
                        s.i(it.kind);
                    else
                        s.null();
                    s.i(it.subjectId);
                    break;
                case 4:
                    s.i(it.upper).i(it.kind);
                    // An answer count of zero or below and an empty answer are both stored as
                    // NULL.
                    if (it.answerCount > 0)
                        s.i(it.answerCount);
                    else
                        s.null();
                    if (it.answer.isEmpty())
                        s.null();
                    else
                        s.t(it.answer);
                    break;
                case 6:
                    s.i(it.upper);
                    break;
                case 8:
                    s.i(it.upper);
                    if (it.answerCount > 0)
                        s.i(it.answerCount);
                    else
                        s.null();
                    if (it.answer.isEmpty())
                        s.null();
                    else
                        s.t(it.answer);
                    break;
                }
                // The question row is inserted before its options, each of which is bound with
                // it.id as its LEVEL_ID.
                s.run();
                if (o)
                    for (const Option &op : it.options)
                        o->i(op.id).i(it.id).t(op.letter).t(op.html).i(op.right ? 1 : 0).run();
            }
        }
        db.exec(QStringLiteral("COMMIT"));
        // Uses the bank's own content version when it is positive. Otherwise it uses whole minutes
        // since a fixed UTC start, so a later build gets a larger number; two days after that
        // start gives 2880. The value is capped at 0x7fffffff because user_version is a signed
        // 32-bit integer.
        const qint64 version =
            bank.contentVersion > 0
                ? bank.contentVersion
                : QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc()) /
                      60;
        // Set after COMMIT, outside the transaction.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(std::min<qint64>(version, 0x7fffffff)));
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // Each question's fingerprint, worked out from the bank as written: a later bank update
    // recognises the question by it.
    try {
        // The first handle closed when db left scope at the end of the try block. This second
        // connection, opened with the same key, sees the committed rows.
        quelvo::db::Connection c(QStringLiteral("Fingerprints"));
        c.setDatabase(tmp);
        c.setKey(keyText);
        c.open();
        quelvo::db::writeFingerprintTable(c);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // One step: the old bank stays until the new one replaces it.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        // On failure the temporary file is deleted and the file at path is left untouched.
        QFile::remove(tmp);
        throw std::runtime_error(QStringLiteral("cannot move %1 to %2").arg(tmp, path).toStdString());
    }
}

Bank readBank(const QString &path, const QString &keyText) {
    checkInput(path, kMaxBankBytes);
    Db db;
    db.path = path;
    // The file is opened read-only, so validation never changes it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        db.fail(path);
    key(db, keyText);
    // A wrong key or a non-database file fails at the first schema read. Doing that read here
    // turns the failure into one clear message before anything else runs.
    if (sqlite3_exec(db.db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(
            QStringLiteral("%1: not a bank file, or not under this key").arg(path).toStdString());
    // The integrity check reads every page of every table and index before the tables are read:
    // a damaged page (its checksum fails under the encryption) makes the whole file damaged
    // rather than shortening one table.
    {
        Stmt check(db, "pragma integrity_check");
        QStringList found; // one finding a line, without the headings naming the database
        // Each result row is either "ok" or one or more finding lines. Heading lines beginning
        // with "***" are dropped, and a row made only of headings is kept whole so no finding is
        // lost.
        while (check.row()) {
            const QString answer = check.gt(0);
            if (answer == QLatin1String("ok"))
                continue;
            const qsizetype before = found.size();
            for (const QString &line : answer.split('\n', Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("***")))
                    found << line;
            if (found.size() == before)
                found << answer;
        }
        // The message shows an excerpt of the first finding and a count of the rest. Three
        // findings, for example, add ", and 2 more findings".
        if (!found.isEmpty())
            throw std::runtime_error(
                QStringLiteral("%1: the bank file is damaged (%2%3)")
                    .arg(path, excerpt(found.first()),
                         found.size() > 1 ? QStringLiteral(", and %1 more findings").arg(found.size() - 1)
                                          : QString())
                    .toStdString());
    }
    Bank bank;
    // Builds the location used in messages from a table and a row description. The second field is
    // always 0 here.
    auto place = [](const QString &table, const QString &what) { return Place{table + ' ' + what, 0}; };
    {
        Stmt s(db, "select mz, ID from kemu limit 1");
        // Only the first kemu row is read, and hasKemu is set only if one exists.
        if (s.row()) {
            bank.hasKemu = true;
            bank.mz = s.gt(0);
            bank.title = s.gt(1);
            bank.kemuAt = place("kemu", "row 1");
        }
    }
    {
        Stmt s(db, "select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID from "
                   "ICOM_QUESTION_TREE_TABLE order by rowid");
        while (s.row())
            bank.nodes.push_back({s.gi(0), s.gi(1), s.gi(3), s.gi(4), s.gi(5), s.gt(2),
                                  place("ICOM_QUESTION_TREE_TABLE", "TREE_ID=" + QString::number(s.gi(0)))});
    }
    {
        Stmt s(db,
               "select o.OUTLINE_ID, o.ICO_OUTLINE_ID, o.SUBJECT_ID, o.OUTLINE_TITLE, v.OUTLINE_VALUE_STR, "
               "v.rowid from ICOM_OUTLINE_TABLE o left join ICOM_OUTLINE_VALUE_TABLE v on v.OUTLINE_ID = "
               "o.OUTLINE_ID order by o.rowid");
        while (s.row()) {
            Outline o;
            o.id = s.gi(0);
            o.parent = s.gi(1);
            o.subjectId = s.gi(2);
            o.title = s.gt(3);
            o.hasText = !s.isNull(5);
            o.html = s.gt(4);
            o.at = place("ICOM_OUTLINE_TABLE", "OUTLINE_ID=" + QString::number(o.id));
            bank.outlines.push_back(o);
        }
    }
    {
        Stmt t(db, "select SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_TABLE");
        while (t.row())
            bank.typeTitles.push_back({t.gi(0), t.gt(1), place("ICOM_SUBJECT_TYPE_TABLE", "row")});
        Stmt c(db, "select CONFIG_ID, SUBJECT_TYPE_ID from ICOM_SUBJECT_TYPE_CONFIG");
        while (c.row())
            bank.configs.push_back({c.gi(0), c.gi(1), place("ICOM_SUBJECT_TYPE_CONFIG", "row")});
        Stmt p(db, "select CONFIG_ID, SUBJECT_TYPE_ID, Real_Type_id, PROBLEM_NO, SUBJECT_TYPE_TITLE from "
                   "problem_type_config order by rowid");
        while (p.row())
            bank.parts.push_back({p.gi(0), p.gi(1), p.gi(2), p.gi(3), p.gt(4),
                                  place("problem_type_config", "CONFIG_ID=" + QString::number(p.gi(0)))});
    }
    for (int table : kTables) {
        const QString lt = levelTable(table);
        // Columns a table lacks are replaced by constants in the select: -1 for UPPER_LEVEL_ID and
        // NULL for the others. This lets one loop read every table; table 1 reads upper -1, no
        // kind, and 0 for the answer count.
        const bool hasUpper = table >= 3;
        const bool hasKind = table == 3 || table == 4;
        const bool hasB = table == 4 || table == 8;
        Stmt s(db, QStringLiteral(
                       "select LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, CONFIG_ID, %1, "
                       "%2, %3, %4 from %5 order by rowid")
                       .arg(hasUpper ? "UPPER_LEVEL_ID" : "-1", hasKind ? "LEVEL_TYPE" : "NULL",
                            hasB ? "Answer_Count" : "NULL", hasB ? "ANSWER" : "NULL", lt));
        std::vector<Item> list;
        // Maps LEVEL_ID to the item's index in list, so each option finds its question. A
        // duplicate LEVEL_ID maps to the later row.
        std::map<qint64, size_t> byId;
        while (s.row()) {
            Item it;
            it.id = s.gi(0);
            it.treeId = s.gi(1);
            it.code = s.gi(2);
            it.codeGiven = true;
            it.text = s.gt(3);
            it.explain = s.gt(4);
            it.hasConfig = !s.isNull(5);
            it.configId = s.gi(5);
            it.upper = s.gi(6);
            it.hasKind = !s.isNull(7);
            it.kind = s.gi(7);
            it.answerCount = s.gi(8);
            it.answer = s.gt(9);
            it.at = place(lt, "LEVEL_ID=" + QString::number(it.id));
            // A top-level item is marked a stem in tables 3, 6 and 8, and in table 4 only when its
            // kind is 3, 6, 7 or 8. The else-branch tables 1 and 2 read -1 too but are never
            // marked, and other rows keep Item's default.
            if (it.upper == -1) {
                if (table == 3 || table == 6 || table == 8)
                    it.stem = true;
                else if (table == 4)
                    it.stem = it.kind == 3 || it.kind == 6 || it.kind == 7 || it.kind == 8;
            }
            byId[it.id] = list.size();
            list.push_back(it);
        }
        const QString ot = optionTable(table);
        if (!ot.isEmpty()) {
            // Ordering by question and then code gives each question its options in code order.
            Stmt o(db, QStringLiteral(
                           "select QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from %1 "
                           "order by LEVEL_ID, QUESTION_CODE")
                           .arg(ot));
            while (o.row()) {
                Option op;
                op.id = o.gi(0);
                op.letter = o.gt(2);
                op.html = o.gt(3);
                op.right = o.gi(4) == 1;
                op.at = place(ot, "QUESTION_ID=" + QString::number(op.id));
                const auto it = byId.find(o.gi(1));
                if (it != byId.end()) {
                    list[it->second].options.push_back(op);
                } else {
                    // An option of a question that does not exist: kept on a placeholder so that
                    // validation reports it.
                    Item orphan;
                    orphan.id = o.gi(1);
                    // The sentinels treeId -999 and upper -2 mark the placeholder. Later options
                    // for the same missing id join it through byId.
                    orphan.treeId = -999;
                    orphan.at = op.at;
                    orphan.options.push_back(op);
                    orphan.upper = -2;
                    list.push_back(orphan);
                    byId[orphan.id] = list.size() - 1;
                }
            }
        }
        // Tables with no rows are left out of bank.items.
        if (!list.empty())
            bank.items[table] = std::move(list);
    }
    return bank;
}

} // namespace qbank
