/*
 * Checks the whole-day exam countdown and its text, including the plain 0 shown for an exam
 * earlier today.
 */
#include "core/maintenance/countdown.h"

#include <gtest/gtest.h>

using namespace quelvo;

TEST(Countdown, WholeDaysToTheExamNeverMinusZero) {
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 30));
    struct Case {
        int daysFromToday;
        qint64 shown;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {10, 9}, {-1, -1}, {-2, -2}};
    for (const Case &c : cases) {
        const QDateTime exam(now.date().addDays(c.daysFromToday), QTime(0, 0));
        EXPECT_EQ(examCountdown(exam, now), c.shown) << c.daysFromToday;
    }
    EXPECT_EQ(countdownText(examCountdown(QDateTime(now.date(), QTime(0, 0)), now)), QStringLiteral("0"));
    EXPECT_EQ(countdownText(examCountdown(now, now)), QStringLiteral("0")); // no stored date
}
