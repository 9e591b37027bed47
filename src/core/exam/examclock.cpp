/*
 * Counts the exam minutes down with a repeating QTimer whose every timeout calls tick; advance
 * calls tick directly, only while the timer still runs.
 */
#include "core/exam/examclock.h"

namespace quelvo::exam {

ExamClock::ExamClock(int minutes, int minuteMs, QObject *parent) : QObject(parent), left_(minutes) {
    timer_.setObjectName(QStringLiteral("tmr1"));
    timer_.setInterval(minuteMs);
    connect(&timer_, &QTimer::timeout, this, &ExamClock::tick);
    timer_.start();
}

void ExamClock::advance(int minutes) {
    for (int i = 0; i < minutes && running(); ++i)
        tick();
}

void ExamClock::tick() {
    // A clock at 0, or started with 0 or fewer minutes, emits nothing more.
    if (left_ <= 0)
        return;
    if (--left_ == 0)
        timer_.stop();
    emit minutePassed(left_);
}

} // namespace quelvo::exam
