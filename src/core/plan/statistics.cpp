#include "core/plan/statistics.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "core/plan/studyplan.h"
#include "core/records/study.h"

#include <algorithm>
#include <unordered_map>

namespace quelvo::plan {

namespace {

constexpr int kCalendarDays = 26 * 7;

class StatisticsStore : public db::Store {
public:
    explicit StatisticsStore(db::DataModule &dm)
        : db::Store(dm.connection),
          due(dm.connection,
              QStringLiteral("select DUE, count(*) from study_review where MASTERED=0 and DUE<=? "
                             "group by DUE")),
          days(dm.connection,
               QStringLiteral("select substr(ANSWERED_AT,1,10), SOURCE, count(*), sum(IS_RIGHT) from "
                              "study_answer where ANSWERED_AT>=? group by 1, 2")),
          chapters(dm.connection,
                   QStringLiteral("select TREE_ID, count(*), sum(IS_RIGHT) from study_answer where "
                                  "TREE_ID<>0 group by TREE_ID")),
          titles(dm.connection,
                 QStringLiteral("select TREE_ID, TREE_TITLE from ICOM_QUESTION_TREE_TABLE where "
                                "LEVEL_TYPE is not null and LEVEL_TYPE<>0 order by ORDERNUMBER, rowid")) {}
    db::Statement due, days, chapters, titles;
};

AnswerGroup groupOf(qint64 source) {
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
        break;
    }
    return QStringLiteral("练习");
}

Statistics statistics(db::DataModule &dm, const QDate &today) {
    StatisticsStore &st = dm.store<StatisticsStore>();
    Statistics s;
    s.today = today;
    const std::optional<QDate> exam = examDay(dm);
    const QDate last = exam && *exam > today ? *exam : today.addDays(30);
    std::map<QDate, qint64> due;
    for (bool row = st.due.query({last.toString(Qt::ISODate)}); row; row = st.due.next())
        due[std::max(today, QDate::fromString(st.due.text(0), Qt::ISODate))] += st.due.integer(1);
    for (QDate d = today; d <= last; d = d.addDays(1))
        s.forecast.push_back({d, due.count(d) ? due[d] : 0});

    const QDate from = today.addDays(1 - kCalendarDays);
    for (bool row = st.days.query({from.toString(Qt::ISODate)}); row; row = st.days.next()) {
        const QDate day = QDate::fromString(st.days.text(0), Qt::ISODate);
        if (!day.isValid())
            continue;
        s.answersPerDay[day] += st.days.integer(2);
        auto &week = s.weeklyAccuracy[groupOf(st.days.integer(1))][day.addDays(1 - day.dayOfWeek())];
        week.first += st.days.integer(2);
        week.second += st.days.integer(3);
    }

    // Chapters: counted answers from the log, done and total from the bank's questions.
    std::unordered_map<qint64, ChapterFigure> figures;
    for (bool row = st.chapters.query(); row; row = st.chapters.next()) {
        ChapterFigure &f = figures[st.chapters.integer(0)];
        f.answered = st.chapters.integer(1);
        f.right = st.chapters.integer(2);
    }
    std::map<records::QuestionKey, qint64> chapterOf;
    for (const PlannedQuestion &q : gradedQuestions(dm)) {
        ++figures[q.treeId].total;
        chapterOf.emplace(q.key, q.treeId);
    }
    for (const auto &[key, tally] : records::answerTallies(dm))
        if (const auto it = chapterOf.find(key); it != chapterOf.end())
            ++figures[it->second].done;
    for (bool row = st.titles.query(); row; row = st.titles.next()) {
        const auto it = figures.find(st.titles.integer(0));
        if (it == figures.end())
            continue;
        it->second.treeId = it->first;
        it->second.title = st.titles.text(1);
        if (it->second.total > 0)
            s.coverage.push_back(it->second);
    }
    s.minimumAnswers = Settings::value(QStringLiteral("Plan/WeakChapterMinimumAnswers"), 10).toInt();
    for (const ChapterFigure &f : s.coverage)
        if (f.answered >= s.minimumAnswers)
            s.weakest.push_back(f);
    std::stable_sort(s.weakest.begin(), s.weakest.end(), [](const ChapterFigure &a, const ChapterFigure &b) {
        return a.accuracy() < b.accuracy();
    });
    if (s.weakest.size() > 10)
        s.weakest.resize(10);
    return s;
}

} // namespace quelvo::plan
