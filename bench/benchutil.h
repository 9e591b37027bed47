#pragma once
// Timing helpers of the bench programs: medians and ranges of several runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Figures {
    double median, min, max;
};

// Median, fastest and slowest of the times in `ms`.
inline Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

// The time of one run of `f`, in ms.
inline double timeOnce(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

inline Figures measure(int runs, const std::function<void()> &f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(timeOnce(f));
    return summarise(ms);
}

// Runs the event loop until `done` holds.
inline void waitUntil(const std::function<bool()> &done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void print(const char *what, const Figures &f) {
    std::printf("%-58s median %8.1f ms  (min %.1f, max %.1f)\n", what, f.median, f.min, f.max);
}

} // namespace bench
