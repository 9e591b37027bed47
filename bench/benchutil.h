#pragma once
// Timing helpers of the bench programs: medians and ranges of several runs.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Figures {
    double median, min, max;
};

inline Figures measure(int runs, const std::function<void()> &f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline void print(const char *what, const Figures &f) {
    std::printf("%-58s median %8.1f ms  (min %.1f, max %.1f)\n", what, f.median, f.min, f.max);
}

} // namespace bench
