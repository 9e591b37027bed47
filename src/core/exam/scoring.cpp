/*
 * Scores a handed-in paper part by part from the answers already judged in the scratch table. It
 * rewrites the score table and feeds the error book, the study records, the score forecast and the
 * exam history, all inside one transaction. Points are kept in integer hundredths so that rounding
 * is exact. pointsHundredths gives each question's points, nominalHundredths the part's stated
 * total, and accuracyPercent the share right. The records snapshot is taken before this paper's
 * answers are recorded, so the forecast reflects the records as they stood before the paper.
 */
#include "core/exam/scoring.h"

#include "core/records/prediction.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/exam/history.h"
#include "core/records/marks.h"
#include "core/records/study.h"

namespace quelvo::exam {

// Kinds 1 and 2 return fixed points at once. Shared-stem and case parts split their total over the
// part's questions. Any other kind passes `previous` straight through.
qint64 pointsHundredths(qint64 subjectTypeId, qint64 questions, TitleLevel level, qint64 previous) {
    qint64 partPoints;
    switch (subjectTypeId) {
    case 1:
        return 100;
    case 2:
        return 200;
    case 3:
        partPoints = 24;
        break;
    case 7:
        partPoints = level == TitleLevel::AssociateSenior ? 36 : 50;
        break;
    default:
        return previous;
    }
    // Guards the division; an empty part scores nothing.
    if (questions <= 0)
        return 0;
    // Exact decimal rounding, halves upward: floor(points × 100 ÷ questions + ½).
    return (partPoints * 200 + questions) / (2 * questions);
}

// Unlike pointsHundredths, this gives the part's stated total, not the sum of the rounded
// per-question points.
qint64 nominalHundredths(qint64 subjectTypeId, qint64 questions, TitleLevel level, qint64 perQuestion) {
    switch (subjectTypeId) {
    case 1:
        return 100 * questions;
    case 2:
        return 200 * questions;
    case 3:
        return 2400;
    case 7:
        return level == TitleLevel::AssociateSenior ? 3600 : 5000;
    default:
        return perQuestion * questions;
    }
}

// Integer arithmetic keeps halves exact: 2 of 3 gives 66 with rest 2, twice 4 > 3, so 67; 5 of 8
// gives 62 with rest 4, twice 8 equal to 8, and 62 is even, so it stays 62.
qint64 accuracyPercent(qint64 right, qint64 questions) {
    if (questions <= 0)
        return 0;
    const qint64 whole = right * 100 / questions;
    const qint64 twiceRest = 2 * (right * 100 % questions);
    if (twiceRest > questions || (twiceRest == questions && whole % 2 == 1))
        return whole + 1;
    return whole;
}

namespace {
class ScoreStore : public db::Store {
public:
    explicit ScoreStore(db::DataModule &dm)
        : clear(dm.connection, QStringLiteral("delete from TBL_KNOWLEDGE_SCORE")),
          rows(dm.connection, QStringLiteral("select * from ICOM_Person_Machine  where level_type=?")),
          add(dm.connection,
              QStringLiteral("insert into TBL_KNOWLEDGE_SCORE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, "
                             "PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL, SCORE, ACCURACY) values "
                             "(?,?,?,?,?,?,?)")) {}
    // `rows` takes the part's row kind as its one parameter.
    db::Statement clear, rows, add;
};
} // namespace

// The study records' type of an exam kind: the table its questions come from (single choice,
// multiple choice, or the case table for both kinds of groups).
static qint64 studyType(qint64 kind) {
    return kind == 1 || kind == 2 ? kind : db::code(db::QuestionType::CaseAnalysis);
}

void addToErrorBook(db::DataModule &dm, qint64 levelId, qint64 partKind, qint64 treeId) {
    // The count check keeps a question from being marked twice. addTreeNodes runs either way.
    if (records::markCount(dm, records::MarkKind::WrongInExam, levelId) == 0)
        records::addMark(dm, records::MarkKind::WrongInExam, levelId, partKind, treeId);
    // Also for a question already in the book: a path that has gone missing is completed.
    records::addTreeNodes(dm, records::MarkKind::WrongInExam, treeId);
}

std::vector<ScoreRow> scorePaper(db::DataModule &dm, const std::vector<PartListRow> &parts, TitleLevel level,
                                 qint64 secondsUsed) {
    ScoreStore &st = dm.store<ScoreStore>();
    db::Transaction t(dm.connection);
    // Cleared inside the transaction, so a failure later restores the previous score rows.
    st.clear.run({});
    std::vector<ScoreRow> written;
    qint64 points = 0;
    std::vector<records::GradedAnswer> answered;
    // The forecast for this very paper, from the records as they were before its answers.
    const records::RecordsSnapshot before = records::recordsSnapshot(dm);
    const QDate today = QDate::currentDate();
    std::vector<records::PartChance> chances;
    for (const PartListRow &p : parts) {
        std::vector<records::QuestionKey> questions;
        qint64 total = 0, right = 0;
        for (const db::Result::Row rows : st.rows.rows({p.realTypeId})) {
            ++total;
            questions.push_back({studyType(p.subjectTypeId), rows.asInteger(QStringLiteral("LEVEL_ID"))});
            const QString result = rows.asString(QStringLiteral("if_true"));
            // IF_TRUE "1" is right and "2" wrong. Any other value counts toward the total only,
            // and is neither an error-book entry nor a study record.
            if (result == QStringLiteral("1"))
                ++right;
            else if (result == QStringLiteral("2"))
                addToErrorBook(dm, rows.asInteger(QStringLiteral("LEVEL_ID")), p.subjectTypeId,
                               rows.asInteger(QStringLiteral("TREE_ID")));
            // Answered questions go to the study records: a missed one into the review queue.
            if (result == QStringLiteral("1") || result == QStringLiteral("2"))
                answered.push_back(records::GradedAnswer{
                    {studyType(p.subjectTypeId), rows.asInteger(QStringLiteral("LEVEL_ID"))},
                    rows.asInteger(QStringLiteral("TREE_ID")),
                    rows.asInteger(QStringLiteral("lsid")),
                    rows.asString(QStringLiteral("USER_ANSWER")),
                    result == QStringLiteral("1")});
        }
        if (total == 0)
            break;
        // Feeding back the previous value lets a part of unknown kind reuse the points of the part
        // before it; if it is the first part, it gets 0.
        points = pointsHundredths(p.subjectTypeId, total, level, points);
        // Each question's chance is weighted 1 and carries its points. Its last field is 1.0 only
        // for a question the snapshot has no record of.
        for (const records::QuestionKey &q : questions)
            chances.push_back({1, double(points) / 100.0, records::chanceOnDay(before, q, today),
                               before.find(q) ? 0.0 : 1.0});
        ScoreRow s;
        s.subjectTypeId = p.subjectTypeId;
        s.title = p.title;
        s.problemTotal = total;
        s.rightTotal = right;
        // Rounded points can miss the nominal total: 7 shared-stem questions at 343 give 24.01
        // against a nominal 24.
        s.scoreTotal = double(total * points) / 100.0;
        s.score = double(right * points) / 100.0;
        s.accuracy = accuracyPercent(right, total);
        s.nominal = double(nominalHundredths(p.subjectTypeId, total, level, points)) / 100.0;
        st.add.run(
            {s.subjectTypeId, s.title, s.problemTotal, s.rightTotal, s.scoreTotal, s.score, s.accuracy});
        written.push_back(s);
    }
    // Recorded in one batch after every part is counted; the forecast still uses the earlier
    // snapshot.
    records::StudySession(records::AnswerSource::Exam).recordAll(dm, answered);
    recordAttempt(dm, level, written, QDateTime::currentDateTime(), secondsUsed,
                  records::forecastScore(chances, before.prior));
    // Nothing is kept unless this is reached; any exception before it undoes the score rows, the
    // error-book marks, the study records and the history entry.
    t.commit();
    return written;
}

} // namespace quelvo::exam
