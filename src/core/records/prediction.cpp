#include "core/records/prediction.h"

#include "core/database/questiontype.h"

#include <algorithm>
#include <cmath>

namespace quelvo::records {

namespace {
constexpr double kNeutral = 0.6, kNeutralWeight = 10;
// The weight, in answers, of the first-time accuracy against a question's own answers (how
// much one right answer says the candidate knew the question).
constexpr double kOwnAnswersPrior = 4;
// The share of the normal distribution's mass within ±1.645 σ: nine in ten.
constexpr double kNineInTen = 1.645;
constexpr double kModelShare = 0.02;
} // namespace

double FirstTimeAccuracy::chance() const {
    return (double(firstRight) + kNeutral * kNeutralWeight) / (double(firstAnswers) + kNeutralWeight);
}

double FirstTimeAccuracy::variance() const {
    const double p = chance();
    return p * (1 - p) / (double(firstAnswers) + kNeutralWeight);
}

double guessChance(qint64 levelType) {
    // Single choice and case sub-questions have one right option of five; a multiple choice is
    // rarely guessed whole.
    return levelType == db::code(db::QuestionType::Multiple) ? 0.05 : 0.2;
}

double chanceOnDay(const QuestionEvidence &e, const FirstTimeAccuracy &prior, const QDate &day,
                   double guess) {
    if (e.queued) {
        const fsrs::Parameters p;
        const double elapsed = double(std::max<qint64>(0, e.queued->lastReview.daysTo(day)));
        const double recall = e.queued->memory.stability > 0
                                  ? fsrs::retrievability(p, elapsed, e.queued->memory.stability)
                                  : 0.0;
        // What is not recalled is still answered right as often as a question never seen (what
        // the candidate knew or could work out), never less often than by guessing.
        return recall + (1 - recall) * std::max(guess, prior.chance());
    }
    if (e.answered > 0) {
        const double known =
            (double(e.right) + kOwnAnswersPrior * prior.chance()) / (double(e.answered) + kOwnAnswersPrior);
        if (!e.lastDay.isValid())
            return known;
        // Its memory: Good at each answer, the answers spread evenly between the first and the last.
        const fsrs::Parameters p;
        fsrs::Memory m = fsrs::first(p, fsrs::Rating::Good);
        const double gap = e.answered > 1 ? double(e.firstDay.daysTo(e.lastDay)) / double(e.answered - 1) : 0;
        for (qint64 i = 1; i < e.answered; ++i)
            m = fsrs::next(p, m, gap, fsrs::Rating::Good);
        const double recall =
            fsrs::retrievability(p, double(std::max<qint64>(0, e.lastDay.daysTo(day))), m.stability);
        return 1 - (1 - known) * (1 - recall);
    }
    return prior.chance();
}

ScoreForecast forecastScore(const std::vector<PartChance> &parts, const FirstTimeAccuracy &prior) {
    ScoreForecast f;
    double variance = 0, unseenPoints = 0;
    for (const PartChance &p : parts) {
        const double points = p.questions * p.points;
        f.possible += points;
        f.expected += points * p.meanChance;
        // Each question right or not: its chance drawn from the pool, then the answer.
        variance += p.questions * p.points * p.points * p.meanChance * (1 - p.meanChance);
        unseenPoints += points * p.unseenShare;
    }
    // The unseen questions all rest on one estimate: its error moves them together.
    variance += unseenPoints * unseenPoints * prior.variance();
    // And the model itself is not the candidate's memory: a share of the paper's points, the size
    // the simulated candidates' scores showed beyond the terms above.
    variance += std::pow(kModelShare * f.possible, 2);
    const double spread = kNineInTen * std::sqrt(variance);
    f.low = std::max(0.0, f.expected - spread);
    f.high = std::min(f.possible, f.expected + spread);
    return f;
}

const QuestionEvidence *RecordsSnapshot::find(const QuestionKey &q) const {
    const auto it = evidence.find(q);
    return it == evidence.end() ? nullptr : &it->second;
}

RecordsSnapshot recordsSnapshot(db::DataModule &dm) {
    RecordsSnapshot s;
    readRecordsSnapshot(dm, s);
    return s;
}

void readRecordsSnapshot(db::DataModule &dm, RecordsSnapshot &s) {
    s.evidence.clear();
    s.prior = FirstTimeAccuracy{};
    const std::vector<std::pair<QuestionKey, AnswerTally>> tallies = answerTallies(dm);
    s.evidence.reserve(tallies.size() + tallies.size() / 4);
    for (const auto &[key, tally] : tallies) {
        QuestionEvidence &e = s.evidence[key];
        e.answered = tally.answered;
        e.right = tally.right;
        e.firstDay = tally.firstDay;
        e.lastDay = tally.lastDay;
        ++s.prior.firstAnswers;
        if (tally.firstRight)
            ++s.prior.firstRight;
    }
    for (const auto &[key, state] : queueStates(dm))
        s.evidence[key].queued = state;
}

double chanceOnDay(const RecordsSnapshot &s, const QuestionKey &q, const QDate &day) {
    static const QuestionEvidence none;
    const QuestionEvidence *e = s.find(q);
    return chanceOnDay(e ? *e : none, s.prior, day, guessChance(q.levelType));
}

} // namespace quelvo::records
