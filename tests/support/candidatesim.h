#pragma once
// Synthetic candidates of known memory, for judging the score forecast: each studies a bank of
// single- and multiple-choice questions by the plan for a number of days (as diligently as they
// are), their answers drawn from their true chance on each question, which the application never
// sees; then they sit a mock paper on the exam day. The forecast made that morning from their
// records (the application's own functions, fed the same records it would keep) is set against
// the score they get.
//
// A candidate's truth: what they knew before (a base chance, varying by question), and a memory
// that follows the forgetting curve of the memory model with stabilities scaled by their own
// memory factor (some remember longer than the model assumes, some shorter). A question answered
// is studied (the explanation seen): its true memory moves as the model's does for that rating.
#include "core/plan/studyplan.h"
#include "core/records/fsrs.h"
#include "core/records/prediction.h"
#include "core/records/study.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace testsupport {

struct SimulationSetup {
    int singles = 1500, multiples = 500;        // the bank
    int paperSingles = 60, paperMultiples = 20; // 1 and 2 points each: 100 in all
    int days = 60, marginDays = 7;
    int candidates = 200;
    quint32 seed = 1;
};

struct CandidateOutcome {
    double expected = 0, low = 0, high = 0, actual = 0;
    double diligence = 0, memoryFactor = 0;
    qint64 unseen = 0;
};

struct SimulationResult {
    std::vector<CandidateOutcome> candidates;
    double meanAbsoluteError() const {
        double sum = 0;
        for (const CandidateOutcome &c : candidates)
            sum += std::abs(c.expected - c.actual);
        return sum / double(candidates.size());
    }
    double meanError() const { // predicted minus actual: its bias
        double sum = 0;
        for (const CandidateOutcome &c : candidates)
            sum += c.expected - c.actual;
        return sum / double(candidates.size());
    }
    double coverage() const { // share of actual scores inside the predicted range
        int inside = 0;
        for (const CandidateOutcome &c : candidates)
            inside += c.actual >= c.low && c.actual <= c.high ? 1 : 0;
        return double(inside) / double(candidates.size());
    }
    double meanWidth() const {
        double sum = 0;
        for (const CandidateOutcome &c : candidates)
            sum += c.high - c.low;
        return sum / double(candidates.size());
    }
};

inline SimulationResult simulateCandidates(const SimulationSetup &setup) {
    using namespace quelvo::records;
    const fsrs::Parameters p;
    QRandomGenerator rng(setup.seed);
    const auto uniform = [&](double a, double b) { return a + (b - a) * rng.generateDouble(); };
    const auto normal = [&] { // Box–Muller
        const double u = std::max(1e-12, rng.generateDouble()), v = rng.generateDouble();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
    };
    const QDate start(2027, 1, 1), exam = start.addDays(setup.days);
    const int n = setup.singles + setup.multiples;
    SimulationResult result;
    for (int c = 0; c < setup.candidates; ++c) {
        CandidateOutcome out;
        const double base = uniform(0.3, 0.75);
        out.memoryFactor = std::exp(0.5 * normal());
        out.diligence = uniform(0.45, 1.0);
        std::vector<double> before(static_cast<size_t>(n));
        for (double &b : before)
            b = std::clamp(base + 0.2 * normal(), 0.02, 0.98);
        // The truth and the records.
        std::vector<std::optional<fsrs::Memory>> memory(static_cast<size_t>(n));
        std::vector<QDate> studied(static_cast<size_t>(n));
        std::vector<QuestionEvidence> evidence(static_cast<size_t>(n));
        FirstTimeAccuracy prior;
        const auto chance = [&](int q, const QDate &day) {
            if (!memory[size_t(q)])
                return before[size_t(q)];
            const double recall = fsrs::retrievability(p, double(studied[size_t(q)].daysTo(day)),
                                                       memory[size_t(q)]->stability * out.memoryFactor);
            return 1 - (1 - before[size_t(q)]) * (1 - recall);
        };
        const auto answer = [&](int q, const QDate &day) {
            const bool right = rng.generateDouble() < chance(q, day);
            QuestionEvidence &e = evidence[size_t(q)];
            if (e.answered == 0) {
                ++prior.firstAnswers;
                prior.firstRight += right ? 1 : 0;
            }
            ++e.answered;
            e.right += right ? 1 : 0;
            if (!e.firstDay.isValid())
                e.firstDay = day;
            e.lastDay = day;
            e.queued = scheduleAnswer(p, e.queued, right, day, exam);
            const fsrs::Rating g = right ? fsrs::Rating::Good : fsrs::Rating::Again;
            memory[size_t(q)] = memory[size_t(q)] ? fsrs::next(p, *memory[size_t(q)],
                                                               double(studied[size_t(q)].daysTo(day)), g)
                                                  : fsrs::first(p, g);
            studied[size_t(q)] = day;
        };
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(rng.generate()));
        size_t next = 0;
        for (QDate day = start; day < exam; day = day.addDays(1)) {
            // The day's reviews, then its new questions, each done as diligently as the candidate is.
            std::vector<int> due;
            for (int q = 0; q < n; ++q)
                if (const auto &s = evidence[size_t(q)].queued; s && !s->mastered && s->due <= day)
                    due.push_back(q);
            for (const int q : due)
                if (rng.generateDouble() < out.diligence)
                    answer(q, day);
            const qint64 target = quelvo::plan::newQuestionsPerDay(qint64(size_t(n) - next), day.daysTo(exam),
                                                                   setup.marginDays);
            const auto fresh = qint64(std::llround(double(target) * out.diligence));
            for (qint64 i = 0; i < fresh && next < size_t(n); ++i)
                answer(order[next++], day);
        }
        // The forecast that morning, and the paper.
        std::vector<PartChance> parts;
        for (const auto &[type, count, points] :
             {std::tuple{1, setup.paperSingles, 1.0}, std::tuple{2, setup.paperMultiples, 2.0}}) {
            double sum = 0, unseen = 0;
            const int first = type == 1 ? 0 : setup.singles, last = type == 1 ? setup.singles : n;
            for (int q = first; q < last; ++q) {
                sum += chanceOnDay(evidence[size_t(q)], prior, exam, guessChance(type));
                unseen += evidence[size_t(q)].answered == 0 ? 1 : 0;
            }
            parts.push_back(
                {double(count), points, sum / double(last - first), unseen / double(last - first)});
            out.unseen += qint64(unseen);
        }
        const ScoreForecast f = forecastScore(parts, prior);
        out.expected = f.expected;
        out.low = f.low;
        out.high = f.high;
        std::vector<int> singles(static_cast<size_t>(setup.singles)),
            multiples(static_cast<size_t>(setup.multiples));
        std::iota(singles.begin(), singles.end(), 0);
        std::iota(multiples.begin(), multiples.end(), setup.singles);
        std::shuffle(singles.begin(), singles.end(), std::mt19937(rng.generate()));
        std::shuffle(multiples.begin(), multiples.end(), std::mt19937(rng.generate()));
        for (int i = 0; i < setup.paperSingles; ++i)
            out.actual += rng.generateDouble() < chance(singles[size_t(i)], exam) ? 1 : 0;
        for (int i = 0; i < setup.paperMultiples; ++i)
            out.actual += rng.generateDouble() < chance(multiples[size_t(i)], exam) ? 2 : 0;
        result.candidates.push_back(out);
    }
    return result;
}

} // namespace testsupport
