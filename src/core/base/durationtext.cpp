/*
 * Splits seconds into minutes and zero-padded seconds: 125 gives "2 分 05 秒".
 */
#include "core/base/durationtext.h"

namespace quelvo {

QString durationText(qint64 seconds) {
    return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quelvo
