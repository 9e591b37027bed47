/*
 * Records answers and schedules reviews with an fsrs memory model. Three tables are created on
 * demand: study_answer (one row per question per session), study_latest (the latest practice
 * answer per chapter question) and study_review (each question's schedule). StudySession::record
 * stores an answer and, for question types with an option table, computes the next ReviewState. It
 * computes that state from the state the question had before the session first met it. The read
 * functions return chapter answers, progress, due questions and counts; each first ensures the
 * tables exist, so a fresh database works.
 */
#include "records/study.h"

#include "database/dm_sqlite.h"
#include "database/questiontype.h"
#include "maintenance/examdate.h"

#include <QRandomGenerator>
#include <cmath>

namespace quelvo::records {

using db::Query;

namespace {
// Every statement uses IF NOT EXISTS, so running them all before each read or write repeats
// without error.
const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS study_answer (SESSION_ID INTEGER, SOURCE INTEGER, LEVEL_TYPE INTEGER, "
    "LEVEL_ID INTEGER, TREE_ID INTEGER, PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, "
    "ANSWERED_AT TEXT)",
    "CREATE INDEX IF NOT EXISTS IX_STUDY_ANSWER ON study_answer (SESSION_ID, LEVEL_TYPE, LEVEL_ID)",
    "CREATE TABLE IF NOT EXISTS study_latest (TREE_ID INTEGER, LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, "
    "PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, ANSWERED_AT TEXT, "
    "PRIMARY KEY (TREE_ID, LEVEL_TYPE, LEVEL_ID))",
    "CREATE TABLE IF NOT EXISTS study_review (LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, TREE_ID INTEGER, "
    "STABILITY REAL, DIFFICULTY REAL, LAST_REVIEW TEXT, DUE TEXT, REPS INTEGER, LAPSES INTEGER, "
    "MASTERED INTEGER, PRIMARY KEY (LEVEL_TYPE, LEVEL_ID))",
    "CREATE INDEX IF NOT EXISTS IX_STUDY_REVIEW_DUE ON study_review (MASTERED, DUE)",
};

const QString kDay = QStringLiteral("yyyy-MM-dd");

// An invalid date becomes an empty string; writeReview stores an invalid due date as NULL instead.
QString dayText(const QDate &d) {
    return d.isValid() ? d.toString(kDay) : QString();
}

void writeReview(db::TDm_Sqlite &dm, const QuestionKey &q, const std::optional<ReviewState> &s) {
    db::Connection &c = dm.UniConnection_Vx;
    // No state means the question needs no review; its row, if any, is deleted.
    if (!s) {
        c.execute(QStringLiteral("delete from study_review where LEVEL_TYPE=? and LEVEL_ID=?"),
                  {q.levelType, q.levelId});
        return;
    }
    // The table's key is (LEVEL_TYPE, LEVEL_ID), so insert or replace overwrites the question's
    // previous schedule.
    c.execute(
        QStringLiteral("insert or replace into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, STABILITY, "
                       "DIFFICULTY, LAST_REVIEW, DUE, REPS, LAPSES, MASTERED) values (?,?,?,?,?,?,?,?,?,?)"),
        {q.levelType, q.levelId, s->treeId, s->memory.stability, s->memory.difficulty, dayText(s->lastReview),
         s->due.isValid() ? QVariant(dayText(s->due)) : QVariant(), s->reps, s->lapses, s->mastered ? 1 : 0});
}
} // namespace

void ensureStudyTables(db::TDm_Sqlite &dm) {
    for (const char *sql : kTables)
        dm.UniConnection_Vx.execute(QString::fromLatin1(sql));
}

std::optional<ReviewState> scheduleAnswer(const fsrs::Parameters &p, const std::optional<ReviewState> &before,
                                          bool right, const QDate &today,
                                          const std::optional<QDate> &examDay) {
    // A question with no schedule that is answered right never gets one; a mastered question
    // answered right keeps its state unchanged.
    if (!before && right)
        return std::nullopt; // known and never missed: no review needed
    if (before && before->mastered && right)
        return before;
    ReviewState s = before.value_or(ReviewState{});
    const fsrs::Rating g = right ? fsrs::Rating::Good : fsrs::Rating::Again;
    if (!before)
        s.memory = fsrs::first(p, g);
    else
        s.memory = fsrs::next(p, s.memory, double(std::max<qint64>(0, s.lastReview.daysTo(today))), g);
    s.lastReview = today;
    ++s.reps;
    if (!right)
        ++s.lapses;
    s.mastered = false;

    const double interval = fsrs::intervalDays(p, s.memory.stability);
    // The interval is rounded and clamped to at least one day and at most the maximum interval:
    // 0.4 days gives 1.
    double days = std::clamp(std::round(interval), 1.0, p.maximumInterval);
    // With an exam still ahead, a memory expected to hold until the exam day at the desired
    // retention is marked mastered and left without a due date. Otherwise the gap is capped at the
    // exam. Example: 5 days to the exam and an interval of 12 give a due date in 5 days.
    if (examDay && *examDay > today) {
        const qint64 toExam = today.daysTo(*examDay);
        if (fsrs::retrievability(p, double(toExam), s.memory.stability) >= p.desiredRetention) {
            s.mastered = true;
            s.due = QDate();
            return s;
        }
        days = std::min(days, double(toExam));
    }
    s.due = today.addDays(qint64(days));
    return s;
}

// Returns nothing when the question has no row; an empty date column parses to an invalid QDate.
std::optional<ReviewState> reviewState(db::TDm_Sqlite &dm, const QuestionKey &q) {
    ensureStudyTables(dm);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyReview"));
    r.reopen(
        QStringLiteral("select STABILITY, DIFFICULTY, LAST_REVIEW, DUE, REPS, LAPSES, MASTERED, TREE_ID from "
                       "study_review where LEVEL_TYPE=%1 and LEVEL_ID=%2")
            .arg(q.levelType)
            .arg(q.levelId));
    r.first();
    if (r.eof())
        return std::nullopt;
    ReviewState s;
    s.memory = fsrs::Memory{r.asFloat(QStringLiteral("STABILITY")), r.asFloat(QStringLiteral("DIFFICULTY"))};
    s.lastReview = QDate::fromString(r.asString(QStringLiteral("LAST_REVIEW")), kDay);
    s.due = QDate::fromString(r.asString(QStringLiteral("DUE")), kDay);
    s.reps = int(r.asInteger(QStringLiteral("REPS")));
    s.lapses = int(r.asInteger(QStringLiteral("LAPSES")));
    s.mastered = r.asInteger(QStringLiteral("MASTERED")) != 0;
    s.treeId = r.asInteger(QStringLiteral("TREE_ID"));
    return s;
}

StudySession::StudySession(AnswerSource source)
    : source_(source), id_(qint64(QRandomGenerator::global()->generate64() >> 2)) {}

void StudySession::record(db::TDm_Sqlite &dm, const GradedAnswer &a, const QDateTime &now) {
    ensureStudyTables(dm);
    db::Connection &c = dm.UniConnection_Vx;
    db::Transaction t(c);
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The question's state before this visit; remembered only once its first answer is stored.
    const auto seen = before_.find(a.question);
    const bool first = seen == before_.end();
    // Later answers in the same session start again from the pre-session state, so changing an
    // answer replaces its effect instead of adding to it. Example: no prior row, wrong then right
    // gives a schedule, then nothing, and that row is deleted again.
    const std::optional<ReviewState> before = first ? reviewState(dm, a.question) : seen->second;
    // The first answer in the session inserts the study_answer row; later ones overwrite it,
    // matched by session, type and question id.
    if (first) {
        c.execute(
            QStringLiteral("insert into study_answer (SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, TREE_ID, "
                           "PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT) values (?,?,?,?,?,?,?,?,?)"),
            {id_, int(source_), a.question.levelType, a.question.levelId, a.treeId, a.number, a.answer,
             a.right ? 1 : 0, at});
    } else {
        c.execute(QStringLiteral("update study_answer set USER_ANSWER=?, IS_RIGHT=?, ANSWERED_AT=? where "
                                 "SESSION_ID=? and LEVEL_TYPE=? and LEVEL_ID=?"),
                  {a.answer, a.right ? 1 : 0, at, id_, a.question.levelType, a.question.levelId});
    }
    // Only practice answers update study_latest, one row per chapter and question, which is what
    // the chapter answer and progress functions read.
    if (source_ == AnswerSource::Practice)
        c.execute(
            QStringLiteral("insert or replace into study_latest (TREE_ID, LEVEL_TYPE, LEVEL_ID, PROBLEM_NO, "
                           "USER_ANSWER, IS_RIGHT, ANSWERED_AT) values (?,?,?,?,?,?,?)"),
            {a.treeId, a.question.levelType, a.question.levelId, a.number, a.answer, a.right ? 1 : 0, at});
    // Only questions with options come back on the review page; a B-type answer is kept but
    // not scheduled.
    if (db::optionTable(a.question.levelType).isEmpty()) {
        t.commit();
        if (first)
            before_.emplace(a.question, before);
        return;
    }
    std::optional<ReviewState> next =
        scheduleAnswer(fsrs::Parameters{}, before, a.right, now.date(), examDay(dm));
    // An answer without a chapter (tree id 0) keeps the chapter the schedule already had.
    if (next && a.treeId != 0)
        next->treeId = a.treeId;
    writeReview(dm, a.question, next);
    t.commit();
    if (first)
        before_.emplace(a.question, before);
}

std::vector<GradedAnswer> chapterAnswers(db::TDm_Sqlite &dm, qint64 treeId) {
    ensureStudyTables(dm);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyChapter"));
    r.reopen(
        QStringLiteral("select LEVEL_TYPE, LEVEL_ID, PROBLEM_NO, USER_ANSWER, IS_RIGHT from study_latest "
                       "where TREE_ID=%1 order by PROBLEM_NO")
            .arg(treeId));
    std::vector<GradedAnswer> out;
    out.reserve(size_t(r.recordCount()));
    for (int i = 0; i < r.recordCount(); ++i) {
        GradedAnswer a;
        // Columns are read by position, in the order of the select list.
        a.question = QuestionKey{Query::toInteger(r.valueAt(i, 0), QString()),
                                 Query::toInteger(r.valueAt(i, 1), QString())};
        a.treeId = treeId;
        a.number = Query::toInteger(r.valueAt(i, 2), QString());
        a.answer = Query::toText(r.valueAt(i, 3));
        a.right = Query::toInteger(r.valueAt(i, 4), QString()) != 0;
        out.push_back(a);
    }
    return out;
}

void clearChapterAnswers(db::TDm_Sqlite &dm, qint64 treeId) {
    ensureStudyTables(dm);
    dm.UniConnection_Vx.execute(QStringLiteral("delete from study_latest where TREE_ID=?"), {treeId});
}

// Example: 7 right of 9 answered gives 77.8, rounded to 78%; nothing answered gives a dash rather
// than a division by zero.
QString Progress::accuracyText() const {
    if (answered == 0)
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(qint64(std::llround(100.0 * double(right) / double(answered))));
}

std::map<qint64, Progress> chapterProgress(db::TDm_Sqlite &dm, const std::vector<qint64> &treeIds) {
    ensureStudyTables(dm);
    std::map<qint64, Progress> out;
    // An empty list returns without a query, because "in ()" would not be valid SQL; chapters with
    // no answers are simply absent from the map.
    if (treeIds.empty())
        return out;
    QStringList ids;
    for (qint64 id : treeIds)
        ids << QString::number(id);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyProgress"));
    r.reopen(QStringLiteral("select TREE_ID, count(*), sum(IS_RIGHT) from study_latest where TREE_ID in (%1) "
                            "group by TREE_ID")
                 .arg(ids.join(QLatin1Char(','))));
    for (int i = 0; i < r.recordCount(); ++i)
        out[Query::toInteger(r.valueAt(i, 0), QString())] = Progress{
            Query::toInteger(r.valueAt(i, 1), QString()), Query::toInteger(r.valueAt(i, 2), QString())};
    return out;
}

Progress totalProgress(db::TDm_Sqlite &dm) {
    ensureStudyTables(dm);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyTotal"));
    // coalesce turns the NULL sum of an empty table into 0.
    r.reopen(QStringLiteral("select count(*), coalesce(sum(IS_RIGHT),0) from study_latest"));
    return Progress{Query::toInteger(r.valueAt(0, 0), QString()),
                    Query::toInteger(r.valueAt(0, 1), QString())};
}

std::vector<QuestionKey> dueQuestions(db::TDm_Sqlite &dm, const QDate &today) {
    ensureStudyTables(dm);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyDue"));
    // DUE is stored as yyyy-MM-dd text, so the text comparison follows date order; mastered rows
    // are excluded, as are NULL due dates, since a comparison with NULL is never true.
    r.setSql(QStringLiteral("select LEVEL_TYPE, LEVEL_ID from study_review where MASTERED=0 and DUE<=:D "
                            "order by DUE, LEVEL_TYPE, LEVEL_ID"));
    r.setParam(QStringLiteral("D"), dayText(today));
    r.open();
    std::vector<QuestionKey> out;
    out.reserve(size_t(r.recordCount()));
    for (int i = 0; i < r.recordCount(); ++i)
        out.push_back(QuestionKey{Query::toInteger(r.valueAt(i, 0), QString()),
                                  Query::toInteger(r.valueAt(i, 1), QString())});
    return out;
}

qint64 dueCount(db::TDm_Sqlite &dm, const QDate &today) {
    ensureStudyTables(dm);
    Query r(dm.UniConnection_Vx, QStringLiteral("StudyDueCount"));
    r.setSql(QStringLiteral("select count(*) from study_review where MASTERED=0 and DUE<=:D"));
    r.setParam(QStringLiteral("D"), dayText(today));
    r.open();
    return Query::toInteger(r.valueAt(0, 0), QString());
}

qint64 masteredCount(db::TDm_Sqlite &dm) {
    ensureStudyTables(dm);
    return Query(dm.UniConnection_Vx, QStringLiteral("StudyMastered"))
        .scalar(QStringLiteral("select count(*) from study_review where MASTERED=1"));
}

} // namespace quelvo::records
