/*
 * Keeps the record of exam hand-ins in two SQLite tables, one row per attempt and one per part,
 * and reads them back. recordAttempt writes an attempt and its parts in one transaction and
 * numbers the parts from 1. attempts() returns them oldest first, attaching each part row to its
 * attempt in memory. Both create the tables first if they are absent, so neither needs a setup
 * call beforehand. Totals and the pass line are kept in hundredths, and pointsText shows a figure
 * without trailing zeros.
 */
#include "exam/history.h"

#include "database/dm_sqlite.h"

#include <QHash>
#include <cmath>

namespace quelvo::exam {

using db::Query;

namespace {
// Run in order by ensureHistoryTables; IF NOT EXISTS makes each statement harmless on a database
// that already has the tables and index.
const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS exam_attempt (ATTEMPT_ID INTEGER PRIMARY KEY, HANDED_IN TEXT, TITLE_LEVEL "
    "INTEGER, "
    "POINTS REAL, POSSIBLE REAL)",
    "CREATE TABLE IF NOT EXISTS exam_attempt_part (ATTEMPT_ID INTEGER, PART_NO INTEGER, SUBJECT_TYPE_ID "
    "INTEGER, "
    "SUBJECT_TYPE_TITLE TEXT, PROBLEM_TOTAL INTEGER, RIGHT_TOTAL INTEGER, SCORE_TOTAL REAL, SCORE REAL, "
    "ACCURACY INTEGER)",
    "CREATE INDEX IF NOT EXISTS IX_EXAM_ATTEMPT_PART ON exam_attempt_part (ATTEMPT_ID, PART_NO)",
};
// Sums of hundredths, so 0.1 + 0.2 adds up as on paper.
double hundredths(double v) {
    return std::round(v * 100.0) / 100.0;
}
} // namespace

double passLine(double paperPoints) {
    // The pass line is 60% of the paper's points, rounded to hundredths: 150 gives 90 and 135
    // gives 81.
    return hundredths(paperPoints * 0.6);
}

bool passes(double points, double paperPoints) {
    // The 0.005 lets a total that falls short of the line by less than half a hundredth still
    // pass, so float error in the sum cannot fail a paper that reads as exactly on the line.
    return points + 0.005 >= passLine(paperPoints);
}

QString pointsText(double points) {
    QString s = QString::number(points, 'f', 2);
    // Fixed at two decimals first, then trailing zeros and a bare point are cut: 85.50 gives
    // "85.5", 100.00 gives "100" (the point stops the loop before the integer zeros), and 0 gives
    // "0".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

void ensureHistoryTables(db::TDm_Sqlite &dm) {
    for (const char *sql : kTables)
        dm.UniConnection_Vx.execute(QString::fromLatin1(sql));
}

Totals totals(const std::vector<ScoreRow> &rows) {
    Totals t;
    for (const ScoreRow &r : rows) {
        t.points += r.score;
        t.possible += r.scoreTotal;
    }
    // Rounded once after summing, not per part, so three parts of 33.33 give 99.99.
    t.points = hundredths(t.points);
    t.possible = hundredths(t.possible);
    return t;
}

qint64 recordAttempt(db::TDm_Sqlite &dm, TitleLevel level, const std::vector<ScoreRow> &rows,
                     const QDateTime &when) {
    ensureHistoryTables(dm);
    db::Connection &c = dm.UniConnection_Vx;
    // One transaction covers the attempt row and all its part rows; the new id is read as
    // max(ATTEMPT_ID) inside it, right after the insert.
    db::Transaction t(c);
    const Totals sum = totals(rows);
    c.execute(QStringLiteral(
                  "insert into exam_attempt (HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE) values (?,?,?,?)"),
              {when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), int(level), sum.points, sum.possible});
    const qint64 id = Query(c, QStringLiteral("AttemptId"))
                          .scalar(QStringLiteral("select max(ATTEMPT_ID) from exam_attempt"));
    // Parts are numbered 1, 2, … in the order of rows, and attempts() reads them back in that
    // order.
    int no = 0;
    for (const ScoreRow &r : rows)
        c.execute(
            QStringLiteral("insert into exam_attempt_part (ATTEMPT_ID, PART_NO, SUBJECT_TYPE_ID, "
                           "SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE, ACCURACY) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            {id, ++no, r.subjectTypeId, r.title, r.problemTotal, r.rightTotal, r.scoreTotal, r.score,
             r.accuracy});
    t.commit();
    return id;
}

std::vector<Attempt> attempts(db::TDm_Sqlite &dm) {
    ensureHistoryTables(dm);
    std::vector<Attempt> out;
    QHash<qint64, size_t> at;
    Query a(dm.UniConnection_Vx, QStringLiteral("Attempts"));
    a.reopen(QStringLiteral("select ATTEMPT_ID, HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE from exam_attempt "
                            "order by ATTEMPT_ID"));
    out.reserve(size_t(a.recordCount()));
    for (int i = 0; i < a.recordCount(); ++i) {
        Attempt x;
        x.id = Query::toInteger(a.valueAt(i, 0), QString());
        x.handedIn = Query::toDateTime(a.valueAt(i, 1), QString());
        // A stored level of 0 reads back as FullSenior; any other value reads back as
        // AssociateSenior.
        x.level = Query::toInteger(a.valueAt(i, 2), QString()) == 0 ? TitleLevel::FullSenior
                                                                    : TitleLevel::AssociateSenior;
        x.points = Query::toFloat(a.valueAt(i, 3), QString());
        x.possible = Query::toFloat(a.valueAt(i, 4), QString());
        // Maps each attempt id to its index in out, so each part row below finds its attempt
        // without a search.
        at.insert(x.id, out.size());
        out.push_back(x);
    }
    a.close();
    Query p(dm.UniConnection_Vx, QStringLiteral("AttemptParts"));
    p.reopen(
        QStringLiteral("select ATTEMPT_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, "
                       "SCORE_TOTAL, SCORE, ACCURACY from exam_attempt_part order by ATTEMPT_ID, PART_NO"));
    for (int i = 0; i < p.recordCount(); ++i) {
        const auto found = at.constFind(Query::toInteger(p.valueAt(i, 0), QString()));
        // A part row whose attempt row is absent is dropped.
        if (found == at.constEnd())
            continue;
        ScoreRow r;
        r.subjectTypeId = Query::toInteger(p.valueAt(i, 1), QString());
        r.title = Query::toText(p.valueAt(i, 2));
        r.problemTotal = Query::toInteger(p.valueAt(i, 3), QString());
        r.rightTotal = Query::toInteger(p.valueAt(i, 4), QString());
        r.scoreTotal = Query::toFloat(p.valueAt(i, 5), QString());
        r.score = Query::toFloat(p.valueAt(i, 6), QString());
        r.accuracy = Query::toInteger(p.valueAt(i, 7), QString());
        out[*found].parts.push_back(r);
    }
    return out;
}

} // namespace quelvo::exam
