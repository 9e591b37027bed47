#pragma once
// The exam's countdown: the minutes left, one less each minute from the start, stopping at 0.
#include <QObject>
#include <QTimer>

namespace quelvo::exam {

class ExamClock : public QObject {
    Q_OBJECT
public:
    // Starts at once with `minutes` left, a minute every `minuteMs` milliseconds.
    explicit ExamClock(int minutes, int minuteMs = 60000, QObject *parent = nullptr);

    int minutesLeft() const { return left_; }
    bool running() const { return timer_.isActive(); }
    int minuteMs() const { return timer_.interval(); }
    void stop() { timer_.stop(); }
    // Lets `minutes` pass now, one at a time, as the timer would (tests).
    void advance(int minutes = 1);

signals:
    // A minute has passed; `left` minutes remain (0 once, after which the clock stops).
    void minutePassed(int left);

private:
    void tick();
    QTimer timer_;
    int left_;
};

} // namespace quelvo::exam
