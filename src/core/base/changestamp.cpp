/*
 * Makes UTC ISO text with milliseconds; a mutex-guarded last value keeps each stamp at least 1 ms
 * after the one before.
 */
#include "core/base/changestamp.h"

#include <QMutex>
#include <QTimeZone>

namespace quelvo {

QString changeStamp(const QDateTime &now) {
    static QMutex lock;
    static qint64 last = 0;
    const QMutexLocker hold(&lock);
    last = std::max(now.toMSecsSinceEpoch(), last + 1);
    return QDateTime::fromMSecsSinceEpoch(last, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

} // namespace quelvo
