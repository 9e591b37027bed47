/*
 * Keeps every hand-in and reads it back. recordAttempt() writes one exam_attempt row and one
 * exam_attempt_part row per score row inside a single transaction. attempts() reads both tables
 * and attaches each part to its attempt by ATTEMPT_ID, and latestAttempt() reads only the newest
 * attempt row. historyChart() turns the attempt list into the chart's series. Totals are rounded
 * to hundredths, and the pass line is 60% of the nominal points.
 */
#include "core/exam/history.h"

#include "core/database/datamodule.h"

#include <QHash>
#include <cmath>
#include <map>

namespace quelvo::exam {

namespace {

// The history's statements, each prepared once for the life of the data module.
class HistoryStore : public db::Store {
public:
    // GLOBAL_ID is made by SQLite from 16 random bytes as lowercase hex and is never bound. Both
    // attempt selects list the same ten columns in the same order, which attemptOf() reads by
    // position. allAttempts returns oldest first, and latest takes the newest.
    explicit HistoryStore(db::DataModule &dm)
        : addAttempt(
              dm.connection,
              QStringLiteral("insert into exam_attempt (HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE, NOMINAL, "
                             "SECONDS_USED, PREDICTED, PREDICTED_LOW, PREDICTED_HIGH, GLOBAL_ID) values "
                             "(?,?,?,?,?,?,?,?,?,lower(hex(randomblob(16))))")),
          addPart(
              dm.connection,
              QStringLiteral("insert into exam_attempt_part (ATTEMPT_ID, PART_NO, SUBJECT_TYPE_ID, "
                             "SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE, ACCURACY) "
                             "values (?,?,?,?,?,?,?,?,?)")),
          allAttempts(
              dm.connection,
              QStringLiteral("select ATTEMPT_ID, HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE, NOMINAL, "
                             "SECONDS_USED, PREDICTED, PREDICTED_LOW, PREDICTED_HIGH from exam_attempt "
                             "order by HANDED_IN, ATTEMPT_ID")),
          latest(dm.connection,
                 QStringLiteral(
                     "select ATTEMPT_ID, HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE, NOMINAL, "
                     "SECONDS_USED, PREDICTED, PREDICTED_LOW, PREDICTED_HIGH from exam_attempt order by "
                     "HANDED_IN desc, ATTEMPT_ID desc limit 1")),
          allParts(dm.connection,
                   QStringLiteral("select ATTEMPT_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, "
                                  "RIGHT_TOTAL, SCORE_TOTAL, SCORE, ACCURACY from exam_attempt_part order by "
                                  "ATTEMPT_ID, PART_NO")) {}
    db::Statement addAttempt, addPart, allAttempts, latest, allParts;
};

// Sums of hundredths, so 0.1 + 0.2 adds up as on paper.
double hundredths(double v) {
    // For example, 0.1 + 0.2 gives 0.30000000000000004; times 100 rounds to 30, and dividing back
    // gives 0.3.
    return std::round(v * 100.0) / 100.0;
}

// An attempt's row as the attempt statements select it.
Attempt attemptOf(db::Statement &a) {
    Attempt x;
    x.id = a.integer(0);
    x.handedIn = db::toDateTime(a.value(1), QString());
    // A stored 0 is FullSenior; every other value reads as AssociateSenior.
    x.level = a.integer(2) == 0 ? TitleLevel::FullSenior : TitleLevel::AssociateSenior;
    x.points = a.real(3);
    x.possible = a.real(4);
    const QVariant nominal = a.value(5);
    // A null NOMINAL is how recordAttempt() stores nominal points of 0 or less.
    x.nominal = nominal.isNull() ? std::round(x.possible) : nominal.toDouble();
    const QVariant seconds = a.value(6);
    // A null SECONDS_USED is how a negative secondsUsed was stored.
    x.secondsUsed = seconds.isNull() ? -1 : seconds.toLongLong();
    // The range is read only when PREDICTED is present, since all three are written null together.
    if (!a.isNull(7)) {
        x.predicted = a.real(7);
        x.predictedLow = a.real(8);
        x.predictedHigh = a.real(9);
    }
    return x;
}
} // namespace

double passLine(double nominalPoints) {
    // For example, nominal 100 gives 60, and 99.5 gives 59.7.
    return hundredths(nominalPoints * 0.6);
}

bool passes(double points, double nominalPoints) {
    // The half-hundredth allowance lets a total such as 59.999999 stored for 60 pass a line of 60.
    return points + 0.005 >= passLine(nominalPoints);
}

QString pointsText(double points) {
    // Fixed two decimals always include a point, so the loop stops there and never eats the zeros
    // of a whole number: "20.00" becomes "20." and then "20".
    QString s = QString::number(points, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

Totals totals(const std::vector<ScoreRow> &rows) {
    Totals t;
    for (const ScoreRow &r : rows) {
        t.points += r.score;
        t.possible += r.scoreTotal;
        t.nominal += r.nominal;
    }
    // Rounding happens once on the sums, not on each row.
    t.points = hundredths(t.points);
    t.possible = hundredths(t.possible);
    t.nominal = hundredths(t.nominal);
    return t;
}

qint64 recordAttempt(db::DataModule &dm, TitleLevel level, const std::vector<ScoreRow> &rows,
                     const QDateTime &when, qint64 secondsUsed,
                     const std::optional<records::ScoreForecast> &forecast) {
    HistoryStore &st = dm.store<HistoryStore>();
    db::Connection &c = dm.connection;
    db::Transaction t(c);
    const Totals sum = totals(rows);
    // The hand-in time is stored as zero-padded text, which sorts in time order for the attempt
    // selects. Zero nominal points, a negative time and a missing forecast are stored as null, and
    // attemptOf() maps them back.
    st.addAttempt.run({when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), int(level), sum.points,
                       sum.possible, sum.nominal > 0 ? QVariant(sum.nominal) : QVariant(),
                       secondsUsed >= 0 ? QVariant(secondsUsed) : QVariant(),
                       forecast ? QVariant(hundredths(forecast->expected)) : QVariant(),
                       forecast ? QVariant(hundredths(forecast->low)) : QVariant(),
                       forecast ? QVariant(hundredths(forecast->high)) : QVariant()});
    // Read right after the insert on the same connection, inside the transaction.
    const qint64 id = c.lastInsertRowid(); // ATTEMPT_ID is the rowid
    // PART_NO counts from 1 in row order, which allParts sorts by to restore paper order.
    int no = 0;
    for (const ScoreRow &r : rows)
        st.addPart.run({id, ++no, r.subjectTypeId, r.title, r.problemTotal, r.rightTotal, r.scoreTotal,
                        r.score, r.accuracy});
    t.commit();
    return id;
}

std::vector<Attempt> attempts(db::DataModule &dm) {
    HistoryStore &st = dm.store<HistoryStore>();
    std::vector<Attempt> out;
    // Maps each attempt id to its index in out.
    QHash<qint64, size_t> at;
    db::Statement &a = st.allAttempts;
    for (bool row = a.query(); row; row = a.next()) {
        const Attempt x = attemptOf(a);
        at.insert(x.id, out.size());
        out.push_back(x);
    }
    db::Statement &p = st.allParts;
    for (bool row = p.query(); row; row = p.next()) {
        const auto found = at.constFind(p.integer(0));
        // Part rows whose attempt was not read are skipped.
        if (found == at.constEnd())
            continue;
        ScoreRow r;
        r.subjectTypeId = p.integer(1);
        r.title = p.text(2);
        r.problemTotal = p.integer(3);
        r.rightTotal = p.integer(4);
        r.scoreTotal = p.real(5);
        r.score = p.real(6);
        r.accuracy = p.integer(7);
        out[*found].parts.push_back(r);
    }
    return out;
}

HistoryChart historyChart(const std::vector<Attempt> &attempts, size_t recent) {
    HistoryChart c;
    // Example: with 12 attempts and recent 5, from is 7. Attempts 1 to 7 are only summed, and 8 to
    // 12 are drawn.
    const size_t from = attempts.size() > recent ? attempts.size() - recent : 0;
    double sum = 0;
    for (size_t i = 0; i < from; ++i) {
        sum += attempts[i].points;
        c.olderPassed += attempts[i].passed() ? 1 : 0;
    }
    c.older = qint64(from);
    c.olderMean = from > 0 ? hundredths(sum / double(from)) : 0;
    c.first = double(from + 1);
    // With no attempts at all, first and last are both 1.
    c.last = double(std::max(attempts.size(), from + 1));
    std::map<qint64, size_t> lineOf; // kind → its line
    for (size_t i = from; i < attempts.size(); ++i) {
        const Attempt &a = attempts[i];
        const double x = double(i + 1);
        c.total.push_back({x, a.points});
        c.pass.push_back({x, a.passLine()});
        if (a.predicted)
            c.predicted.push_back({x, *a.predicted});
        c.top = std::max({c.top, a.nominal, a.points});
        for (const ScoreRow &r : a.parts) {
            // A kind gets its line, with its title, at the first attempt drawn that has it.
            auto [at, added] = lineOf.try_emplace(r.subjectTypeId, c.parts.size());
            if (added)
                c.parts.push_back({r.subjectTypeId, r.title, {}});
            HistoryChart::PartLine &line = c.parts[at->second];
            // A new run unless the line's last point is the attempt just before this one.
            if (line.runs.empty() || line.runs.back().back().x != x - 1)
                line.runs.emplace_back();
            line.runs.back().push_back({x, double(r.accuracy)});
        }
    }
    return c;
}

Attempt latestAttempt(db::DataModule &dm) {
    db::Statement &a = dm.store<HistoryStore>().latest;
    Attempt x = a.query() ? attemptOf(a) : Attempt();
    // The statement is reset after one row; with no row the result is a default Attempt with id 0.
    a.done();
    return x;
}

} // namespace quelvo::exam
