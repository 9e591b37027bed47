#pragma once
#include <QDateTime>
#include <QString>

namespace quelvo {

// Whole 24-hour periods between now and the exam, negative once the exam has passed: 0 on the
// exam day and the day before, 1 two days before, -1 from the day after.
qint64 examCountdown(const QDateTime &exam, const QDateTime &now);
// The countdown as the home panel shows it ("0", never "-0").
QString countdownText(qint64 days);

} // namespace quelvo
