/*
 * Talks to a PostgreSQL sync server in three steps that the caller runs in order. prepareSync, on
 * the bank's connection, reads what is to go out and the change number reached last time. exchange
 * opens a connection of its own and uses no local database: in one server transaction it pulls the
 * rows above that number and uploads the outgoing ones. finishSync then merges what came back,
 * marks the sent records and stores the new number, all in one local transaction. The SyncPlan
 * carries the bank key, the outgoing records and the connection's generation from the first step
 * to the last, and the last step checks that the bank has not been replaced and that its sync
 * place is unchanged.
 */
#include "core/sync/server.h"

#include "core/database/datamodule.h"
#include "core/database/userschema.h"

#include <QAtomicInteger>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvo::sync {

namespace {

// The server's tables. Each row belongs to the account that wrote it (owner) and to one bank;
// the change number (from one sequence) orders the rows as they were written or replaced.
const char *const kCreateTables[] = {
    "create schema if not exists quelvo",
    "create sequence if not exists quelvo.change_no",
    "create table quelvo.answer (owner name not null default current_user, bank text not null, global_id "
    "text "
    "not null, session_id bigint, source integer, level_type bigint, level_id bigint, tree_id bigint, "
    "problem_no "
    "bigint, user_answer text, is_right integer, answered_at text, change_no bigint not null default "
    "nextval('quelvo.change_no'), primary key (owner, bank, global_id))",
    "create table quelvo.request (owner name not null default current_user, bank text not null, global_id "
    "text "
    "not null, level_type bigint, level_id bigint, tree_id bigint, requested_at text, change_no bigint not "
    "null "
    "default nextval('quelvo.change_no'), primary key (owner, bank, global_id))",
    "create table quelvo.attempt (owner name not null default current_user, bank text not null, global_id "
    "text "
    "not null, handed_in text, title_level bigint, points double precision, possible double precision, "
    "nominal "
    "double precision, seconds_used bigint, parts text, change_no bigint not null default "
    "nextval('quelvo.change_no'), primary key (owner, bank, global_id))",
    "create table quelvo.mark (owner name not null default current_user, bank text not null, kind integer "
    "not "
    "null, level_id bigint not null, level_type bigint, tree_id bigint, note text, deleted integer, "
    "changed_at "
    "text, change_no bigint not null default nextval('quelvo.change_no'), primary key (owner, bank, kind, "
    "level_id))",
    "create table quelvo.exam_date (owner name not null default current_user, bank text not null, day text, "
    "changed_at text, change_no bigint not null default nextval('quelvo.change_no'), primary key (owner, "
    "bank))",
};
// These are the tables that checkTables gives an index, row-level security and grants, and whose
// highest change numbers make up `reached`.
const char *const kTables[] = {"answer", "request", "attempt", "mark", "exam_date"};

// The lock that makes the tables once, whoever comes first.
constexpr qint64 kCreateLock = 0x71756c766f;

// A process-wide counter that gives each ServerConnection a distinct registration name, so that
// connections opened at the same time, even on different threads, never share one.
QAtomicInteger<quint64> connections;

// Server texts go into user-facing messages with their whitespace collapsed and cut to 200
// characters.
QString clip(const QString &text) {
    return text.simplified().left(200);
}

// Runs `sql` with `values` bound in order; throws SyncError with `what` and the server's words.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}) {
    QSqlQuery q(db);
    // Forward-only lets the driver skip caching rows already read; every caller reads each result
    // once, front to back.
    q.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) { // statements of the tables' making cannot be prepared
        ok = q.exec(sql);
    } else {
        // If the prepare fails, the values are still bound but exec is skipped, and the prepare's
        // error is the one reported below.
        ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok) {
        const QString error = q.lastError().databaseText();
        // Errors are sorted by their text: permission and row-level-security refusals become
        // Denied, which checkTables turns into its own message, and anything else becomes Broken.
        if (error.contains(QLatin1String("permission denied"), Qt::CaseInsensitive) ||
            error.contains(QLatin1String("row-level security"), Qt::CaseInsensitive))
            throw SyncError(SyncError::Denied, QStringLiteral("服务器拒绝了这次同步：%1").arg(clip(error)));
        throw SyncError(
            SyncError::Broken,
            QStringLiteral("同步中断，本次没有写入任何记录，下次同步会补上：%1").arg(clip(error)));
    }
    return q;
}

// The kind is chosen by matching the libpq error text: bad credentials and pg_hba refusals are
// Login, while a missing database, a timeout or anything unmatched is Unreachable; only the
// unmatched case quotes the server's words.
SyncError connectError(const ServerAccount &a, const QString &error) {
    const QString where = QStringLiteral("%1:%2").arg(a.host).arg(a.port);
    if (error.contains(QLatin1String("password authentication failed")) ||
        error.contains(QLatin1String("no password supplied")) ||
        error.contains(QLatin1String("authentication failed")))
        return SyncError(SyncError::Login,
                         QStringLiteral("登录同步服务器失败：账号 %1 的用户名或密码不对。").arg(a.user));
    if (error.contains(QLatin1String("pg_hba.conf")))
        return SyncError(SyncError::Login,
                         QStringLiteral("同步服务器 %1 不允许账号 %2 从本机登录。").arg(where, a.user));
    if (error.contains(QLatin1String("database \"")) && error.contains(QLatin1String("does not exist")))
        return SyncError(SyncError::Unreachable,
                         QStringLiteral("同步服务器 %1 上没有数据库 %2。").arg(where, a.database));
    if (error.contains(QLatin1String("timeout expired")))
        return SyncError(
            SyncError::Unreachable,
            QStringLiteral("同步服务器 %1 在 %2 秒内没有应答。").arg(where).arg(a.timeoutSeconds));
    return SyncError(SyncError::Unreachable,
                     QStringLiteral("无法连接同步服务器 %1：%2").arg(where, clip(error)));
}

// One connection of its own for the scope, on the calling thread.
class ServerConnection {
public:
    // Names run quelvo-sync-0, quelvo-sync-1 and so on, one for each connection made in the
    // process.
    explicit ServerConnection(const ServerAccount &a)
        : name_(QStringLiteral("quelvo-sync-%1").arg(connections.fetchAndAddRelaxed(1))) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        if (!db_.isValid())
            throw SyncError(SyncError::Unreachable,
                            QStringLiteral("本机缺少 PostgreSQL 数据库驱动，无法同步。"));
        db_.setHostName(a.host);
        db_.setPort(a.port);
        db_.setDatabaseName(a.database);
        db_.setUserName(a.user);
        db_.setPassword(a.password);
        // connect_timeout is held at 1 or more because libpq takes 0 as waiting forever; the
        // keepalives give up on a silent peer after about 10 + 5 × 3 = 25 seconds without traffic.
        db_.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=quelvo;keepalives_idle=10;"
                                             "keepalives_interval=5;keepalives_count=3")
                                  .arg(std::max(1, a.timeoutSeconds)));
        // The server's and the driver's texts are joined so that connectError can match words from
        // either one.
        if (!db_.open())
            throw connectError(a, db_.lastError().databaseText() + QLatin1Char(' ') +
                                      db_.lastError().driverText());
    }
    ~ServerConnection() {
        db_.close(); // a transaction left open ends with its connection, undone
        // The handle is dropped before removeDatabase so that no copy of the connection is still
        // in use when it is removed.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;
    QSqlDatabase &db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

// Makes the tables on first use; refuses tables of another version.
void checkTables(QSqlDatabase &db) {
    // The version is read only when quelvo.sync_version exists; an existing but empty table gives
    // a NULL max, which toInt reads as 0.
    const auto version = [&]() -> std::optional<int> {
        QSqlQuery q = run(db, QStringLiteral("select to_regclass('quelvo.sync_version') is not null"));
        if (!q.next() || !q.value(0).toBool())
            return std::nullopt;
        QSqlQuery v = run(db, QStringLiteral("select max(version) from quelvo.sync_version"));
        return v.next() ? v.value(0).toInt() : 0;
    };
    std::optional<int> found = version();
    // The version is checked again under a transaction-scoped advisory lock, so when two accounts
    // sync for the first time together only one creates the tables. The other waits for that
    // commit and then finds them; the lock is released at commit or rollback.
    if (!found) {
        if (!db.transaction())
            throw SyncError(SyncError::Broken,
                            QStringLiteral("同步中断：%1").arg(clip(db.lastError().text())));
        try {
            run(db, QStringLiteral("select pg_advisory_xact_lock(?)"), {kCreateLock});
            found = version();
            if (!found) {
                // These statements carry no values, so run executes them unprepared.
                for (const char *sql : kCreateTables)
                    run(db, QString::fromLatin1(sql));
                // Each table gets an index on (owner, bank, change_no) for the pulls. Row-level
                // security is forced so that every account, the tables' owner included, reads and
                // writes only rows whose owner is itself; the owner column defaults to
                // current_user.
                for (const char *table : kTables) {
                    const QString t = QStringLiteral("quelvo.") + QLatin1String(table);
                    run(db, QStringLiteral("create index on %1 (owner, bank, change_no)").arg(t));
                    run(db, QStringLiteral("alter table %1 enable row level security").arg(t));
                    run(db, QStringLiteral("alter table %1 force row level security").arg(t));
                    run(db,
                        QStringLiteral("create policy own_rows on %1 using (owner = current_user) with check "
                                       "(owner = current_user)")
                            .arg(t));
                    // Accounts get no delete right: rows are only inserted or updated.
                    run(db, QStringLiteral("grant select, insert, update on %1 to public").arg(t));
                }
                run(db, QStringLiteral("grant usage on schema quelvo to public"));
                run(db, QStringLiteral("grant usage on sequence quelvo.change_no to public"));
                // The version table is made last, in the same transaction as everything before it,
                // so if it exists then all the other tables were made too.
                run(db, QStringLiteral("create table quelvo.sync_version (version integer not null)"));
                run(db,
                    QStringLiteral("insert into quelvo.sync_version values (%1)").arg(kServerTablesVersion));
                run(db, QStringLiteral("grant select on quelvo.sync_version to public"));
                found = kServerTablesVersion;
            }
            if (!db.commit())
                throw SyncError(SyncError::Broken,
                                QStringLiteral("同步中断：%1").arg(clip(db.lastError().text())));
        } catch (const SyncError &e) {
            // A Denied error here means the account may not create the tables, so it is reported
            // as tables missing on the server rather than as a refused sync.
            db.rollback();
            if (e.kind() == SyncError::Denied)
                throw SyncError(
                    SyncError::Denied,
                    QStringLiteral(
                        "服务器上还没有同步数据表，账号无权建立：请管理员先用有建表权限的账号同步一次。"));
            throw;
        }
    }
    // Tables of any other version are refused before a single row is read or written.
    if (*found != kServerTablesVersion)
        throw SyncError(
            SyncError::Version,
            QStringLiteral(
                "服务器上的同步数据表是另一版本（第 %1 版），本程序使用第 %2 版：请更新程序或询问管理员。")
                .arg(*found)
                .arg(kServerTablesVersion));
}

// A null QVariant becomes JSON null, which json_to_recordset turns back into SQL NULL.
QJsonValue json(const QVariant &v) {
    return v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v);
}

// Writes rows given as JSON objects, many to a statement.
template <typename Row>
void upload(QSqlDatabase &db, const QString &bank, const std::vector<Row> &rows, const QString &sql,
            const std::function<QJsonObject(const Row &)> &toJson) {
    // Rows go to the server as one JSON array for each statement, 5000 at a time: 12001 rows take
    // three statements, of 5000, 5000 and 1 rows, and an empty vector takes none.
    constexpr size_t kChunk = 5000;
    for (size_t at = 0; at < rows.size(); at += kChunk) {
        QJsonArray chunk;
        for (size_t i = at; i < std::min(rows.size(), at + kChunk); ++i)
            chunk.append(toJson(rows[i]));
        run(db, sql, {bank, QString::fromUtf8(QJsonDocument(chunk).toJson(QJsonDocument::Compact))});
    }
}

// A NULL column comes back from the driver as a null of that column's type; here it becomes a
// plain empty QVariant, the same form for every column type.
QVariant nullable(const QVariant &v) {
    return v.isNull() ? QVariant() : v;
}

} // namespace

QString ServerAccount::place() const {
    // For example, user u on host h, port 5432, database d gives "u@h:5432/d".
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString SyncOutcome::text() const {
    QString t = QStringLiteral("同步完成：发出 %1 条记录，收到 %2 条（新增 %3 条，更新 %4 条）")
                    .arg(sent)
                    .arg(merge.received)
                    .arg(merge.added)
                    .arg(merge.updated);
    // The conflicts clause is added only when the merge counted any.
    if (merge.conflicts > 0)
        t += QStringLiteral("，%1 处两边都改过，保留了较晚的修改").arg(merge.conflicts);
    return t + QStringLiteral("。");
}

SyncPlan prepareSync(db::DataModule &dm, const ServerAccount &account) {
    SyncPlan plan;
    plan.bank = bankKey(dm);
    db::Connection &c = dm.connection;
    const QString place = account.place() + QLatin1Char('/') + plan.bank;
    // The place is the account's place plus the bank key. When it differs from last time, SYNCED
    // is cleared so every record goes out again, the exam date counts as unsent, and
    // `sync_reached` drops to 0 so every server row is pulled; all of this is one transaction.
    if (db::metaValue(c, QStringLiteral("sync_place")) != place) {
        // Another server, account or bank than last time: it has none of this bank's rows yet.
        db::Transaction t(c);
        for (const char *table : {"study_answer", "review_request", "exam_attempt", "mark_change"})
            c.execute(QStringLiteral("update %1 set SYNCED=NULL where SYNCED is not null")
                          .arg(QLatin1String(table)));
        c.execute(QStringLiteral("update user_meta set VALUE='0' where NAME='exam_date_sent'"));
        db::setMetaValue(c, QStringLiteral("sync_place"), place);
        db::setMetaValue(c, QStringLiteral("sync_reached"), QStringLiteral("0"));
        t.commit();
    }
    // A missing `sync_reached` counts as 0, so every one of the bank's rows on the server is
    // pulled.
    plan.since = db::metaValue(c, QStringLiteral("sync_reached")).value_or(QStringLiteral("0")).toLongLong();
    plan.out = localRecords(dm);
    // The generation is checked again by finishSync to detect a bank file replaced while the
    // exchange was running.
    plan.generation = c.generation();
    return plan;
}

ServerExchange exchange(const ServerAccount &account, const SyncPlan &plan,
                        const std::function<void(int)> &step) {
    // `step` may be empty; when set, it is called with 1 to 6 as the exchange moves on.
    const auto at = [&](int n) {
        if (step)
            step(n);
    };
    ServerConnection connection(account);
    QSqlDatabase &db = connection.db();
    checkTables(db);
    at(1);
    // The lock, the pulls, the uploads and the read of `reached` all share this one transaction,
    // so a failure before the commit leaves the server as it was.
    if (!db.transaction())
        throw SyncError(SyncError::Broken, QStringLiteral("同步中断：%1").arg(clip(db.lastError().text())));
    // One sync at a time for an account's bank: the change numbers of its rows then grow in the
    // order they are committed, so nothing written by another is ever behind `reached`.
    run(db, QStringLiteral("select pg_advisory_xact_lock(hashtext(current_user || '/' || ?))"), {plan.bank});
    ServerExchange ex;
    // The bank key is bound first and the change number second, in every pull below.
    const QVariantList since{plan.bank, plan.since};
    {
        // The pulls run before the uploads, so this side's own rows, which get new change numbers
        // in this transaction, are not sent back to it now.
        QSqlQuery q =
            run(db,
                QStringLiteral("select global_id, session_id, source, level_type, level_id, tree_id, "
                               "problem_no, user_answer, is_right, answered_at from quelvo.answer where "
                               "bank=? and change_no>? order by change_no"),
                since);
        while (q.next())
            ex.received.answers.push_back(
                {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toLongLong(),
                 q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toLongLong(),
                 q.value(7).toString(), q.value(8).toInt() != 0, q.value(9).toString()});
    }
    at(2);
    {
        QSqlQuery q = run(db,
                          QStringLiteral("select global_id, level_type, level_id, tree_id, requested_at from "
                                         "quelvo.request where bank=? and change_no>? order by change_no"),
                          since);
        while (q.next())
            ex.received.requests.push_back({q.value(0).toString(), q.value(1).toLongLong(),
                                            q.value(2).toLongLong(), q.value(3).toLongLong(),
                                            q.value(4).toString()});
        QSqlQuery x =
            run(db,
                QStringLiteral("select global_id, handed_in, title_level, points, possible, nominal, "
                               "seconds_used, parts from quelvo.attempt where bank=? and change_no>? "
                               "order by change_no"),
                since);
        while (x.next())
            ex.received.attempts.push_back(
                {x.value(0).toString(), x.value(1).toString(), x.value(2).toLongLong(), nullable(x.value(3)),
                 nullable(x.value(4)), nullable(x.value(5)), nullable(x.value(6)), x.value(7).toString()});
        QSqlQuery m =
            run(db,
                QStringLiteral("select kind, level_id, level_type, tree_id, note, deleted, changed_at from "
                               "quelvo.mark where bank=? and change_no>? order by change_no"),
                since);
        while (m.next())
            ex.received.marks.push_back({m.value(0).toInt(), m.value(1).toLongLong(), nullable(m.value(2)),
                                         nullable(m.value(3)), nullable(m.value(4)), m.value(5).toInt() != 0,
                                         m.value(6).toString()});
        // The primary key (owner, bank), together with row-level security, leaves at most one
        // exam_date row to read, so no ordering is needed.
        QSqlQuery d = run(
            db, QStringLiteral("select day, changed_at from quelvo.exam_date where bank=? and change_no>?"),
            since);
        if (d.next()) {
            // A NULL or unparsable day is taken as a cleared date.
            const QDate day = QDate::fromString(d.value(0).toString(), Qt::ISODate);
            ex.received.examDate =
                ExamDateRow{day.isValid() ? std::optional<QDate>(day) : std::nullopt, d.value(1).toString()};
        }
    }
    at(3);
    const Records &out = plan.out;
    // An answer already on the server is replaced, with a new change number, only when the
    // incoming answered_at is greater; the fixed-width year-to-second format makes text order
    // match time order, and an equal or earlier time leaves the row alone.
    upload<AnswerRow>(
        db, plan.bank, out.answers,
        QStringLiteral(
            "insert into quelvo.answer as t (bank, global_id, session_id, source, level_type, level_id, "
            "tree_id, "
            "problem_no, user_answer, is_right, answered_at) select ?, x.* from json_to_recordset(?::json) "
            "as "
            "x(global_id text, session_id bigint, source integer, level_type bigint, level_id bigint, "
            "tree_id "
            "bigint, problem_no bigint, user_answer text, is_right integer, answered_at text) on conflict "
            "(owner, "
            "bank, global_id) do update set session_id=excluded.session_id, source=excluded.source, "
            "level_type=excluded.level_type, level_id=excluded.level_id, tree_id=excluded.tree_id, "
            "problem_no=excluded.problem_no, user_answer=excluded.user_answer, is_right=excluded.is_right, "
            "answered_at=excluded.answered_at, change_no=nextval('quelvo.change_no') where "
            "excluded.answered_at > "
            "t.answered_at"),
        [](const AnswerRow &a) {
            // The keys match the column names in the json_to_recordset list, which is how each
            // value reaches its column.
            return QJsonObject{{"global_id", a.id},           {"session_id", a.session},
                               {"source", a.source},          {"level_type", a.levelType},
                               {"level_id", a.levelId},       {"tree_id", a.treeId},
                               {"problem_no", a.number},      {"user_answer", a.answer},
                               {"is_right", a.right ? 1 : 0}, {"answered_at", a.answeredAt}};
        });
    at(4);
    // Requests and attempts are never replaced: a global id already on the server leaves that row
    // unchanged.
    upload<RequestRow>(
        db, plan.bank, out.requests,
        QStringLiteral("insert into quelvo.request (bank, global_id, level_type, level_id, tree_id, "
                       "requested_at) select ?, x.* from json_to_recordset(?::json) as x(global_id "
                       "text, level_type bigint, level_id bigint, tree_id bigint, requested_at text) "
                       "on conflict do nothing"),
        [](const RequestRow &r) {
            return QJsonObject{{"global_id", r.id},
                               {"level_type", r.levelType},
                               {"level_id", r.levelId},
                               {"tree_id", r.treeId},
                               {"requested_at", r.requestedAt}};
        });
    upload<AttemptRow>(
        db, plan.bank, out.attempts,
        QStringLiteral("insert into quelvo.attempt (bank, global_id, handed_in, title_level, points, "
                       "possible, nominal, seconds_used, parts) select ?, x.* from "
                       "json_to_recordset(?::json) as x(global_id text, handed_in text, title_level "
                       "bigint, points double precision, possible double precision, nominal double "
                       "precision, seconds_used bigint, parts text) on conflict do nothing"),
        [](const AttemptRow &x) {
            return QJsonObject{{"global_id", x.id},
                               {"handed_in", x.handedIn},
                               {"title_level", x.titleLevel},
                               {"points", json(x.points)},
                               {"possible", json(x.possible)},
                               {"nominal", json(x.nominal)},
                               {"seconds_used", json(x.secondsUsed)},
                               {"parts", x.parts}};
        });
    // The later change of a mark wins; at the same moment the same one as on every computer.
    upload<MarkRow>(
        db, plan.bank, out.marks,
        QStringLiteral(
            "insert into quelvo.mark as t (bank, kind, level_id, level_type, tree_id, note, deleted, "
            "changed_at) "
            "select ?, x.* from json_to_recordset(?::json) as x(kind integer, level_id bigint, level_type "
            "bigint, "
            "tree_id bigint, note text, deleted integer, changed_at text) on conflict (owner, bank, kind, "
            "level_id) "
            "do update set level_type=excluded.level_type, tree_id=excluded.tree_id, note=excluded.note, "
            "deleted=excluded.deleted, changed_at=excluded.changed_at, change_no=nextval('quelvo.change_no') "
            "where "
            "(excluded.changed_at collate \"C\", excluded.deleted, coalesce(excluded.note, '') collate "
            "\"C\") > "
            "(t.changed_at collate \"C\", t.deleted, coalesce(t.note, '') collate \"C\")"),
        [](const MarkRow &m) {
            // The tuple is compared in byte order, field by field. At an equal changed_at, a
            // removal (deleted 1) beats a kept mark (0); when both are kept, the note that sorts
            // higher wins, and a NULL note counts as empty.
            return QJsonObject{{"kind", m.kind},
                               {"level_id", m.levelId},
                               {"level_type", json(m.levelType)},
                               {"tree_id", json(m.treeId)},
                               {"note", json(m.note)},
                               {"deleted", m.deleted ? 1 : 0},
                               {"changed_at", m.changedAt}};
        });
    // A cleared date is bound as a null of type string so the text parameter goes in as NULL; the
    // winner is chosen by the same kind of tuple compare as for marks.
    if (out.examDate)
        run(db,
            QStringLiteral(
                "insert into quelvo.exam_date as t (bank, day, changed_at) values (?,?,?) on conflict "
                "(owner, bank) do update set day=excluded.day, changed_at=excluded.changed_at, "
                "change_no=nextval('quelvo.change_no') where (excluded.changed_at collate \"C\", "
                "coalesce(excluded.day, '') collate \"C\") > (t.changed_at collate \"C\", coalesce(t.day, "
                "'') collate \"C\")"),
            {plan.bank,
             out.examDate->day ? QVariant(out.examDate->day->toString(Qt::ISODate))
                               : QVariant(QMetaType::fromType<QString>()),
             out.examDate->changedAt});
    at(5);
    {
        QString sql;
        // This builds select greatest(...) over one subquery per table; greatest skips NULLs, so a
        // table with none of the bank's rows does not count.
        for (const char *table : kTables)
            sql += (sql.isEmpty() ? QStringLiteral("select greatest(") : QStringLiteral(", ")) +
                   QStringLiteral("(select max(change_no) from quelvo.%1 where bank=?)")
                       .arg(QLatin1String(table));
        // Five values are bound, one for each subquery. Under row-level security, each max covers
        // only this account's rows.
        QSqlQuery q =
            run(db, sql + QStringLiteral(")"), {plan.bank, plan.bank, plan.bank, plan.bank, plan.bank});
        // For example, since 40 with table maxima 57, NULL and 12 gives 57. Because the uploads
        // are already in, `reached` also covers this side's own new rows, so they are not pulled
        // back next time. With no rows at all, `since` is kept.
        ex.reached =
            q.next() && !q.value(0).isNull() ? std::max(plan.since, q.value(0).toLongLong()) : plan.since;
    }
    // A failed commit leaves the server without any of this exchange's writes, and nothing local
    // has changed yet.
    if (!db.commit())
        throw SyncError(SyncError::Broken,
                        QStringLiteral("同步中断，本次没有写入任何记录，下次同步会补上：%1")
                            .arg(clip(db.lastError().text())));
    at(6);
    return ex;
}

SyncOutcome finishSync(db::DataModule &dm, const ServerAccount &account, const SyncPlan &plan,
                       const ServerExchange &ex, const QDate &today) {
    db::Connection &c = dm.connection;
    // A bank replaced meanwhile (a restore) is not the one the rows were read from.
    if (c.generation() != plan.generation)
        throw SyncError(SyncError::Broken,
                        QStringLiteral("同步期间题库文件被换过，本次收到的记录没有写入：请再同步一次。"));
    SyncOutcome outcome;
    db::Transaction t(c);
    // A bank that synced elsewhere meanwhile is not this exchange's: its rows are sent again next time.
    if (db::metaValue(c, QStringLiteral("sync_place")) != account.place() + QLatin1Char('/') + plan.bank)
        return outcome;
    // The merge, the marking of the sent records and the new `sync_reached` are committed
    // together, so either all three take effect or none does.
    outcome.merge = merge(dm, ex.received, today);
    markSent(dm, plan.out);
    db::setMetaValue(c, QStringLiteral("sync_reached"), QString::number(ex.reached));
    t.commit();
    // `sent` counts every outgoing row, including ones the server kept its own later version of.
    outcome.sent = plan.out.rows();
    return outcome;
}

SyncOutcome syncNow(db::DataModule &dm, const ServerAccount &account, const QDate &today) {
    const SyncPlan plan = prepareSync(dm, account);
    // This runs all three steps in order on the calling thread.
    return finishSync(dm, account, plan, exchange(account, plan), today);
}

} // namespace quelvo::sync
