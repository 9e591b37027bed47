/*
 * Reads and writes error reports on questions in two places: the local database, through a
 * per-module store of four prepared statements, and the report server, through a short-lived ODBC
 * connection. Local loading and saving share the column order of kComplaintColumns, which fixes
 * both the field names read and the order of bound values. saveReportLocally chooses update or
 * insert by the same count that loadReport checks, so a question with one stored report is
 * rewritten in place. sendReport opens its own uniquely named connection on each call, removes it
 * afterwards, and checks the abandon flag before each step that would write.
 */
#include "core/records/feedback.h"

#include "core/database/datamodule.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvo::records {

namespace {
// Every statement's column list is built from kComplaintColumns, so it follows that order. The
// insert has thirteen placeholders: ten complaints, then the remark, id and type.
class FeedbackStore : public db::Store {
public:
    // In the update, %1 joins the names with "=?, " and the template supplies the last "=?", so
    // all ten columns are set. It binds the insert's thirteen values, then id and type again for
    // the rowid subquery, so only the first matching row changes.
    explicit FeedbackStore(db::DataModule &dm)
        : count(dm.connection,
                QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?")),
          read(dm.connection,
               QStringLiteral("select * from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=? "
                              "limit 1")),
          insert(dm.connection,
                 QStringLiteral("insert into TBL_ERROR_FEEDBACK (%1, FEEDBACK_CONTENT, LEVEL_ID, "
                                "LEVEL_TYPE) values (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                     .arg(columns(QStringLiteral(", ")))),
          update(dm.connection,
                 QStringLiteral("update TBL_ERROR_FEEDBACK set %1=?, FEEDBACK_CONTENT=?, LEVEL_ID=?, "
                                "LEVEL_TYPE=? where rowid=(select rowid from TBL_ERROR_FEEDBACK "
                                "where LEVEL_ID=? and LEVEL_TYPE=? limit 1)")
                     .arg(columns(QStringLiteral("=?, ")))) {}
    db::Statement count, read, insert, update;

private:
    // Joins the ten names in kComplaintColumns order; for example, ", " gives the insert's column
    // list.
    static QString columns(const QString &separator) {
        QStringList names;
        for (const char *c : kComplaintColumns)
            names << QLatin1String(c);
        return names.join(separator);
    }
};
} // namespace

// Returns nothing unless exactly one row matches, so zero or duplicate reports read as none. The
// empty check covers a read that returns no row.
std::optional<FeedbackReport> loadReport(db::DataModule &dm, qint64 id, qint64 type) {
    FeedbackStore &st = dm.store<FeedbackStore>();
    if (st.count.scalar({id, type}) != 1)
        return std::nullopt;
    const db::Result rows = st.read.rows({id, type});
    if (rows.empty())
        return std::nullopt;
    const db::Result::Row q = rows.front();
    FeedbackReport r;
    for (size_t i = 0; i < kComplaintColumns.size(); ++i)
        r.complaints[i] = q.asString(QLatin1String(kComplaintColumns[i])) == QStringLiteral("1");
    r.remark = q.asString(QStringLiteral("FEEDBACK_CONTENT"));
    return r;
}

// Values go in insert order: ten flags as 1 or 0, then the remark, id and type. The update reuses
// them and appends id and type for its row lookup.
void saveReportLocally(db::DataModule &dm, qint64 id, qint64 type, const FeedbackReport &report) {
    FeedbackStore &st = dm.store<FeedbackStore>();
    // The count and the write run in one transaction and are committed together at the end.
    db::Transaction t(dm.connection);
    std::vector<QVariant> values;
    for (bool c : report.complaints)
        values.emplace_back(c ? 1 : 0);
    values.insert(values.end(), {report.remark, id, type});
    // With two or more stored rows the count is not 1, so a further row is inserted rather than
    // one updated.
    if (st.count.scalar({id, type}) == 1) {
        values.insert(values.end(), {id, type});
        st.update.run(values);
    } else {
        st.insert.run(values);
    }
    t.commit();
}

bool sendReport(const QString &connection, int timeoutSeconds, qint64 id, qint64 type,
                const FeedbackReport &report, const ReportOrigin &origin,
                const std::atomic<bool> *abandoned) {
    // With no flag passed, this is always false.
    const auto given_up = [abandoned] { return abandoned && abandoned->load(); };
    // The process-wide counter gives each call a distinct connection name, so sends on different
    // threads never share a QSqlDatabase entry.
    static QAtomicInt serial;
    const QString name = QStringLiteral("ReportServer%1").arg(serial.fetchAndAddRelaxed(1));
    bool sent = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connection);
        // A zero or negative time-out becomes one second. The same value serves as both the login
        // and the connection time-out.
        const int seconds = std::max(1, timeoutSeconds);
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds));
        if (!given_up() && db.open()) {
            QSqlQuery q(db);
            // Binds sixteen values in the column order of both server statements: the origin's
            // three, ten flags as 1 or 0, then the remark, id and type.
            const auto bindReport = [&](QSqlQuery &s) {
                s.addBindValue(origin.lei);
                s.addBindValue(origin.xueke);
                s.addBindValue(origin.firstRow1);
                for (bool c : report.complaints)
                    s.addBindValue(c ? 1 : 0);
                s.addBindValue(report.remark);
                s.addBindValue(id);
                s.addBindValue(type);
            };
            q.prepare(
                QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK where LEVEL_ID=? and LEVEL_TYPE=?"));
            q.addBindValue(id);
            q.addBindValue(type);
            // A failed count, a missing result row or a set abandon flag skips the write, and sent
            // stays false.
            if (q.exec() && q.next() && !given_up()) {
                const qint64 rows = q.value(0).toLongLong();
                // Releases the count's result before the write runs on the same connection.
                q.finish();
                QSqlQuery w(db);
                // Only exactly one server row is updated; the WHERE clause takes id and type after
                // the sixteen bound values. Zero or several rows lead to an insert.
                if (rows == 1) {
                    w.prepare(QStringLiteral(
                        "update TBL_ERROR_FEEDBACK set "
                        "lei=?,xueke=?,first_Row1=?,image_not_show=?,not_in_outline=?,"
                        "not_in_subject=?,old_problem=?,error_word=?,train_not_stem=?,train_not_image=?,"
                        "train_not_answer=?,train_error_word=?,repeat_problem=?,FEEDBACK_CONTENT=?,LEVEL_ID=?"
                        ","
                        "LEVEL_TYPE=? where LEVEL_ID=? and LEVEL_TYPE=?"));
                    bindReport(w);
                    w.addBindValue(id);
                    w.addBindValue(type);
                } else {
                    w.prepare(QStringLiteral(
                        "insert into TBL_ERROR_FEEDBACK (lei,xueke,first_Row1,image_not_show,not_in_outline "
                        ", "
                        "not_in_subject ,old_problem ,error_word , train_not_stem , train_not_image "
                        ",train_not_answer,"
                        "train_error_word , repeat_problem , FEEDBACK_CONTENT ,LEVEL_ID,LEVEL_TYPE) "
                        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
                    bindReport(w);
                }
                // The flag is checked once more right before executing, so an abandon set during
                // the count still stops the write.
                sent = !given_up() && w.exec();
            }
            db.close();
        }
    }
    // Runs after the block has closed, when no handle to the name is left.
    QSqlDatabase::removeDatabase(name);
    return sent;
}

} // namespace quelvo::records
