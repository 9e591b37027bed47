/*
 * Keeps a bank's study records: every graded answer in study_answer, a chapter's latest answers in
 * study_latest, and a review state per question in study_review, scheduled with fsrs.
 * StudySession::keep is the main write path. It finds the question's state before the visit
 * (remembered, read ahead, or read now), logs the answer, then either schedules it with
 * scheduleAnswer and planReview or rebuilds it from the log through rebuildQueue. StudyStore holds
 * the prepared statements, the counters queueWrites and changes, and an answer history cached per
 * connection generation. The other functions read progress, due lists, counts and open mistakes
 * from these tables.
 */
#include "core/records/study.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/maintenance/examdate.h"

#include <QRandomGenerator>
#include <cmath>
#include <set>
#include <unordered_map>

namespace quelvo::records {

namespace {

// Days are stored in this form, so DUE and LAST_REVIEW compare as text in date order, which the
// `DUE<=?` statements rely on.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The day of a date or time kept as "yyyy-MM-dd…" (read many thousand times in a row: no parser);
// an invalid date for anything shorter (NULL, empty).
QDate dayOf(QByteArrayView text) {
    // Reads year, month and day from fixed positions 0–3, 5–6 and 8–9. The characters are not
    // checked to be digits.
    const auto number = [&](qsizetype from, qsizetype digits) {
        int n = 0;
        for (qsizetype i = from; i < from + digits && i < text.size(); ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    return text.size() >= 10 ? QDate(number(0, 4), number(5, 2), number(8, 2)) : QDate();
}

// An invalid date becomes an empty string. putReview binds NULL for an invalid due day itself.
QString dayText(const QDate &d) {
    return d.isValid() ? d.toString(kDay) : QString();
}

// The order matters: stateOf reads columns 0–7 and 10 by index, callers read LEVEL_TYPE and
// LEVEL_ID at 8 and 9, and rebuildQueue repeats this order with an r. prefix.
const QString kReviewColumns = QStringLiteral("STABILITY, DIFFICULTY, LAST_REVIEW, DUE, REPS, LAPSES, "
                                              "MASTERED, TREE_ID, LEVEL_TYPE, LEVEL_ID, LAST_RIGHT");

// The study records' statements, each prepared once for the life of the data module.
class StudyStore : public db::Store {
public:
    // Every statement is prepared here on the data module's connection. `c` is kept for
    // generation() and for the statements other functions build on the spot.
    explicit StudyStore(db::DataModule &dm)
        : db::Store(dm.connection), c(dm.connection),
          insertAnswer(
              c, QStringLiteral("insert into study_answer (SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, "
                                "TREE_ID, PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT, GLOBAL_ID) values "
                                "(?,?,?,?,?,?,?,?,?,lower(hex(randomblob(16))))")),
          updateAnswer(
              c, QStringLiteral(
                     "update study_answer set USER_ANSWER=?, IS_RIGHT=?, ANSWERED_AT=?, SYNCED=NULL where "
                     "SESSION_ID=? and LEVEL_TYPE=? and LEVEL_ID=?")),
          writeLatest(
              c, QStringLiteral("insert or replace into study_latest (TREE_ID, LEVEL_TYPE, LEVEL_ID, "
                                "PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT) values (?,?,?,?,?,?,?)")),
          writeReview(c, QStringLiteral("insert or replace into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, "
                                        "STABILITY, DIFFICULTY, LAST_REVIEW, DUE, REPS, LAPSES, MASTERED, "
                                        "LAST_RIGHT) values (?,?,?,?,?,?,?,?,?,?,?)")),
          replan(c, QStringLiteral(
                        "update study_review set DUE=?, MASTERED=? where LEVEL_TYPE=? and LEVEL_ID=?")),
          allReviews(c, QStringLiteral("select %1 from study_review").arg(kReviewColumns)),
          dropReview(c, QStringLiteral("delete from study_review where LEVEL_TYPE=? and LEVEL_ID=?")),
          review(c, QStringLiteral("select %1 from study_review where LEVEL_TYPE=? and LEVEL_ID=?")
                        .arg(kReviewColumns)),
          chapterReviews(c,
                         QStringLiteral("select %1 from study_review where TREE_ID=?").arg(kReviewColumns)),
          latest(c, QStringLiteral("select LEVEL_TYPE, LEVEL_ID, PROBLEM_NO, USER_ANSWER, IS_RIGHT from "
                                   "study_latest where TREE_ID=? order by PROBLEM_NO")),
          clearLatest(c, QStringLiteral("delete from study_latest where TREE_ID=?")),
          // A latest answer is written anew each time (insert or replace): the highest row is the
          // answer given last.
          lastAnswered(
              c, QStringLiteral(
                     "select LEVEL_TYPE, LEVEL_ID from study_latest where TREE_ID=? order by rowid desc "
                     "limit 1")),
          total(c, QStringLiteral("select count(*), coalesce(sum(IS_RIGHT),0) from study_latest")),
          due(c, QStringLiteral("select LEVEL_TYPE, LEVEL_ID, STABILITY, LAST_REVIEW from study_review where "
                                "MASTERED=0 and DUE<=? order by DUE, LEVEL_TYPE, LEVEL_ID")),
          answers(c, QStringLiteral("select LEVEL_TYPE, LEVEL_ID, IS_RIGHT, ANSWERED_AT from study_answer")),
          upcoming(c, QStringLiteral("select coalesce(sum(DUE=?),0), coalesce(sum(DUE>? and DUE<=?),0) from "
                                     "study_review where MASTERED=0 and DUE>?")),
          dueCount(c, QStringLiteral("select count(*) from study_review where MASTERED=0 and DUE<=?")),
          masteredCount(c, QStringLiteral("select count(*) from study_review where MASTERED=1")),
          addRequest(c,
                     QStringLiteral("insert into review_request (GLOBAL_ID, LEVEL_TYPE, LEVEL_ID, TREE_ID, "
                                    "REQUESTED_AT) values (lower(hex(randomblob(16))),?,?,?,?)")) {}

    // The state on the row `s` is at (its columns as kReviewColumns lists them).
    static ReviewState stateOf(const db::Statement &s) {
        // The key columns 8 and 9 are not read here; callers take them from the same row.
        ReviewState r;
        r.memory = fsrs::Memory{s.real(0), s.real(1)};
        r.lastReview = dayOf(s.bytes(2));
        r.due = dayOf(s.bytes(3));
        r.reps = int(s.integer(4));
        r.lapses = int(s.integer(5));
        r.mastered = s.integer(6) != 0;
        r.treeId = s.integer(7);
        r.lastRight = s.integer(10) != 0;
        return r;
    }

    // Both counters rise on every queue write, whether the row is written or deleted. An absent
    // state deletes the row, which takes the question out of the queue.
    void putReview(const QuestionKey &q, const std::optional<ReviewState> &s) {
        ++queueWrites;
        ++changes;
        if (!s) {
            dropReview.run({q.levelType, q.levelId});
            return;
        }
        // A mastered state has an invalid due day, stored as NULL, which keeps it out of every
        // `DUE<=?` and `DUE>?` count.
        writeReview.run({q.levelType, q.levelId, s->treeId, s->memory.stability, s->memory.difficulty,
                         dayText(s->lastReview), s->due.isValid() ? QVariant(dayText(s->due)) : QVariant(),
                         s->reps, s->lapses, s->mastered ? 1 : 0, s->lastRight ? 1 : 0});
    }

    db::Connection &c;
    db::Statement insertAnswer, updateAnswer, writeLatest, writeReview, replan, allReviews, dropReview,
        review, chapterReviews, latest, clearLatest, lastAnswered, total, due, answers, upcoming, dueCount,
        masteredCount, addRequest;
    // Writes to the queue through this store, so a visit can tell whether its read-ahead still holds.
    quint64 queueWrites = 0;
    // Every change of the records written here (answers, the queue, requests, chapters started over).
    quint64 changes = 0;
    // Each question's answer history as the open mistakes need it, read once per opening of the
    // bank and kept up to date by every answer written here: the home card asks for the mistakes
    // whenever it is shown.
    struct History {
        qint64 lastWrong = 0;       // when last answered wrong, as yyyyMMddhhmmss
        std::vector<qint64> rights; // when answered right, likewise
        qint64 answered = 0;        // counted answers
        qint64 first = 0;           // when first answered
        bool firstRight = false;    // whether that first answer was right
    };
    struct KeyHash {
        size_t operator()(const QuestionKey &q) const noexcept {
            // Example: type 1 with id 5 hashes 81 and type 2 with id 5 hashes 82. Types below 16
            // keep keys of the same id apart.
            return std::hash<qint64>()(q.levelId * 16 + q.levelType);
        }
    };
    // Empty until first asked for; resetting it makes the next call read the whole log again.
    std::optional<std::unordered_map<QuestionKey, History, KeyHash>> history;
    quint64 historyGeneration = 0;
    std::map<QuestionKey, qint64> chapters; // each question's chapter in the bank, as looked up

    std::unordered_map<QuestionKey, History, KeyHash> &answerHistory() {
        // Re-read when there is no cache or the connection's generation differs from the one it
        // was read at. The chapter lookups are dropped with it.
        if (!history || historyGeneration != c.generation()) {
            history.emplace();
            chapters.clear();
            for (bool row = answers.query(); row; row = answers.next())
                note(QuestionKey{answers.integer(0), answers.integer(1)}, answers.integer(2) != 0,
                     moment(answers.bytes(3)));
            historyGeneration = c.generation();
        }
        return *history;
    }
    // "yyyy-MM-dd hh:mm:ss" as the number yyyyMMddhhmmss: the same order, and the day is it
    // divided by a million.
    static qint64 moment(QByteArrayView text) {
        // Only digits count, so an empty or NULL time gives 0, which `note` treats as no first
        // answer yet.
        qint64 n = 0;
        for (const char ch : text)
            if (ch >= '0' && ch <= '9')
                n = n * 10 + (ch - '0');
        return n;
    }
    void note(const QuestionKey &q, bool right, qint64 at) {
        History &h = (*history)[q];
        ++h.answered;
        // The log is read without an order clause, so the first answer is the one with the
        // earliest time, not the first one read.
        if (h.first == 0 || at < h.first) {
            h.first = at;
            h.firstRight = right;
        }
        // A miss keeps only its latest time. Every right time is kept because openMistakes counts
        // the days answered right after the last miss.
        if (!right)
            h.lastWrong = std::max(h.lastWrong, at);
        else
            h.rights.push_back(at);
    }
};

StudyStore &store(db::DataModule &dm) {
    return dm.store<StudyStore>();
}

} // namespace

std::optional<ReviewState> scheduleAnswer(const fsrs::Parameters &p, const std::optional<ReviewState> &before,
                                          bool right, const QDate &today,
                                          const std::optional<QDate> &examDay) {
    // A right answer with no prior state schedules nothing, and the caller deletes or skips the
    // row.
    if (!before && right)
        return std::nullopt; // known and never missed: no review needed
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
    s.lastRight = right;
    return planReview(p, s, today, examDay);
}

ReviewState planReview(const fsrs::Parameters &p, ReviewState s, const QDate &today,
                       const std::optional<QDate> &examDay) {
    s.mastered = false;
    const double interval = fsrs::intervalDays(p, s.memory.stability);
    // The interval is rounded and clamped to between 1 and maximumInterval days: 3.4 becomes 3 and
    // 0.3 becomes 1.
    const qint64 days = qint64(std::clamp(std::round(interval), 1.0, p.maximumInterval));
    s.due = s.lastReview.addDays(days);
    // An exam day on or before today is ignored. With a later exam, a last-right question whose
    // recall on exam day would still reach desiredRetention is marked mastered and given no due
    // day. Otherwise the due day is moved no later than the exam.
    if (examDay && *examDay > today) {
        const qint64 toExam = s.lastReview.daysTo(*examDay);
        if (s.lastRight &&
            fsrs::retrievability(p, double(toExam), s.memory.stability) >= p.desiredRetention) {
            s.mastered = true;
            s.due = QDate();
            return s;
        }
        s.due = std::min(s.due, *examDay);
    }
    return s;
}

std::vector<std::pair<QuestionKey, AnswerTally>> answerTallies(db::DataModule &dm) {
    std::vector<std::pair<QuestionKey, AnswerTally>> out;
    const auto &all = store(dm).answerHistory();
    out.reserve(all.size());
    // A moment divided by a million leaves yyyyMMdd; the divisions below split it into year, month
    // and day. A moment of 0 gives an invalid date.
    const auto dayOfMoment = [](qint64 moment) {
        const qint64 day = moment / 1000000;
        return QDate(int(day / 10000), int(day / 100 % 100), int(day % 100));
    };
    for (const auto &[key, h] : all) {
        // The last answer day is the latest of the last miss and every right answer.
        qint64 last = h.lastWrong;
        for (const qint64 at : h.rights)
            last = std::max(last, at);
        out.push_back({key, AnswerTally{h.answered, qint64(h.rights.size()), dayOfMoment(h.first),
                                        dayOfMoment(last), h.firstRight}});
    }
    return out;
}

std::vector<std::pair<QuestionKey, ReviewState>> queueStates(db::DataModule &dm) {
    std::vector<std::pair<QuestionKey, ReviewState>> out;
    db::Statement &s = store(dm).allReviews;
    for (bool row = s.query(); row; row = s.next())
        out.push_back({QuestionKey{s.integer(8), s.integer(9)}, StudyStore::stateOf(s)});
    return out;
}

// Dropping the cache and raising both counters makes sessions stop trusting their read-ahead and
// changes recordsVersion.
void forgetAnswerHistory(db::DataModule &dm) {
    StudyStore &st = store(dm);
    st.history.reset();
    ++st.queueWrites;
    ++st.changes;
}

RecordsVersion recordsVersion(db::DataModule &dm) {
    StudyStore &st = store(dm);
    // Comparing this with an earlier value tells whether the bank was reopened or anything was
    // written through this store since.
    return RecordsVersion{st.c.generation(), st.changes};
}

std::optional<ReviewState> reviewState(db::DataModule &dm, const QuestionKey &q) {
    db::Statement &s = store(dm).review;
    // No row means the question is not in the queue. done() ends the read after the single row.
    if (!s.query({q.levelType, q.levelId}))
        return std::nullopt;
    const ReviewState r = StudyStore::stateOf(s);
    s.done();
    return r;
}

namespace {
// The state a question enters the queue with through 加入复习 on `today`.
ReviewState requestedState(const fsrs::Parameters &p, qint64 treeId, const QDate &today) {
    ReviewState s;
    // A requested question starts as if rated Hard on its first review, with one rep and counted
    // right, so planReview can mark it mastered before an exam.
    s.memory = fsrs::first(p, fsrs::Rating::Hard);
    s.lastReview = today;
    s.reps = 1;
    s.lastRight = true;
    s.treeId = treeId;
    return s;
}
} // namespace

bool addToReview(db::DataModule &dm, const QuestionKey &q, qint64 treeId, const QDateTime &at) {
    // A question already in the queue is left as it is, and nothing is logged.
    if (reviewState(dm, q))
        return false;
    const QDate today = at.date();
    const fsrs::Parameters p;
    StudyStore &st = store(dm);
    db::Transaction t(dm.connection);
    // Logged, so that the queue worked out again from the log (after a merge) keeps it.
    st.addRequest.run({q.levelType, q.levelId, treeId, at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    // The request log and the queue row are written in one transaction, so neither is kept without
    // the other.
    st.putReview(q, planReview(p, requestedState(p, treeId, today), today, examDay(dm)));
    t.commit();
    return true;
}

std::optional<ReviewState> replayQuestion(const std::vector<QueueEvent> &events, const QDate &today,
                                          const std::optional<QDate> &examDay) {
    const fsrs::Parameters p;
    std::optional<ReviewState> s;
    // A request only seeds a state when there is none yet. Each answer is scheduled without an
    // exam day, and the exam is applied once at the end, as of `today`.
    for (const QueueEvent &e : events) {
        const QDate &day = e.day;
        if (e.requested) {
            if (!s)
                s = requestedState(p, e.treeId, day);
            continue;
        }
        // A right answer with no state leaves `s` empty, so a later request can still seed it.
        s = scheduleAnswer(p, s, e.right, day, std::nullopt);
        if (s && e.treeId != 0)
            s->treeId = e.treeId;
    }
    if (s)
        s = planReview(p, *s, today, examDay);
    return s;
}

qint64 rebuildQueue(db::DataModule &dm, const std::vector<QuestionKey> &questions, const QDate &today) {
    // An empty list returns 0 without opening a transaction.
    if (questions.empty())
        return 0;
    StudyStore &st = store(dm);
    const std::optional<QDate> exam = examDay(dm);
    // The questions' events in one pass over a scratch table of their keys.
    db::Transaction t(dm.connection);
    // The scratch table is created once per connection and emptied on each call. The `insert or
    // ignore` drops duplicate keys in `questions`.
    st.statement(QStringLiteral("create temp table if not exists rebuild_key (LEVEL_TYPE INTEGER, LEVEL_ID "
                                "INTEGER, PRIMARY KEY (LEVEL_TYPE, LEVEL_ID))"))
        .run({});
    st.statement(QStringLiteral("delete from temp.rebuild_key")).run({});
    db::Statement &key = st.statement(QStringLiteral("insert or ignore into temp.rebuild_key values (?,?)"));
    for (const QuestionKey &q : questions)
        key.run({q.levelType, q.levelId});
    struct Question {
        std::vector<QueueEvent> events;
        std::optional<ReviewState> before;
    };
    std::map<QuestionKey, Question> found;
    // Every requested key gets an entry, so a question with a stored state but no events replays
    // to no state and its row is deleted.
    for (const QuestionKey &q : questions)
        found[q];
    db::Statement &states = st.statement(
        QStringLiteral(
            "select %1 from study_review r join temp.rebuild_key k on k.LEVEL_TYPE=r.LEVEL_TYPE and "
            "k.LEVEL_ID=r.LEVEL_ID")
            .arg(QStringLiteral(
                "r.STABILITY, r.DIFFICULTY, r.LAST_REVIEW, r.DUE, r.REPS, r.LAPSES, r.MASTERED, "
                "r.TREE_ID, r.LEVEL_TYPE, r.LEVEL_ID, r.LAST_RIGHT")));
    for (bool row = states.query(); row; row = states.next())
        found[QuestionKey{states.integer(8), states.integer(9)}].before = StudyStore::stateOf(states);
    // Time order; answers before a request of the same second (a request follows the answer it is
    // about); the global id settles the rest the same way on every computer.
    db::Statement &read = st.statement(QStringLiteral(
        "select a.LEVEL_TYPE, a.LEVEL_ID, a.TREE_ID, a.IS_RIGHT, a.ANSWERED_AT, 0 as REQUESTED, a.GLOBAL_ID "
        "from "
        "study_answer a join temp.rebuild_key k on k.LEVEL_TYPE=a.LEVEL_TYPE and k.LEVEL_ID=a.LEVEL_ID where "
        "a.LEVEL_TYPE<>? union all select r.LEVEL_TYPE, r.LEVEL_ID, r.TREE_ID, 1, r.REQUESTED_AT, 1, "
        "r.GLOBAL_ID from review_request r join temp.rebuild_key k on k.LEVEL_TYPE=r.LEVEL_TYPE and "
        "k.LEVEL_ID=r.LEVEL_ID order by 5, 6, 7"));
    // Subjective answers are excluded by the bound type code, while requests are read whatever
    // their type. Ordering by time, then REQUESTED (0 before 1), then GLOBAL_ID puts an answer
    // ahead of a request of the same second.
    for (bool row = read.query({db::code(db::QuestionType::Subjective)}); row; row = read.next()) {
        QueueEvent e;
        e.treeId = read.integer(2);
        e.right = read.integer(3) != 0;
        e.day = dayOf(read.bytes(4));
        e.requested = read.integer(5) != 0;
        found[QuestionKey{read.integer(0), read.integer(1)}].events.push_back(e);
    }
    qint64 changed = 0;
    for (const auto &[q, question] : found) {
        const std::optional<ReviewState> after = replayQuestion(question.events, today, exam);
        const std::optional<ReviewState> &before = question.before;
        // Every field is compared, the doubles exactly, so only a state whose replay differs is
        // written.
        const bool same =
            before.has_value() == after.has_value() &&
            (!after || (before->memory.stability == after->memory.stability &&
                        before->memory.difficulty == after->memory.difficulty && before->due == after->due &&
                        before->mastered == after->mastered && before->reps == after->reps &&
                        before->lapses == after->lapses && before->lastReview == after->lastReview &&
                        before->lastRight == after->lastRight && before->treeId == after->treeId));
        // Skipped questions leave the counters untouched, so an unchanged rebuild does not look
        // like a queue write.
        if (same)
            continue;
        st.putReview(q, after);
        ++changed;
    }
    t.commit();
    return changed;
}

// The 64 random bits shifted right by 2 give a non-negative id below 2^62.
StudySession::StudySession(AnswerSource source)
    : source_(source), id_(qint64(QRandomGenerator::global()->generate64() >> 2)) {}

// Reads every queue row of the chapter at once and records the queue's write count at that moment.
// keep uses these rows only while the count is unchanged.
void StudySession::expectChapter(db::DataModule &dm, qint64 treeId) {
    StudyStore &st = store(dm);
    readAhead_.clear();
    db::Statement &s = st.chapterReviews;
    for (bool row = s.query({treeId}); row; row = s.next())
        readAhead_[QuestionKey{s.integer(8), s.integer(9)}] = StudyStore::stateOf(s);
    readAheadValid_ = true;
    queueWrites_ = st.queueWrites;
    examDay(dm); // read now, not at the first answer
}

void StudySession::record(db::DataModule &dm, const GradedAnswer &a, const QDateTime &now) {
    db::Transaction t(dm.connection);
    // One answer in its own transaction; recordAll writes the whole list in one.
    keep(dm, a, now);
    t.commit();
}

void StudySession::recordAll(db::DataModule &dm, const std::vector<GradedAnswer> &answers,
                             const QDateTime &now) {
    db::Transaction t(dm.connection);
    for (const GradedAnswer &a : answers)
        keep(dm, a, now);
    t.commit();
}

void StudySession::keep(db::DataModule &dm, const GradedAnswer &a, const QDateTime &now) {
    StudyStore &st = store(dm);
    ++st.changes;
    // Without a read-ahead, the first answer fixes the write count this visit compares against.
    if (!started_) {
        started_ = true;
        if (!readAheadValid_)
            queueWrites_ = st.queueWrites; // the queue as this visit found it
    }
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The question's state before this visit: read ahead for the chapter while the queue has seen
    // no other writer, else read now; remembered once the first answer is stored.
    const auto seen = before_.find(a.question);
    // `first` means the question has not been answered earlier in this session.
    const bool first = seen == before_.end();
    std::optional<ReviewState> before;
    if (!first) {
        before = seen->second;
    } else if (readAheadValid_ && st.queueWrites == queueWrites_) {
        if (const auto ahead = readAhead_.find(a.question); ahead != readAhead_.end())
            before = ahead->second;
    } else {
        // Once another writer is seen, the read-ahead is dropped for the rest of the session.
        readAheadValid_ = false;
        before = reviewState(dm, a.question);
    }
    // The cache is updated only if it belongs to the current generation. A replaced answer cannot
    // be undone in it, so the cache is dropped instead.
    if (st.history && st.historyGeneration == st.c.generation()) {
        if (first)
            st.note(a.question, a.right, StudyStore::moment(at.toLatin1()));
        else
            st.history.reset(); // an answer replaced: read the log again when next asked
    }
    // The first answer inserts a log row. A later answer in the session overwrites that row and
    // clears SYNCED so it is sent again.
    if (first)
        st.insertAnswer.run({id_, int(source_), a.question.levelType, a.question.levelId, a.treeId, a.number,
                             a.answer, a.right ? 1 : 0, at});
    else
        st.updateAnswer.run({a.answer, a.right ? 1 : 0, at, id_, a.question.levelType, a.question.levelId});
    // A practice set's answer counts for its chapter as the chapter's own practice does.
    if (source_ == AnswerSource::Practice || source_ == AnswerSource::Set)
        st.writeLatest.run({a.treeId, a.question.levelType, a.question.levelId,
                            source_ == AnswerSource::Set ? a.chapterNumber : a.number, a.answer,
                            a.right ? 1 : 0, at});
    // Every graded question comes back on the review page (choice questions, case and exercise
    // sub-questions, B-type items); subjective items are never graded.
    if (a.question.levelType != db::code(db::QuestionType::Subjective) && !first &&
        st.queueWrites != queueWrites_) {
        // Graded again after another wrote the queue (a merge of another computer's answers,
        // another window): the state before this visit no longer tells the whole story, so the
        // question's state is worked out again from its log, which holds this answer now.
        rebuildQueue(dm, {a.question}, now.date());
    } else if (a.question.levelType != db::code(db::QuestionType::Subjective)) {
        std::optional<ReviewState> next =
            scheduleAnswer(fsrs::Parameters{}, before, a.right, now.date(), examDay(dm));
        if (next && a.treeId != 0)
            next->treeId = a.treeId;
        // If no other write happened since the baseline, the baseline moves past this store's own
        // write, so the session's next answer does not mistake it for a foreign one.
        const bool ours = st.queueWrites == queueWrites_;
        st.putReview(a.question, next);
        if (ours)
            queueWrites_ = st.queueWrites;
    }
    // Keeping the state from before the first answer means a re-answer in the same visit is
    // scheduled from that same start, replacing the earlier result rather than stacking on it.
    if (first)
        before_.emplace(a.question, before);
}

std::vector<GradedAnswer> chapterAnswers(db::DataModule &dm, qint64 treeId) {
    db::Statement &s = store(dm).latest;
    std::vector<GradedAnswer> out;
    for (bool row = s.query({treeId}); row; row = s.next()) {
        GradedAnswer a;
        a.question = QuestionKey{s.integer(0), s.integer(1)};
        a.treeId = treeId;
        a.number = s.integer(2);
        a.answer = s.text(3);
        a.right = s.integer(4) != 0;
        out.push_back(a);
    }
    return out;
}

// The latest row by rowid is the answer written last, because each write replaces the row.
std::optional<QuestionKey> lastAnswered(db::DataModule &dm, qint64 treeId) {
    db::Statement &s = store(dm).lastAnswered;
    std::optional<QuestionKey> q;
    if (s.query({treeId}))
        q = QuestionKey{s.integer(0), s.integer(1)};
    s.done();
    return q;
}

// Only the chapter's latest answers go. The answer log and the queue stay, so `changes` rises but
// `queueWrites` does not.
void clearChapterAnswers(db::DataModule &dm, qint64 treeId) {
    StudyStore &st = store(dm);
    st.clearLatest.run({treeId});
    ++st.changes;
}

QString Progress::accuracyText() const {
    if (answered == 0)
        return QStringLiteral("—");
    // Rounded to whole percent: 2 right of 3 gives 66.67, shown as "67%".
    return QStringLiteral("%1%").arg(qint64(std::llround(100.0 * double(right) / double(answered))));
}

std::map<qint64, Progress> chapterProgress(db::DataModule &dm, const std::vector<qint64> &treeIds) {
    std::map<qint64, Progress> out;
    if (treeIds.empty())
        return out;
    // The ids are bound through generated placeholders, one per tree id.
    const db::ValueList ids = db::valueList(treeIds);
    for (const db::Result::Row r :
         store(dm)
             .statement(
                 QStringLiteral("select TREE_ID, count(*), sum(IS_RIGHT) from study_latest where TREE_ID in "
                                "(%1) group by TREE_ID")
                     .arg(ids.placeholders))
             .rows(ids.values))
        out[db::toInteger(r.value(0), QString())] =
            Progress{db::toInteger(r.value(1), QString()), db::toInteger(r.value(2), QString())};
    return out;
}

Progress totalProgress(db::DataModule &dm) {
    db::Statement &s = store(dm).total;
    Progress p;
    // A count query always returns one row; done() ends the read.
    if (s.query()) {
        p = Progress{s.integer(0), s.integer(1)};
        s.done();
    }
    return p;
}

std::vector<QuestionKey> dueQuestions(db::DataModule &dm, const QDate &today, int limit) {
    const fsrs::Parameters p;
    struct Due {
        QuestionKey key;
        double recall;
    };
    std::vector<Due> all;
    db::Statement &s = store(dm).due;
    for (bool row = s.query({dayText(today)}); row; row = s.next()) {
        // Recall uses the days since LAST_REVIEW. A stability of 0 or less counts as recall 0, so
        // such questions sort first.
        const qint64 elapsed = std::max<qint64>(0, QDate::fromString(s.text(3), kDay).daysTo(today));
        const double stability = s.real(2);
        all.push_back({QuestionKey{s.integer(0), s.integer(1)},
                       stability > 0 ? fsrs::retrievability(p, double(elapsed), stability) : 0.0});
    }
    // Most forgotten first; equal recall keeps the queue's order (oldest due first).
    std::stable_sort(all.begin(), all.end(), [](const Due &a, const Due &b) { return a.recall < b.recall; });
    // A limit of 0 or less falls back to the daily limit from the settings.
    const size_t most = size_t(limit > 0 ? limit : Settings::dailyReviewLimit());
    std::vector<QuestionKey> out;
    for (size_t i = 0; i < all.size() && i < most; ++i)
        out.push_back(all[i].key);
    return out;
}

std::vector<Mistake> openMistakes(db::DataModule &dm) {
    StudyStore &st = store(dm);
    std::vector<Mistake> out;
    for (const auto &[key, q] : st.answerHistory()) {
        // A question stays open after a miss until it is answered right on two different days
        // after the last miss. Right answers at or before that miss do not count: right twice on
        // one later day keeps it open, right on two later days closes it.
        if (q.lastWrong == 0)
            continue; // never missed
        // Right on two different days since.
        qint64 firstDay = 0;
        bool twoDays = false;
        for (const qint64 at : q.rights) {
            if (at <= q.lastWrong)
                continue;
            const qint64 day = at / 1000000;
            if (firstDay == 0)
                firstDay = day;
            else if (day != firstDay) {
                twoDays = true;
                break;
            }
        }
        if (!twoDays)
            out.push_back({key, 0});
    }
    // Each under its question's chapter in the bank (answers on the review page name none): the
    // chapters of a table read in one pass when a mistake of it is not known yet.
    std::set<qint64> tables;
    // Only the level tables of mistakes without a known chapter are read.
    for (const Mistake &m : out)
        if (!st.chapters.count(m.question))
            tables.insert(m.question.levelType);
    for (const qint64 type : tables) {
        // A type with no level table is skipped, and its mistakes keep chapter 0.
        if (db::levelTable(type).isEmpty())
            continue;
        // This statement is prepared for the one read and not kept in the store.
        db::Statement all(st.c, QStringLiteral("select LEVEL_ID, TREE_ID from %1").arg(db::levelTable(type)));
        for (bool row = all.query(); row; row = all.next())
            st.chapters.emplace(QuestionKey{type, all.integer(0)}, all.integer(1));
    }
    for (Mistake &m : out)
        if (const auto known = st.chapters.find(m.question); known != st.chapters.end())
            m.treeId = known->second;
    // Mistakes are grouped by chapter, then by key. Mistakes with no chapter (0) come first.
    std::stable_sort(out.begin(), out.end(), [](const Mistake &a, const Mistake &b) {
        return std::tie(a.treeId, a.question) < std::tie(b.treeId, b.question);
    });
    return out;
}

QString UpcomingReviews::text() const {
    if (withinWeek == 0)
        return QStringLiteral("七天内没有安排复习。");
    return QStringLiteral("明天 %1 题，七天内 %2 题。").arg(tomorrow).arg(withinWeek);
}

UpcomingReviews upcomingReviews(db::DataModule &dm, const QDate &today) {
    db::Statement &s = store(dm).upcoming;
    UpcomingReviews u;
    const QString t = dayText(today);
    // The parameters are tomorrow, today, today+7 and today. Only rows due after today count:
    // those due tomorrow, and those due within seven days, which include tomorrow.
    if (s.query({dayText(today.addDays(1)), t, dayText(today.addDays(7)), t})) {
        u = UpcomingReviews{s.integer(0), s.integer(1)};
        s.done();
    }
    return u;
}

namespace {
qint64 countOf(db::Statement &s, const std::vector<QVariant> &params = {}) {
    qint64 n = 0;
    if (s.query(params)) {
        n = s.integer(0);
        s.done();
    }
    return n;
}
} // namespace

qint64 replanQueue(db::DataModule &dm, const QDate &today) {
    StudyStore &st = store(dm);
    const std::optional<QDate> exam = examDay(dm);
    struct Change {
        QuestionKey key;
        ReviewState state;
    };
    std::vector<Change> changed;
    db::Statement &s = st.allReviews;
    // Every change is collected while reading and written afterwards in one transaction, so no
    // update happens while the statement is still reading the table.
    for (bool row = s.query(); row; row = s.next()) {
        const ReviewState before = StudyStore::stateOf(s);
        const ReviewState after = planReview(fsrs::Parameters{}, before, today, exam);
        if (after.mastered != before.mastered || after.due != before.due)
            changed.push_back({QuestionKey{s.integer(8), s.integer(9)}, after});
    }
    db::Transaction t(dm.connection);
    // Only the due day and the mastered flag change; the memory and the other fields stay as
    // stored.
    for (const Change &c : changed)
        st.replan.run({c.state.due.isValid() ? QVariant(dayText(c.state.due)) : QVariant(),
                       c.state.mastered ? 1 : 0, c.key.levelType, c.key.levelId});
    t.commit();
    // The counters rise only if a row changed, so a replan that changes nothing leaves sessions'
    // read-ahead valid.
    if (!changed.empty()) {
        ++st.queueWrites;
        ++st.changes;
    }
    return qint64(changed.size());
}

qint64 dueCount(db::DataModule &dm, const QDate &today, int limit) {
    // Capped by the same limit dueQuestions applies, so the count matches the length of the list
    // it returns.
    return std::min<qint64>(countOf(store(dm).dueCount, {dayText(today)}),
                            limit > 0 ? limit : Settings::dailyReviewLimit());
}

qint64 masteredCount(db::DataModule &dm) {
    return countOf(store(dm).masteredCount);
}

} // namespace quelvo::records
