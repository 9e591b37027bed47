/*
 * Implements the FSRS-6 update formulas as free functions over the weight vector w. first sets a
 * memory from a first rating: stability comes from w[g-1], and difficulty from w4 and w5. next
 * uses the short-term formula for reviews under a day apart; otherwise it uses the recall or
 * forget formula at the current retrievability, and it moves difficulty back towards that of a
 * first Easy. Stability is floored at kMinStability, and difficulty is clamped to 1-10.
 */
#include "core/records/fsrs.h"

#include <algorithm>
#include <cmath>

namespace quelvo::records::fsrs {

namespace {
constexpr double kMinStability = 0.001;

// With decay = -w20, this factor makes recall exactly 0.9 when elapsed days equal stability: (1 +
// factor)^-w20 = 0.9^(-w20/decay) = 0.9.
double factor(const Parameters &p) {
    const double decay = -p.w[20];
    return std::pow(0.9, 1.0 / decay) - 1.0;
}
double clampDifficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}
// Unclamped here. With the defaults, Good gives 6.4133 - e^(0.8334·2) + 1 ≈ 2.12.
double initialDifficulty(const Parameters &p, Rating g) {
    return p.w[4] - std::exp(p.w[5] * (double(g) - 1.0)) + 1.0;
}
double nextDifficulty(const Parameters &p, double d, Rating g) {
    // Good leaves d unchanged before reversion; Again adds 2·w6 and Easy subtracts w6. The step is
    // scaled by (10-d)/9, so difficulty approaches 10 ever more slowly.
    const double delta = -p.w[6] * (double(g) - 3.0);
    const double damped = d + delta * (10.0 - d) / 9.0;
    // Mean reversion towards the difficulty of a first "Easy".
    return clampDifficulty(p.w[7] * initialDifficulty(p, Rating::Easy) + (1.0 - p.w[7]) * damped);
}
double recallStability(const Parameters &p, double d, double s, double r, Rating g) {
    const double hard = g == Rating::Hard ? p.w[15] : 1.0;
    const double easy = g == Rating::Easy ? p.w[16] : 1.0;
    return s * (std::exp(p.w[8]) * (11.0 - d) * std::pow(s, -p.w[9]) * (std::exp(p.w[10] * (1.0 - r)) - 1.0) *
                    hard * easy +
                1.0);
}
double forgetStability(const Parameters &p, double d, double s, double r) {
    const double longTerm =
        p.w[11] * std::pow(d, -p.w[12]) * (std::pow(s + 1.0, p.w[13]) - 1.0) * std::exp(p.w[14] * (1.0 - r));
    const double shortTerm = s / std::exp(p.w[17] * p.w[18]);
    return std::min(longTerm, shortTerm);
}
double shortTermStability(const Parameters &p, double s, Rating g) {
    double increase = std::exp(p.w[17] * (double(g) - 3.0 + p.w[18])) * std::pow(s, -p.w[19]);
    // A same-day Good or Easy never lowers stability; Again and Hard can.
    if (g >= Rating::Good)
        increase = std::max(increase, 1.0);
    return s * increase;
}
} // namespace

double retrievability(const Parameters &p, double elapsedDays, double stability) {
    // Stability is floored and negative elapsed time counts as zero, so predicted recall never
    // exceeds 1.
    const double s = std::max(stability, kMinStability);
    return std::pow(1.0 + factor(p) * std::max(elapsedDays, 0.0) / s, -p.w[20]);
}

double intervalDays(const Parameters &p, double stability) {
    const double s = std::max(stability, kMinStability);
    // Solves retrievability = desiredRetention for t. At the default 0.9 the interval equals
    // stability.
    return s / factor(p) * (std::pow(p.desiredRetention, 1.0 / -p.w[20]) - 1.0);
}

Memory first(const Parameters &p, Rating g) {
    // Rating 1-4 indexes w0-w3; with the defaults, Again starts at 0.212 days and Easy at 8.2956.
    return Memory{std::max(p.w[int(g) - 1], kMinStability), clampDifficulty(initialDifficulty(p, g))};
}

Memory next(const Parameters &p, const Memory &m, double elapsedDays, Rating g) {
    double s;
    if (elapsedDays < 1.0)
        s = shortTermStability(p, m.stability, g);
    else {
        const double r = retrievability(p, elapsedDays, m.stability);
        s = g == Rating::Again ? forgetStability(p, m.difficulty, m.stability, r)
                               : recallStability(p, m.difficulty, m.stability, r, g);
    }
    return Memory{std::max(s, kMinStability), nextDifficulty(p, m.difficulty, g)};
}

} // namespace quelvo::records::fsrs
