/*
 * Reads and writes the exam date held in TBL_SETDATE, mostly through the data module's shared
 * Qry_SetDate. That query is closed and reopened on each call so it sees the current row.
 */
#include "maintenance/examdate.h"

#include "database/dm_sqlite.h"

namespace quelvo {

QDateTime storedExamDate(db::TDm_Sqlite &dm, const QDateTime &now) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    q.first();
    if (q.eof() || q.isNull(QStringLiteral("KAOSDATE")))
        return now;
    const QDateTime d = q.asDateTime(QStringLiteral("KAOSDATE"));
    return d.isValid() ? d : now;
}

// Uses a query of its own, leaving Qry_SetDate untouched. When no usable date is stored it gives
// no value instead of a fallback.
std::optional<QDate> examDay(db::TDm_Sqlite &dm) {
    db::Query q(dm.UniConnection_Vx, QStringLiteral("ExamDay"),
                QStringLiteral("select KAOSDATE from TBL_SETDATE"));
    q.open();
    q.first();
    if (q.eof() || q.isNull(QStringLiteral("KAOSDATE")))
        return std::nullopt;
    const QDateTime d = q.asDateTime(QStringLiteral("KAOSDATE"));
    if (!d.isValid())
        return std::nullopt;
    return d.date();
}

QDate examDateToShow(db::TDm_Sqlite &dm) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    q.first();
    // Here an empty text counts as no date. A stored value that does not parse gives an invalid
    // date, not today.
    const bool stored = !q.eof() && !q.asString(QStringLiteral("KAOSDATE")).isEmpty();
    const QDate d = stored ? q.asDateTime(QStringLiteral("KAOSDATE")).date() : QDate::currentDate();
    q.close();
    return d;
}

QDateTime saveExamDate(db::TDm_Sqlite &dm, const QDate &date) {
    db::Query &q = dm.Qry_SetDate;
    q.close();
    q.open();
    // The rows are counted through Qry_Temp. When a row exists the first one is edited, otherwise
    // a row is inserted; either way id is set to 1.
    if (dm.Qry_Temp.scalar(QStringLiteral("select count(*) from TBL_SETDATE")) >= 1) {
        q.first();
        q.edit();
    } else {
        q.insert();
    }
    // The day is stored at midnight, and the same value is returned to the caller.
    const QDateTime exam(date, QTime(0, 0));
    q.setValue(QStringLiteral("KAOSDATE"), exam);
    q.setValue(QStringLiteral("id"), 1);
    q.post();
    return exam;
}

} // namespace quelvo
