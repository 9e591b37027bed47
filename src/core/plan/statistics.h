#pragma once
// 学习统计: the reviews planned day by day up to the exam day, the days studied with their answers,
// accuracy over time (practice, review and the exam apart), the weakest chapters by their counted
// answers, and how much of each chapter has been done.
#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::plan {

// Where answers were given, as the statistics group them.
enum class AnswerGroup { Practice = 0, Review = 1, Exam = 2 };
QString groupName(AnswerGroup g); // "练习", "复习", "考试"

struct ChapterFigure {
    qint64 treeId = 0;
    QString title;
    qint64 answered = 0, right = 0; // counted answers in the chapter
    qint64 done = 0, total = 0;     // questions answered at least once, of the chapter's questions
    double accuracy() const { return answered > 0 ? double(right) / double(answered) : 0; }
};

struct Statistics {
    QDate today;
    // Reviews planned per day, today (with what is overdue) to the exam day (30 days without one).
    std::vector<std::pair<QDate, qint64>> forecast;
    // Answers per day over the last 26 weeks (days without any left out).
    std::map<QDate, qint64> answersPerDay;
    // Accuracy per week (the week's Monday) of each group: answered and right.
    std::map<AnswerGroup, std::map<QDate, std::pair<qint64, qint64>>> weeklyAccuracy;
    // The chapters with at least `minimumAnswers` counted answers, weakest first (at most 10).
    std::vector<ChapterFigure> weakest;
    qint64 minimumAnswers = 0;
    // Every chapter with questions, in the question tree's order: done of total.
    std::vector<ChapterFigure> coverage;
    qint64 studyDays() const { return qint64(answersPerDay.size()); }
};

Statistics statistics(db::DataModule &dm, const QDate &today);

} // namespace quelvo::plan
