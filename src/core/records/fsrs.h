#pragma once
// The memory model behind the review queue: FSRS-6 with its published default parameters. A
// question's memory is its stability (days until recall falls to 90%) and difficulty (1-10);
// each review's rating moves both, and the next review is due when predicted recall reaches the
// desired retention. Plain functions: no clock, no database.
#include <array>
#include <optional>

namespace quelvo::records::fsrs {

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

struct Parameters {
    // FSRS-6 defaults (w0 … w20).
    std::array<double, 21> w{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                             0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                             1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    double desiredRetention = 0.9;
    double maximumInterval = 36500; // days
};

struct Memory {
    double stability = 0;
    double difficulty = 0;
};

// Predicted recall after `elapsedDays` at `stability`: (1 + factor·t/S)^-w20.
double retrievability(const Parameters &p, double elapsedDays, double stability);
// Days from a review until predicted recall falls to the desired retention (unrounded).
double intervalDays(const Parameters &p, double stability);

// The memory after the first rating of a question.
Memory first(const Parameters &p, Rating g);
// The memory after a review `elapsedDays` after the previous one; a review on the same day
// (elapsed under one day) uses the short-term stability formula.
Memory next(const Parameters &p, const Memory &m, double elapsedDays, Rating g);

} // namespace quelvo::records::fsrs
