/*
 * Carries the study records between computers. localRecords reads answers, review requests, exam
 * attempts with their parts, mark changes and the exam date, either all of them or only those not
 * yet sent; markSent then flags exactly what was sent; merge writes what another computer sent.
 * Every statement lives in one SyncStore prepared against the bank's connection. merge works in
 * one transaction: the exam date and marks keep the later change, answers keep the later
 * ANSWERED_AT and refresh the chapter's latest answer, and requests and attempts are added once by
 * GLOBAL_ID. Finally the queue of every touched question is rebuilt, and the whole queue is
 * replanned if the exam day moved.
 */
#include "core/sync/records.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/maintenance/examdate.h"
#include "core/practice/chapterlist.h"
#include "core/records/marks.h"
#include "core/records/study.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <set>

namespace quelvo::sync {

namespace {

// The order is fixed: answerRowOf reads these columns by position, and addAnswer binds its values
// in the same order with SYNCED=1 added after them.
const QString kAnswerColumns = QStringLiteral("GLOBAL_ID, SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, TREE_ID, "
                                              "PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT");
const QString kRequestColumns = QStringLiteral("GLOBAL_ID, LEVEL_TYPE, LEVEL_ID, TREE_ID, REQUESTED_AT");
// ATTEMPT_ID comes last so that localRecords can read it at position 7 to fetch the attempt's
// parts; it is not part of the AttemptRow that travels.
const QString kAttemptColumns =
    QStringLiteral("GLOBAL_ID, HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE, NOMINAL, SECONDS_USED, ATTEMPT_ID");
// markRowOf reads these columns by position; the `mark` lookup adds SYNCED as column 7, where
// merge tests for null to find an unsent local change.
const QString kMarkColumns =
    QStringLiteral("FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, NOTES, DELETED, CHANGED_AT");

// The statements of the records that travel, each prepared once.
class SyncStore : public db::Store {
public:
    explicit SyncStore(db::DataModule &dm)
        : db::Store(dm.connection), c(dm.connection),
          unsentAnswers(
              c, QStringLiteral("select %1 from study_answer where SYNCED is null").arg(kAnswerColumns)),
          allAnswers(c, QStringLiteral("select %1 from study_answer").arg(kAnswerColumns)),
          unsentRequests(
              c, QStringLiteral("select %1 from review_request where SYNCED is null").arg(kRequestColumns)),
          allRequests(c, QStringLiteral("select %1 from review_request").arg(kRequestColumns)),
          unsentAttempts(
              c, QStringLiteral("select %1 from exam_attempt where SYNCED is null").arg(kAttemptColumns)),
          allAttempts(c, QStringLiteral("select %1 from exam_attempt").arg(kAttemptColumns)),
          parts(c, QStringLiteral("select PART_NO, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, "
                                  "RIGHT_TOTAL, SCORE_TOTAL, SCORE, ACCURACY from exam_attempt_part where "
                                  "ATTEMPT_ID=? order by PART_NO")),
          unsentMarks(c, QStringLiteral("select %1 from mark_change where SYNCED is null").arg(kMarkColumns)),
          allMarks(c, QStringLiteral("select %1 from mark_change").arg(kMarkColumns)),
          answerSent(c, QStringLiteral("update study_answer set SYNCED=1 where GLOBAL_ID=? and ANSWERED_AT=? "
                                       "and USER_ANSWER is ? and IS_RIGHT=?")),
          requestSent(c, QStringLiteral("update review_request set SYNCED=1 where GLOBAL_ID=?")),
          attemptSent(c, QStringLiteral("update exam_attempt set SYNCED=1 where GLOBAL_ID=?")),
          markSent(c,
                   QStringLiteral("update mark_change set SYNCED=1 where FUNCTION_TYPE=? and LEVEL_ID=? and "
                                  "CHANGED_AT=?")),
          answer(c, QStringLiteral("select ANSWERED_AT, SYNCED from study_answer where GLOBAL_ID=?")),
          addAnswer(c, QStringLiteral("insert into study_answer (%1, SYNCED) values (?,?,?,?,?,?,?,?,?,?,1)")
                           .arg(kAnswerColumns)),
          replaceAnswer(c, QStringLiteral("update study_answer set SESSION_ID=?, SOURCE=?, LEVEL_TYPE=?, "
                                          "LEVEL_ID=?, TREE_ID=?, PROBLEM_NO=?, USER_ANSWER=?, IS_RIGHT=?, "
                                          "ANSWERED_AT=?, SYNCED=1 where GLOBAL_ID=?")),
          hasRequest(c, QStringLiteral("select count(*) from review_request where GLOBAL_ID=?")),
          addRequest(c, QStringLiteral("insert into review_request (%1, SYNCED) values (?,?,?,?,?,1)")
                            .arg(kRequestColumns)),
          hasAttempt(c, QStringLiteral("select count(*) from exam_attempt where GLOBAL_ID=?")),
          addAttempt(c, QStringLiteral("insert into exam_attempt (GLOBAL_ID, HANDED_IN, TITLE_LEVEL, POINTS, "
                                       "POSSIBLE, NOMINAL, SECONDS_USED, SYNCED) values (?,?,?,?,?,?,?,1)")),
          addPart(c, QStringLiteral("insert into exam_attempt_part (ATTEMPT_ID, PART_NO, SUBJECT_TYPE_ID, "
                                    "SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE, "
                                    "ACCURACY) values (?,?,?,?,?,?,?,?,?)")),
          mark(c, QStringLiteral("select %1, SYNCED from mark_change where FUNCTION_TYPE=? and LEVEL_ID=?")
                      .arg(kMarkColumns)),
          latest(c,
                 QStringLiteral("select ANSWERED_AT from study_latest where TREE_ID=? and LEVEL_TYPE=? and "
                                "LEVEL_ID=?")),
          writeLatest(c, QStringLiteral("insert or replace into study_latest (TREE_ID, LEVEL_TYPE, LEVEL_ID, "
                                        "PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT) values "
                                        "(?,?,?,?,?,?,?)")) {}

    db::Connection &c;
    db::Statement unsentAnswers, allAnswers, unsentRequests, allRequests, unsentAttempts, allAttempts, parts,
        unsentMarks, allMarks, answerSent, requestSent, attemptSent, markSent, answer, addAnswer,
        replaceAnswer, hasRequest, addRequest, hasAttempt, addAttempt, addPart, mark, latest, writeLatest;
};

SyncStore &store(db::DataModule &dm) {
    return dm.store<SyncStore>();
}

// Many rows written at random places of the answers' indexes: for the length of the scope a
// larger page cache saves reading and decrypting the same pages again and again.
class LargeCache {
public:
    // Below 1000 rows the cache is left alone and before_ stays empty, so the destructor does
    // nothing; a negative cache_size is in KiB, so this asks for 64 MiB.
    LargeCache(db::Connection &c, qint64 rows) : c_(c) {
        if (rows < 1000)
            return;
        before_ = c_.scalar(QStringLiteral("pragma cache_size"));
        c_.execute(QStringLiteral("pragma cache_size=-65536"));
    }
    ~LargeCache() {
        if (!before_)
            return;
        // A destructor must not throw, so a failure to restore the old size is ignored.
        try {
            c_.execute(QStringLiteral("pragma cache_size=%1").arg(*before_));
        } catch (const db::DbError &) {
        }
    }
    LargeCache(const LargeCache &) = delete;
    LargeCache &operator=(const LargeCache &) = delete;

private:
    db::Connection &c_;
    std::optional<qint64> before_;
};

// The change kept when two sides changed the same thing: the later one; at the same moment the
// same one on both sides (a removal, then the larger text).
template <typename Key> bool wins(const Key &incoming, const Key &local) {
    return incoming > local;
}
// changedAt is compared as text, then the removal flag, then the note text.
auto markKey(const MarkRow &m) {
    return std::make_tuple(m.changedAt, m.deleted, m.note.toString());
}

// A question's number on its chapter's page (LEVEL_CODE), for an answer given on a set's page.
qint64 chapterNumber(SyncStore &st, qint64 levelType, qint64 levelId) {
    // An unknown type code has no table, which gives number 0.
    const QString table = db::levelTable(levelType);
    if (table.isEmpty())
        return 0;
    return st.statement(QStringLiteral("select LEVEL_CODE from %1 where LEVEL_ID=?").arg(table))
        .scalar({levelId});
}

} // namespace

// Fields follow kAnswerColumns; IS_RIGHT counts as right when it is nonzero.
AnswerRow answerRowOf(const db::Statement &a) {
    return {a.text(0),    a.integer(1), int(a.integer(2)), a.integer(3),      a.integer(4),
            a.integer(5), a.integer(6), a.text(7),         a.integer(8) != 0, a.text(9)};
}

RequestRow requestRowOf(const db::Statement &r) {
    return {r.text(0), r.integer(1), r.integer(2), r.integer(3), r.text(4)};
}

MarkRow markRowOf(const db::Statement &s) {
    MarkRow m;
    m.kind = int(s.integer(0));
    m.levelId = s.integer(1);
    m.levelType = s.value(2);
    m.treeId = s.value(3);
    m.note = s.value(4);
    m.deleted = s.integer(5) != 0;
    m.changedAt = s.text(6);
    return m;
}

// The bank's subject code names it, or its id when the code is empty.
QString bankKey(db::DataModule &dm) {
    const practice::BankSubject s = practice::bankSubject(dm);
    return s.code.isEmpty() ? s.id : s.code;
}

Records localRecords(db::DataModule &dm, bool all) {
    SyncStore &st = store(dm);
    Records out;
    db::Statement &a = all ? st.allAnswers : st.unsentAnswers;
    for (bool row = a.query(); row; row = a.next())
        out.answers.push_back(answerRowOf(a));
    db::Statement &r = all ? st.allRequests : st.unsentRequests;
    for (bool row = r.query(); row; row = r.next())
        out.requests.push_back(requestRowOf(r));
    // Attempt ids are gathered first and the parts are read only after the attempts' query has run
    // to its end; index i of attemptIds matches out.attempts[i].
    std::vector<qint64> attemptIds;
    db::Statement &x = all ? st.allAttempts : st.unsentAttempts;
    for (bool row = x.query(); row; row = x.next()) {
        out.attempts.push_back(
            {x.text(0), x.text(1), x.integer(2), x.value(3), x.value(4), x.value(5), x.value(6), {}});
        attemptIds.push_back(x.integer(7));
    }
    for (size_t i = 0; i < attemptIds.size(); ++i) {
        QJsonArray parts;
        for (const db::Result::Row p : st.parts.rows({attemptIds[i]})) {
            QJsonArray part;
            // Each part travels as an array of its 8 columns in select order; merge puts the new
            // attempt id in front of them.
            for (int col = 0; col < 8; ++col)
                part.append(QJsonValue::fromVariant(p.value(col)));
            parts.append(part);
        }
        out.attempts[i].parts = QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
    }
    db::Statement &m = all ? st.allMarks : st.unsentMarks;
    for (bool row = m.query(); row; row = m.next())
        out.marks.push_back(markRowOf(m));
    // The exam date is sent only if it was ever changed, and then only when it is unsent or
    // everything is asked for.
    const ExamDateChange date = examDateChange(dm);
    if (!date.changedAt.isEmpty() && (all || !date.sent))
        out.examDate = ExamDateRow{date.day, date.changedAt};
    return out;
}

void markSent(db::DataModule &dm, const Records &sent) {
    SyncStore &st = store(dm);
    // The cache is declared before the transaction, so it is restored only after the commit or
    // rollback.
    const LargeCache cache(dm.connection, sent.rows());
    db::Transaction t(dm.connection);
    for (const AnswerRow &a : sent.answers)
        st.answerSent.run({a.id, a.answeredAt, a.answer, a.right ? 1 : 0});
    for (const RequestRow &r : sent.requests)
        st.requestSent.run({r.id});
    for (const AttemptRow &x : sent.attempts)
        st.attemptSent.run({x.id});
    for (const MarkRow &m : sent.marks)
        st.markSent.run({m.kind, m.levelId, m.changedAt});
    if (sent.examDate)
        markExamDateSent(dm, sent.examDate->changedAt);
    t.commit();
}

MergeReport merge(db::DataModule &dm, const Records &in, const QDate &today) {
    SyncStore &st = store(dm);
    MergeReport report;
    report.received = in.rows();
    std::set<records::QuestionKey> touched;
    const LargeCache cache(dm.connection, in.rows());
    db::Transaction t(dm.connection);

    bool dateChanged = false;
    if (in.examDate) {
        const ExamDateChange local = examDateChange(dm);
        // None is compared as an invalid QDate, so the day only decides between two changes made
        // at the same moment.
        if (wins(std::make_tuple(in.examDate->changedAt, in.examDate->day.value_or(QDate())),
                 std::make_tuple(local.changedAt, local.day.value_or(QDate())))) {
            // A conflict means an unsent local change that the incoming one overrides with a
            // different day.
            if (!local.sent && in.examDate->day != local.day)
                ++report.conflicts;
            if (in.examDate->day != local.day)
                dateChanged = true;
            setExamDateFromPeer(dm, in.examDate->day, in.examDate->changedAt);
            ++report.updated;
        }
    }

    for (const MarkRow &m : in.marks) {
        // Only mark kinds 1 to 3 are taken; any other kind is skipped.
        if (m.kind < 1 || m.kind > 3)
            continue;
        std::optional<MarkRow> local;
        bool localUnsent = false;
        if (st.mark.query({m.kind, m.levelId})) {
            local = markRowOf(st.mark);
            localUnsent = st.mark.isNull(7);
            // The lookup is finished before any write runs on the connection.
            st.mark.done();
        }
        // The same mark means the same removal state and, for a mark that is not removed, the same
        // note.
        const bool same = local && local->deleted == m.deleted && (m.deleted || local->note == m.note);
        // A winning change that says the same thing is still applied, so the local row takes its
        // changedAt, but it is not counted as an update.
        if (!local || wins(markKey(m), markKey(*local))) {
            if (localUnsent && !same)
                ++report.conflicts;
            records::applyMarkChange(dm,
                                     records::MarkChange{records::MarkKind(m.kind), m.levelId, m.levelType,
                                                         m.treeId, m.note, m.deleted, m.changedAt});
            if (!same)
                ++report.updated;
        }
    }

    for (const AnswerRow &a : in.answers) {
        std::optional<QString> localAt;
        bool localUnsent = false;
        if (st.answer.query({a.id})) {
            localAt = st.answer.text(0);
            localUnsent = st.answer.isNull(1);
            st.answer.done();
        }
        // The order matches replaceAnswer's placeholders, with GLOBAL_ID last for its where
        // clause.
        const std::vector<QVariant> values{a.session, a.source, a.levelType,     a.levelId,    a.treeId,
                                           a.number,  a.answer, a.right ? 1 : 0, a.answeredAt, a.id};
        if (!localAt) {
            st.addAnswer.run({a.id, a.session, a.source, a.levelType, a.levelId, a.treeId, a.number, a.answer,
                              a.right ? 1 : 0, a.answeredAt});
            ++report.added;
        } else if (a.answeredAt > *localAt) {
            if (localUnsent)
                ++report.conflicts;
            st.replaceAnswer.run(values);
            ++report.updated;
        } else {
            continue;
        }
        touched.insert(records::QuestionKey{a.levelType, a.levelId});
        // A chapter's practice (or a set's) answer is the chapter's latest when it is newer.
        const auto source = records::AnswerSource(a.source);
        if (source != records::AnswerSource::Practice && source != records::AnswerSource::Set)
            continue;
        QString latestAt;
        if (st.latest.query({a.treeId, a.levelType, a.levelId})) {
            latestAt = st.latest.text(0);
            st.latest.done();
        }
        // study_latest is overwritten only by a strictly newer answer of that chapter and
        // question.
        if (!latestAt.isEmpty() && latestAt >= a.answeredAt)
            continue;
        // An answer given on a set's page carries the set's number, so the chapter page's number
        // is looked up instead.
        const qint64 number =
            source == records::AnswerSource::Set ? chapterNumber(st, a.levelType, a.levelId) : a.number;
        st.writeLatest.run(
            {a.treeId, a.levelType, a.levelId, number, a.answer, a.right ? 1 : 0, a.answeredAt});
    }

    for (const RequestRow &r : in.requests) {
        // Requests are never updated: one already known by GLOBAL_ID is skipped.
        if (st.hasRequest.scalar({r.id}) > 0)
            continue;
        st.addRequest.run({r.id, r.levelType, r.levelId, r.treeId, r.requestedAt});
        touched.insert(records::QuestionKey{r.levelType, r.levelId});
        ++report.added;
    }

    for (const AttemptRow &x : in.attempts) {
        if (st.hasAttempt.scalar({x.id}) > 0)
            continue;
        st.addAttempt.run({x.id, x.handedIn, x.titleLevel, x.points, x.possible, x.nominal, x.secondsUsed});
        // The new row's id becomes the ATTEMPT_ID of its parts.
        const qint64 attempt = dm.connection.lastInsertRowid();
        for (const QJsonValue &p : QJsonDocument::fromJson(x.parts.toUtf8()).array()) {
            std::vector<QVariant> values{attempt};
            for (const QJsonValue &v : p.toArray())
                values.push_back(v.toVariant());
            // An id and 8 columns make 9 values; a short part is padded with nulls and a long one
            // is cut to fit addPart.
            values.resize(9);
            st.addPart.run(values);
        }
        ++report.added;
    }

    // Merged rows bypass StudySession, so cached answer history is dropped before the queue is
    // rebuilt from the log.
    if (report.added + report.updated > 0)
        records::forgetAnswerHistory(dm);
    // Only questions with a new or replaced answer or a new request are rebuilt; a moved exam day
    // replans the whole queue afterwards, and both counts are added.
    report.rescheduled =
        records::rebuildQueue(dm, std::vector<records::QuestionKey>(touched.begin(), touched.end()), today);
    if (dateChanged)
        report.rescheduled += records::replanQueue(dm, today);
    t.commit();
    return report;
}

} // namespace quelvo::sync
