/*
 * Gathers the study statistics from the bank. Due reviews are turned into a gap-free forecast from
 * today to the exam day. One pass over the answer log gives daily, weekly-per-group and
 * per-chapter counts. Chapter totals and done counts come from the graded questions and the answer
 * tallies. Chapter titles, read in tree order, then decide the coverage list, from which the
 * weakest chapters are picked.
 */
#include "core/plan/statistics.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "core/plan/studyplan.h"
#include "core/records/prediction.h"
#include "core/records/study.h"

#include <algorithm>
#include <unordered_map>

namespace quelvo::plan {

namespace {

// The calendar spans 26 weeks, which is 182 days counting today.
constexpr int kCalendarDays = 26 * 7;

class StatisticsStore : public db::Store {
public:
    explicit StatisticsStore(db::DataModule &dm)
        : db::Store(dm.connection),
          due(dm.connection,
              QStringLiteral("select DUE, count(*) from study_review where MASTERED=0 and DUE<=? "
                             "group by DUE")),
          // One pass over the log serves the days, the weeks and the chapters: each pass reads and
          // decrypts every page of it.
          answers(dm.connection,
                  QStringLiteral("select ANSWERED_AT, SOURCE, TREE_ID, IS_RIGHT from study_answer")),
          titles(dm.connection,
                 QStringLiteral("select TREE_ID, TREE_TITLE from ICOM_QUESTION_TREE_TABLE where "
                                "LEVEL_TYPE is not null and LEVEL_TYPE<>0 order by ORDERNUMBER, rowid")) {}
    db::Statement due, answers, titles;
};

AnswerGroup groupOf(qint64 source) {
    // Review and Mistakes answers count as Review, Exam answers as Exam, and every other source
    // value, unknown ones included, as Practice.
    switch (records::AnswerSource(source)) {
    case records::AnswerSource::Review:
    case records::AnswerSource::Mistakes:
        return AnswerGroup::Review;
    case records::AnswerSource::Exam:
        return AnswerGroup::Exam;
    default:
        return AnswerGroup::Practice;
    }
}

} // namespace

QString groupName(AnswerGroup g) {
    switch (g) {
    case AnswerGroup::Review:
        return QStringLiteral("复习");
    case AnswerGroup::Exam:
        return QStringLiteral("考试");
    case AnswerGroup::Practice:
        // Practice leaves the switch so that every value, even one outside the enum, falls through
        // to a name.
        break;
    }
    return QStringLiteral("练习");
}

Statistics statistics(db::DataModule &dm, const QDate &today) {
    StatisticsStore &st = dm.store<StatisticsStore>();
    Statistics s;
    s.today = today;
    const std::optional<QDate> exam = examDay(dm);
    // Without an exam day, or with one today or already past, the forecast runs 30 days ahead.
    const QDate last = exam && *exam > today ? *exam : today.addDays(30);
    std::map<QDate, qint64> due;
    for (bool row = st.due.query({last.toString(Qt::ISODate)}); row; row = st.due.next())
        due[std::max(today, QDate::fromString(st.due.text(0), Qt::ISODate))] += st.due.integer(1);
    // Every day in the range gets an entry, with zero where nothing is due.
    for (QDate d = today; d <= last; d = d.addDays(1))
        s.forecast.push_back({d, due.count(d) ? due[d] : 0});

    // The log: answers per day and per group and week over the calendar's weeks (days compared as
    // their yyyyMMdd number, read from the text without a date parser), and per chapter ever.
    const auto dayNumber = [](QByteArrayView t) {
        // Only the digits of the first ten characters are kept, so an ISO text yyyy-MM-dd becomes
        // the number yyyyMMdd, and such numbers compare in date order.
        int n = 0;
        for (qsizetype i = 0; i < t.size() && i < 10; ++i)
            if (t[i] >= '0' && t[i] <= '9')
                n = n * 10 + (t[i] - '0');
        return n;
    };
    // The window starts 181 days before today, so it holds the 182 calendar days including today.
    const QDate from = today.addDays(1 - kCalendarDays);
    const int fromNumber = from.year() * 10000 + from.month() * 100 + from.day();
    std::map<std::pair<int, int>, std::pair<qint64, qint64>> perDay; // (day, group) → answered, right
    std::unordered_map<qint64, ChapterFigure> figures;
    for (bool row = st.answers.query(); row; row = st.answers.next()) {
        const bool right = st.answers.integer(3) != 0;
        // Chapter counts take every answer ever given, with no date window; answers with a tree id
        // of 0 count toward no chapter.
        if (const qint64 tree = st.answers.integer(2); tree != 0) {
            ChapterFigure &f = figures[tree];
            ++f.answered;
            f.right += right ? 1 : 0;
        }
        // Counts are grouped by day number and group first, so each distinct day is turned into a
        // date once and not once per answer.
        if (const int day = dayNumber(st.answers.bytes(0)); day >= fromNumber) {
            auto &d = perDay[{day, int(groupOf(st.answers.integer(1)))}];
            ++d.first;
            d.second += right ? 1 : 0;
        }
    }
    for (const auto &[key, counts] : perDay) {
        const QDate day(key.first / 10000, key.first / 100 % 100, key.first % 100);
        // A day number that makes no valid date, such as one read from malformed text, is dropped.
        if (!day.isValid())
            continue;
        s.answersPerDay[day] += counts.first;
        // The week is keyed by its Monday: a Thursday (dayOfWeek 4) moves back three days.
        auto &week = s.weeklyAccuracy[AnswerGroup(key.second)][day.addDays(1 - day.dayOfWeek())];
        week.first += counts.first;
        week.second += counts.second;
    }

    // Chapters: done and total from the bank's questions.
    std::unordered_map<records::QuestionKey, qint64, records::QuestionKeyHash> chapterOf;
    chapterOf.reserve(gradedQuestions(dm).size());
    for (const PlannedQuestion &q : gradedQuestions(dm)) {
        // Each graded question adds to its chapter's total and is mapped to that chapter, so the
        // tallies below can find it.
        ++figures[q.treeId].total;
        chapterOf.emplace(q.key, q.treeId);
    }
    // Each tallied question counts once toward its chapter's done count; keys that are not among
    // the bank's graded questions are ignored.
    for (const auto &[key, tally] : records::answerTallies(dm))
        if (const auto it = chapterOf.find(key); it != chapterOf.end())
            ++figures[it->second].done;
    // The title rows set the coverage order. A chapter without a title row, or with no questions
    // (total 0), is left out of coverage and therefore out of weakest as well.
    for (bool row = st.titles.query(); row; row = st.titles.next()) {
        const auto it = figures.find(st.titles.integer(0));
        if (it == figures.end())
            continue;
        it->second.treeId = it->first;
        it->second.title = st.titles.text(1);
        if (it->second.total > 0)
            s.coverage.push_back(it->second);
    }
    s.minimumAnswers = Settings::weakChapterMinimumAnswers();
    for (const ChapterFigure &f : s.coverage)
        if (f.answered >= s.minimumAnswers)
            s.weakest.push_back(f);
    // A stable sort keeps tree order among chapters with equal accuracy before the list is cut to
    // ten.
    std::stable_sort(s.weakest.begin(), s.weakest.end(), [](const ChapterFigure &a, const ChapterFigure &b) {
        return a.accuracy() < b.accuracy();
    });
    if (s.weakest.size() > 10)
        s.weakest.resize(10);
    return s;
}

} // namespace quelvo::plan
