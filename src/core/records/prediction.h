#pragma once
// The chance of answering a question right on a given day, from what the records say of it, and
// a score forecast from such chances. Plain functions: no clock, no database.
//
//  - A question in the review queue: the memory model's predicted recall on the day (from its
//    stability and last review), with the chance of guessing what is not recalled.
//  - A question answered but never queued (never missed): what the candidate knew of it (the
//    first-time accuracy, moved by its own right answers) or still remembers from studying it
//    (the memory model's recall of a question rated Good at each answer).
//  - A question never answered: the candidate's first-time accuracy (how often a first answer
//    was right), itself drawn toward a neutral value while few first answers are known.
#include "core/records/study.h"

#include <QDate>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quelvo::records {

// The candidate's first-time accuracy, from the first answers of the questions answered so far.
struct FirstTimeAccuracy {
    qint64 firstAnswers = 0;
    qint64 firstRight = 0;
    // The estimate, drawn toward a neutral 0.6 with the weight of 10 answers.
    double chance() const;
    // How uncertain that estimate is (its variance), for the forecast's range.
    double variance() const;
};

// What the records say of one question.
struct QuestionEvidence {
    std::optional<ReviewState> queued;
    qint64 answered = 0; // counted answers (a question never queued was always right)
    qint64 right = 0;
    QDate firstDay, lastDay; // of its answers
};

// The chance of a right answer on `day`; `guess` is the chance of guessing right what is not
// known (one in five for a single choice of five options).
double chanceOnDay(const QuestionEvidence &e, const FirstTimeAccuracy &prior, const QDate &day, double guess);

// One part of a paper as the forecast sees it: `questions` questions of `points` each, whose
// mean chance is `meanChance`; `unseen` of the mean is owed to questions never answered (their
// share of the part's pool), whose chance is the first-time accuracy.
struct PartChance {
    double questions = 0;
    double points = 0;
    double meanChance = 0;
    double unseenShare = 0;
};

struct ScoreForecast {
    double expected = 0;
    double low = 0, high = 0; // the range the score falls in about nine times in ten
    double possible = 0;      // the paper's points
    bool valid() const { return possible > 0; }
};
// The forecast of a paper of `parts`: the expected score, and its range from each question's
// chance (right or not), from the uncertainty of the first-time accuracy the unseen questions
// rest on, and from the model's own (2% of the paper's points, found with simulated candidates of
// known memory so that the range holds the score about nine times in ten).
ScoreForecast forecastScore(const std::vector<PartChance> &parts, const FirstTimeAccuracy &prior);

// The chance of guessing a question of level-table code `levelType` right.
double guessChance(qint64 levelType);

// The records of every question, for forecasts: the queue's states and the answer tallies, read
// once, with the first-time accuracy.
struct QuestionKeyHash {
    size_t operator()(const QuestionKey &q) const noexcept {
        return std::hash<qint64>()(q.levelId * 16 + q.levelType);
    }
};
struct RecordsSnapshot {
    std::unordered_map<QuestionKey, QuestionEvidence, QuestionKeyHash> evidence;
    FirstTimeAccuracy prior;
    const QuestionEvidence *find(const QuestionKey &q) const;
};
RecordsSnapshot recordsSnapshot(db::DataModule &dm);
// The same into `s`, whose storage is kept (for a snapshot read again and again).
void readRecordsSnapshot(db::DataModule &dm, RecordsSnapshot &s);
// The chance of `q` on `day` from the snapshot.
double chanceOnDay(const RecordsSnapshot &s, const QuestionKey &q, const QDate &day);

} // namespace quelvo::records
