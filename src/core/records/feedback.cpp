#include "core/records/feedback.h"

#include "core/database/datamodule.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvo::records {

using db::Query;

namespace {
QString where(qint64 id, qint64 type) {
    return QStringLiteral(" where LEVEL_ID=") + QString::number(id) + QStringLiteral(" and LEVEL_TYPE=") +
           QString::number(type);
}
} // namespace

std::optional<FeedbackReport> loadReport(db::DataModule &dm, qint64 id, qint64 type) {
    Query q(dm.connection, QStringLiteral("Feedback"));
    if (q.scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK") + where(id, type)) != 1)
        return std::nullopt;
    q.reopen(QStringLiteral("select * from TBL_ERROR_FEEDBACK") + where(id, type));
    FeedbackReport r;
    for (size_t i = 0; i < kComplaintColumns.size(); ++i)
        r.complaints[i] = q.asString(QLatin1String(kComplaintColumns[i])) == QStringLiteral("1");
    r.remark = q.asString(QStringLiteral("FEEDBACK_CONTENT"));
    return r;
}

void saveReportLocally(db::DataModule &dm, qint64 id, qint64 type, const FeedbackReport &report) {
    db::Transaction t(dm.connection);
    Query count(dm.connection, QStringLiteral("FeedbackCount"));
    Query &q = dm.Qry_Error_Feedback;
    const bool existing =
        count.scalar(QStringLiteral("select count(*) from TBL_ERROR_FEEDBACK") + where(id, type)) == 1;
    if (existing) {
        q.reopen(QStringLiteral("select * from TBL_ERROR_FEEDBACK") + where(id, type));
        q.edit();
    } else {
        q.reopen(QStringLiteral("select * from TBL_ERROR_FEEDBACK") + where(id, type));
        q.insert();
    }
    for (size_t i = 0; i < kComplaintColumns.size(); ++i)
        q.setValue(QLatin1String(kComplaintColumns[i]), report.complaints[i] ? 1 : 0);
    q.setValue(QStringLiteral("FEEDBACK_CONTENT"), report.remark);
    q.setValue(QStringLiteral("LEVEL_ID"), id);
    q.setValue(QStringLiteral("LEVEL_TYPE"), type);
    q.post();
    q.close();
    t.commit();
}

bool sendReport(const QString &connection, int timeoutSeconds, qint64 id, qint64 type,
                const FeedbackReport &report, const ReportOrigin &origin,
                const std::atomic<bool> *abandoned) {
    const auto given_up = [abandoned] { return abandoned && abandoned->load(); };
    static QAtomicInt serial;
    const QString name = QStringLiteral("ReportServer%1").arg(serial.fetchAndAddRelaxed(1));
    bool sent = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connection);
        const int seconds = std::max(1, timeoutSeconds);
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds));
        if (!given_up() && db.open()) {
            QSqlQuery q(db);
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
            if (q.exec() && q.next() && !given_up()) {
                const qint64 rows = q.value(0).toLongLong();
                q.finish();
                QSqlQuery w(db);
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
                sent = !given_up() && w.exec();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sent;
}

} // namespace quelvo::records
