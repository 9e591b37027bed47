/*
 * Plans the new questions per day up to the exam day. PlanStore keeps every graded question with
 * its chapter, plus a set of their keys, reread when the connection's generation changes;
 * gradedQuestions exposes that list to this file and to the statistics. dayPlan returns the
 * DayPlan kept in PlanCache, and works it out afresh when the records version, the day, the exam
 * day or the margin setting changes.
 */
#include "core/plan/studyplan.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"

#include <set>

namespace quelvo::plan {

namespace {

// The bank's graded questions, read once per opening.
class PlanStore : public db::Store {
public:
    explicit PlanStore(db::DataModule &dm) : db::Store(dm.connection), c(dm.connection) {}
    const std::vector<PlannedQuestion> &questions() {
        // Both `questions_` and `keys_` are rebuilt together, so keys() never returns a set from
        // another generation than the list.
        if (generation_ == c.generation())
            return questions_;
        questions_.clear();
        // Type 3 takes only sub-questions. Type 4 takes top-level exercise rows of types 1 and 2,
        // plus sub-questions whose type is not 6. Type 8 takes only sub-items.
        const struct {
            qint64 type;
            const char *sql;
        } sources[] = {
            {1, "select LEVEL_ID, TREE_ID from ICOM_RADIO_LEVEL_TABLE"},
            {2, "select LEVEL_ID, TREE_ID from ICOM_CHECK_LEVEL_TABLE"},
            {3, "select LEVEL_ID, TREE_ID from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID<>-1"},
            {4, "select LEVEL_ID, TREE_ID from ICOM_EXERCISE_LEVEL_TABLE where (UPPER_LEVEL_ID=-1 and "
                "LEVEL_TYPE in "
                "(1,2)) or (UPPER_LEVEL_ID<>-1 and LEVEL_TYPE<>6)"},
            {8, "select LEVEL_ID, TREE_ID from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID<>-1"},
        };
        for (const auto &source : sources) {
            db::Statement &s = statement(QString::fromLatin1(source.sql));
            for (bool row = s.query(); row; row = s.next())
                questions_.push_back({{source.type, s.integer(0)}, s.integer(1)});
        }
        keys_.clear();
        for (const PlannedQuestion &q : questions_)
            keys_.insert(q.key);
        generation_ = c.generation();
        return questions_;
    }
    const std::set<records::QuestionKey> &keys() {
        // questions() is called first so that the set is refreshed before it is returned.
        questions();
        return keys_;
    }

private:
    db::Connection &c;
    quint64 generation_ = 0;
    std::vector<PlannedQuestion> questions_;
    std::set<records::QuestionKey> keys_;
};

} // namespace

const std::vector<PlannedQuestion> &gradedQuestions(db::DataModule &dm) {
    return dm.store<PlanStore>().questions();
}

qint64 newQuestionsPerDay(qint64 untouched, qint64 daysLeft, qint64 marginDays) {
    // With nothing left to cover, or no days left, the result is 0.
    if (untouched <= 0 || daysLeft <= 0)
        return 0;
    const qint64 studyDays = daysLeft > marginDays ? daysLeft - marginDays : daysLeft;
    // The division rounds up so the questions are covered before the margin. For example, 100
    // untouched with 30 days left and a 10-day margin gives ceil(100/20) = 5 a day; with 8 days
    // left (inside the margin), it gives ceil(100/8) = 13.
    return (untouched + studyDays - 1) / studyDays;
}

QString DayPlan::text() const {
    if (!hasExamDay)
        return QStringLiteral("设置考试日期后，这里给出每天的计划");
    // Once every question has been answered and none was new today, only the reviews are shown.
    if (untouched == 0 && newToday == 0)
        return QStringLiteral("全部试题已做过 · 今日复习 %1 题").arg(reviewsToday);
    return QStringLiteral("今日新题 %1/%2 · 复习 %3 题").arg(newToday).arg(newTarget).arg(reviewsToday);
}

namespace {
// The plan last worked out, kept while the records, the day and the exam day stay as they are.
struct PlanCache : db::Store {
    explicit PlanCache(db::DataModule &) {}
    records::RecordsVersion version;
    QDate today;
    std::optional<QDate> exam;
    // A margin of -1, together with the empty plan, makes the first call always work the plan out.
    qint64 margin = -1;
    std::optional<DayPlan> plan;
};
DayPlan workOutPlan(db::DataModule &dm, const QDate &today, qint64 margin);
} // namespace

DayPlan dayPlan(db::DataModule &dm, const QDate &today) {
    PlanCache &cache = dm.store<PlanCache>();
    const records::RecordsVersion version = records::recordsVersion(dm);
    const std::optional<QDate> exam = examDay(dm);
    const qint64 margin = Settings::planReviewMarginDays();
    // A changed records version is what catches new answers given since the last call.
    if (!cache.plan || !(cache.version == version) || cache.today != today || cache.exam != exam ||
        cache.margin != margin) {
        cache.plan = workOutPlan(dm, today, margin);
        cache.version = version;
        cache.today = today;
        cache.exam = exam;
        cache.margin = margin;
    }
    return *cache.plan;
}

namespace {
DayPlan workOutPlan(db::DataModule &dm, const QDate &today, qint64 margin) {
    DayPlan p;
    p.marginDays = margin;
    p.total = qint64(gradedQuestions(dm).size());
    const std::set<records::QuestionKey> &inBank = dm.store<PlanStore>().keys();
    qint64 touched = 0;
    for (const auto &[key, tally] : records::answerTallies(dm)) {
        // A tally whose key is not a graded question of the bank neither counts as touched nor as
        // new today.
        if (!inBank.count(key))
            continue; // an exam's part code or a question gone from the bank
        ++touched;
        if (tally.firstDay == today)
            ++p.newToday;
    }
    p.untouched = p.total - touched;
    p.reviewsToday = records::dueCount(dm, today);
    const std::optional<QDate> exam = examDay(dm);
    // Without an exam day after today, the plan keeps hasExamDay false and a target of 0, and
    // text() asks for an exam date.
    if (!exam || *exam <= today)
        return p;
    p.hasExamDay = true;
    p.daysLeft = today.daysTo(*exam);
    // The target is set by the morning's count: what was done today does not move it.
    p.newTarget = newQuestionsPerDay(p.untouched + p.newToday, p.daysLeft, p.marginDays);
    return p;
}
} // namespace

} // namespace quelvo::plan
