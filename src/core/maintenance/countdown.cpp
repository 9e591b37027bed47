/*
 * Signed whole-day exam countdown and its display text.
 */
#include "core/maintenance/countdown.h"

namespace quelvo {

qint64 examCountdown(const QDateTime &exam, const QDateTime &now) {
    const qint64 ms = exam.toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
    // The absolute gap is truncated, so 36 hours after the exam gives -1.
    const qint64 days = (ms < 0 ? -ms : ms) / 86400000;
    return now > exam ? -days : days;
}

QString countdownText(qint64 days) {
    return QString::number(days);
}

} // namespace quelvo
