#pragma once
// The time of a change to a record that travels between computers (a mark, the exam date): UTC
// with milliseconds, as text that sorts in time order. Within one run each stamp is later than the
// one before, so two changes made in the same millisecond still keep their order.
#include <QDateTime>
#include <QString>

namespace quelvo {

QString changeStamp(const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace quelvo
