/*
 * Computes the whole days left until the exam and reads the stored exam date from an open query.
 */
#include "maintenance/countdown.h"

#include "database/query.h"

namespace quelvo {

qint64 examCountdown(const QDateTime &exam, const QDateTime &now) {
    const qint64 ms = exam.toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
    // The absolute gap is truncated to whole days and then signed. For example, 36 hours before
    // the exam gives 1, and 36 hours after gives -1.
    const qint64 days = (ms < 0 ? -ms : ms) / 86400000;
    return now > exam ? -days : days;
}

QString countdownText(qint64 days) { return QString::number(days); }

QDateTime storedExamDate(db::Query &q, const QDateTime &now) {
    q.close();
    q.open();
    q.first();
    // No row, a NULL or an invalid date all fall back to `now`, which is a countdown of 0.
    if (q.eof() || q.isNull(QStringLiteral("KAOSDATE")))
        return now;
    const QDateTime d = q.asDateTime(QStringLiteral("KAOSDATE"));
    return d.isValid() ? d : now;
}

} // namespace quelvo
