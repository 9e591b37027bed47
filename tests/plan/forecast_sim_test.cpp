// The score forecast against synthetic candidates of known memory (see support/candidatesim.h):
// its error, and how often the actual score falls inside the range it gives for nine in ten.
#include "support/candidatesim.h"

#include <gtest/gtest.h>

TEST(ForecastSimulation, TheRangeHoldsTheActualScoreAboutAsOftenAsItClaims) {
    testsupport::SimulationSetup setup;
    setup.candidates = 120;
    const testsupport::SimulationResult r = testsupport::simulateCandidates(setup);
    std::printf(
        "%d candidates: mean absolute error %.2f points, bias %+.2f, range %.1f points wide, holds the "
        "actual score for %.0f%%\n",
        setup.candidates, r.meanAbsoluteError(), r.meanError(), r.meanWidth(), 100 * r.coverage());
    EXPECT_LT(r.meanAbsoluteError(), 4.0);
    EXPECT_LT(std::abs(r.meanError()), 2.0);
    // It claims nine in ten: with 120 candidates, 84–96% is within two standard errors of it.
    EXPECT_GE(r.coverage(), 0.84);
    EXPECT_LE(r.coverage(), 0.96);
}
