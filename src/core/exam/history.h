#pragma once
// The exam history: every hand-in kept with its parts (user tables made by the user-table
// migration when the bank opens), and the pass line of a paper. TBL_KNOWLEDGE_SCORE keeps only
// the latest exam; the history keeps them all.
#include "core/base/durationtext.h"
#include "core/exam/paper.h"
#include "core/exam/scoring.h"
#include "core/records/prediction.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// The pass line: 60% of the paper's nominal points (a paper of 100 points passes at 60, however its
// questions' points round).
double passLine(double nominalPoints);
// Points are kept to the hundredth; the comparison allows for their binary rounding.
bool passes(double points, double nominalPoints);
using ::quelvo::durationText;
// Points as shown: at most two decimals, without trailing zeros ("11.99", "4.5", "20").
QString pointsText(double points);

struct Attempt {
    qint64 id = 0;
    QDateTime handedIn;
    TitleLevel level = TitleLevel::AssociateSenior;
    double points = 0;   // the total scored
    double possible = 0; // the paper's points, each question's points rounded
    // The paper's nominal points; for an attempt kept before they were, its points rounded to
    // the whole point.
    double nominal = 0;
    qint64 secondsUsed = -1; // -1: not known (kept before the time was)
    // The score the records forecast for this paper at its hand-in, with its range; none for an
    // attempt kept before forecasts were (or taken from another computer).
    std::optional<double> predicted;
    double predictedLow = 0, predictedHigh = 0;
    std::vector<ScoreRow> parts;
    double passLine() const { return exam::passLine(nominal); }
    bool passed() const { return passes(points, nominal); }
};

// Keeps a hand-in of `level` at `when` with the score rows it wrote; returns its id.
qint64 recordAttempt(db::DataModule &dm, TitleLevel level, const std::vector<ScoreRow> &rows,
                     const QDateTime &when, qint64 secondsUsed = -1,
                     const std::optional<records::ScoreForecast> &forecast = std::nullopt);

// The latest attempt kept, without its parts (an empty one when there is none).
Attempt latestAttempt(db::DataModule &dm);

// Every attempt kept, oldest first, each with its parts in paper order.
std::vector<Attempt> attempts(db::DataModule &dm);

// What the history chart draws of `attempts` (oldest first): the latest `recent` of them, numbered
// by their place among all (1 the oldest), with the total, the pass line and each part kind's
// accuracy; the attempts before them only summed up. A part kind's line breaks where an attempt
// had no part of that kind: each unbroken run is one piece.
struct HistoryChart {
    struct Point {
        double x, y;
        friend bool operator==(const Point &, const Point &) = default;
    };
    struct PartLine {
        qint64 kind = 0; // SUBJECT_TYPE_ID
        QString title;   // the part's title where it first appears
        std::vector<std::vector<Point>> runs;
    };
    std::vector<Point> total, pass;
    std::vector<Point> predicted; // the forecast of each attempt that has one
    std::vector<PartLine> parts;  // in the order the kinds first appear
    double first = 1, last = 1;   // the numbers of the first and last attempt drawn
    double top = 0;               // the highest nominal total or points of the attempts drawn
    qint64 older = 0;             // attempts before the ones drawn
    double olderMean = 0;         // their mean total
    qint64 olderPassed = 0;       // how many of them passed
};
HistoryChart historyChart(const std::vector<Attempt> &attempts, size_t recent);

// The total and the pass line of score rows, as the score window shows them.
struct Totals {
    double points = 0;
    double possible = 0;
    double nominal = 0;
};
Totals totals(const std::vector<ScoreRow> &rows);

} // namespace quelvo::exam
