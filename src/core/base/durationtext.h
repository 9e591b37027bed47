#pragma once
#include <QString>
#include <QtGlobal>

namespace quelvo {

// A time used as "87 分 05 秒": whole minutes, then the seconds in two digits.
QString durationText(qint64 seconds);

} // namespace quelvo
