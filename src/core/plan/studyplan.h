#pragma once
// The plan to the exam day: how many new questions a day cover every question not yet answered
// before a margin of days kept for review (Plan/ReviewMarginDays), today's progress against it,
// and the reviews planned for today. Worked out afresh from the records each time, so it adapts
// every day to what was done.
#include "core/records/study.h"

#include <QDate>
#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::plan {

// A question the plan covers (every graded question of the bank) and its chapter.
struct PlannedQuestion {
    records::QuestionKey key;
    qint64 treeId = 0;
};
// Every graded question of the bank: single and multiple choice, case sub-questions, exercise
// items (subjective ones aside) and B-type items. Read once per opening of the bank.
const std::vector<PlannedQuestion> &gradedQuestions(db::DataModule &dm);

// New questions a day to cover `untouched` questions with `daysLeft` days before the exam
// (today included), keeping the last `marginDays` for review; once inside the margin, the rest
// is spread over the days left.
qint64 newQuestionsPerDay(qint64 untouched, qint64 daysLeft, qint64 marginDays);

struct DayPlan {
    bool hasExamDay = false; // no plan without an exam day ahead
    qint64 daysLeft = 0;     // days before the exam day, today included
    qint64 marginDays = 0;
    qint64 total = 0;        // questions the plan covers
    qint64 untouched = 0;    // of them, never answered
    qint64 newToday = 0;     // first answered today
    qint64 newTarget = 0;    // today's target of new questions
    qint64 reviewsToday = 0; // due today (the day's review limit applied)
    // "今日新题 12/40 · 复习 30 题", or what to do without an exam day.
    QString text() const;
};
DayPlan dayPlan(db::DataModule &dm, const QDate &today);

} // namespace quelvo::plan
