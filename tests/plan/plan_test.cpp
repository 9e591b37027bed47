// The plan to the exam day, the chance of each question, the score forecast and the statistics:
// tables of cases worked out by hand, and the plain functions over a small real bank.
#include "core/database/datamodule.h"
#include "core/exam/history.h"
#include "core/exam/scoring.h"
#include "core/maintenance/examdate.h"
#include "core/plan/scoreforecast.h"
#include "core/plan/statistics.h"
#include "core/plan/studyplan.h"
#include "core/records/prediction.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::records;

namespace {

// FSRS-6's forgetting curve, written out from its published form: R(t, S) = (1 + f·t/S)^-w20
// with f = 0.9^(-1/w20) - 1, so that R(S, S) = 0.9.
double curve(double t, double s) {
    const double w20 = 0.1542, f = std::pow(0.9, -1 / w20) - 1;
    return std::pow(1 + f * t / s, -w20);
}

TEST(Plan, NewQuestionsADayCoverTheRestBeforeTheReviewMargin) {
    const struct {
        qint64 untouched, daysLeft, margin, perDay;
    } cases[] = {
        {600, 37, 7, 20}, // 30 study days
        {601, 37, 7, 21}, // rounded up: nothing left for the margin
        {600, 8, 7, 600}, // the last study day
        {600, 7, 7, 86},  // inside the margin: spread over the days left
        {600, 1, 7, 600}, // the day before the exam
        {0, 30, 7, 0},    // all done
        {600, 0, 7, 0},   // the exam day: nothing new
        {100, 30, 0, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plan::newQuestionsPerDay(c.untouched, c.daysLeft, c.margin), c.perDay)
            << c.untouched << " in " << c.daysLeft << " days";
}

TEST(Forecast, EachQuestionsChanceFollowsWhatTheRecordsSay) {
    FirstTimeAccuracy none, sixtySixOfHundred{90, 60};
    EXPECT_DOUBLE_EQ(none.chance(), 0.6);               // nothing known: neutral
    EXPECT_DOUBLE_EQ(sixtySixOfHundred.chance(), 0.66); // (60 + 6) / (90 + 10)
    const QDate day(2027, 4, 1);
    QuestionEvidence unseen, queued, rightToday, rightMonthAgo, rightThrice;
    queued.queued = ReviewState{};
    queued.queued->memory = {10, 5};
    queued.queued->lastReview = day.addDays(-10);
    rightToday.answered = rightToday.right = 1;
    rightToday.firstDay = rightToday.lastDay = day;
    rightMonthAgo = rightToday;
    rightMonthAgo.firstDay = rightMonthAgo.lastDay = day.addDays(-30);
    const double known = (1 + 4 * 0.66) / 5; // one right answer against four of the prior's weight
    const struct {
        const char *what;
        QuestionEvidence e;
        double guess, chance;
    } cases[] = {
        {"never answered", unseen, 0.2, 0.66},
        // Recalled nine times in ten ten days after a review at stability 10; otherwise as often
        // as a question never seen.
        {"queued", queued, 0.2, 0.9 + 0.1 * 0.66},
        {"queued, multiple choice", queued, 0.05, 0.9 + 0.1 * 0.66},
        {"right today", rightToday, 0.2, 1.0},
        {"right a month ago", rightMonthAgo, 0.2, 1 - (1 - known) * (1 - curve(30, 2.3065))},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(chanceOnDay(c.e, sixtySixOfHundred, day, c.guess), c.chance, 1e-9) << c.what;
}

TEST(Forecast, TheRangeComesFromEachAnswerAndFromTheUnseenQuestionsTogether) {
    const FirstTimeAccuracy prior{90, 60}; // 0.66, variance 0.66·0.34/100
    const std::vector<PartChance> parts{{20, 1, 0.8, 0}, {10, 2, 0.5, 0.5}};
    const ScoreForecast f = forecastScore(parts, prior);
    EXPECT_DOUBLE_EQ(f.possible, 40);
    EXPECT_DOUBLE_EQ(f.expected, 16 + 10);
    // Each answer; the unseen half of the multiple-choice points, moved together by the prior's
    // uncertainty; and the model's own, 2% of the paper.
    const double variance = 20 * 0.8 * 0.2 + 10 * 4 * 0.25 + 10 * 10 * (0.66 * 0.34 / 100) + 0.8 * 0.8;
    EXPECT_NEAR(f.high - f.expected, 1.645 * std::sqrt(variance), 1e-9);
    EXPECT_NEAR(f.expected - f.low, 1.645 * std::sqrt(variance), 1e-9);
    // Never outside the paper.
    const ScoreForecast sure = forecastScore({{10, 1, 1.0, 0}}, prior);
    EXPECT_NEAR(sure.low, 10 - 1.645 * 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(sure.high, 10);
}

class PlanOnABank : public ::testing::Test {
protected:
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    void answer(AnswerSource source, qint64 type, qint64 id, qint64 tree, bool right, const QDateTime &at) {
        StudySession(source).record(dm(), GradedAnswer{{type, id}, tree, 1, "A", right}, at);
    }
    qint64 firstId(const char *table) {
        return data->count(QString("select min(LEVEL_ID) from %1").arg(table));
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

TEST_F(PlanOnABank, TodaysTargetIsSetByTheMorningsCountAndFollowsWhatWasDone) {
    const QDate today(2027, 3, 1);
    const qint64 total = qint64(plan::gradedQuestions(dm()).size());
    ASSERT_GT(total, 4);
    plan::DayPlan p = plan::dayPlan(dm(), today);
    EXPECT_FALSE(p.hasExamDay);
    EXPECT_EQ(p.text(), "设置考试日期后，这里给出每天的计划");

    saveExamDate(dm(), today.addDays(10)); // 10 days left, 7 kept for review: 3 study days
    const qint64 single = firstId("ICOM_RADIO_LEVEL_TABLE"), multiple = firstId("ICOM_CHECK_LEVEL_TABLE");
    answer(AnswerSource::Practice, 1, single, 101, true, QDateTime(today, QTime(9, 0)));
    answer(AnswerSource::Practice, 2, multiple, 102, false, QDateTime(today, QTime(9, 1)));
    answer(AnswerSource::Practice, 1, single, 101, true, QDateTime(today, QTime(9, 2)));
    p = plan::dayPlan(dm(), today);
    EXPECT_TRUE(p.hasExamDay);
    EXPECT_EQ(p.daysLeft, 10);
    EXPECT_EQ(p.total, total);
    EXPECT_EQ(p.untouched, total - 2);
    EXPECT_EQ(p.newToday, 2);
    EXPECT_EQ(p.newTarget, (total + 2) / 3);
    EXPECT_EQ(p.reviewsToday, 0);
    EXPECT_EQ(p.text(), QString("今日新题 2/%1 · 复习 0 题").arg((total + 2) / 3));
    // The next morning: two fewer to cover over two study days, and the missed one to review.
    p = plan::dayPlan(dm(), today.addDays(1));
    EXPECT_EQ(p.newToday, 0);
    EXPECT_EQ(p.newTarget, (total - 2 + 1) / 2);
    EXPECT_EQ(p.reviewsToday, 1);
    // An exam's part code is not a question of the bank: it does not count as done.
    answer(AnswerSource::Exam, 99, 424242, 101, true, QDateTime(today, QTime(10, 0)));
    EXPECT_EQ(plan::dayPlan(dm(), today).untouched, total - 2);
}

TEST_F(PlanOnABank, TheForecastWeighsEachPartOfThePaperByItsPoints) {
    const QDate day(2027, 4, 1);
    // The associate-senior paper: 20 single choice (1 point), 10 multiple choice (2 points), 8
    // shared-stem groups (24 points over their sub-questions) and 8 cases (36 points), each group
    // with as many sub-questions as the bank's groups have on average.
    const auto questionsOf = [&](int groupType) {
        const QString groups =
            QString("select count(*) from ICOM_ALL_LEVEL_TABLE g where UPPER_LEVEL_ID=-1 and "
                    "LEVEL_TYPE=%1 and exists (select 1 from ICOM_ALL_LEVEL_TABLE s where "
                    "s.UPPER_LEVEL_ID=g.LEVEL_ID)")
                .arg(groupType);
        const QString subs =
            QString("select count(*) from ICOM_ALL_LEVEL_TABLE s join ICOM_ALL_LEVEL_TABLE g on "
                    "g.LEVEL_ID=s.UPPER_LEVEL_ID where g.UPPER_LEVEL_ID=-1 and g.LEVEL_TYPE=%1")
                .arg(groupType);
        return 8.0 * double(data->count(subs)) / double(data->count(groups));
    };
    const double shared = questionsOf(0), cases = questionsOf(1);
    records::ScoreForecast f = plan::predictedScore(dm(), exam::TitleLevel::AssociateSenior, day);
    EXPECT_DOUBLE_EQ(f.possible, 100);
    EXPECT_NEAR(f.expected, 0.6 * 100, 1e-9); // nothing known: the neutral first-time accuracy
    const double variance =
        (20 * 1 + 10 * 4 + 24 * 24 / shared + 36 * 36 / cases) * 0.24 + 100 * 100 * (0.24 / 10) + 2 * 2;
    EXPECT_NEAR(f.high - f.low, 2 * 1.645 * std::sqrt(variance), 1e-9);
    // Every multiple-choice question answered right the day before: that part's chance is
    // nearly sure, the single-choice part's follows the first-time accuracy (now 1 of 1).
    for (const db::Result::Row r :
         dm().connection.read("select LEVEL_ID, TREE_ID from ICOM_CHECK_LEVEL_TABLE"))
        answer(AnswerSource::Practice, 2, r.asInteger("LEVEL_ID"), r.asInteger("TREE_ID"), true,
               QDateTime(day.addDays(-1), QTime(9, 0)));
    const records::RecordsSnapshot s = records::recordsSnapshot(dm());
    const double prior = s.prior.chance();
    EXPECT_GT(prior, 0.6);
    f = plan::predictedScore(dm(), s, exam::TitleLevel::AssociateSenior, day);
    const double multiple = 1 - (1 - (1 + 4 * prior) / 5) * (1 - curve(1, 2.3065));
    EXPECT_NEAR(f.expected, 20 * prior + 20 * multiple + 60 * prior, 1e-9);
}

TEST_F(PlanOnABank, AHandInKeepsTheForecastForItsPaperFromTheRecordsBeforeIt) {
    const qint64 single = firstId("ICOM_RADIO_LEVEL_TABLE");
    data->exec(
        QString("insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, LEVEL_TYPE, lsid, IF_TRUE) values "
                "(%1, 101, 1, 1, 1), (%1 + 1, 101, 1, 2, 2)")
            .arg(single));
    exam::scorePaper(dm(), exam::partList(dm(), exam::TitleLevel::AssociateSenior),
                     exam::TitleLevel::AssociateSenior);
    const std::vector<exam::Attempt> all = exam::attempts(dm());
    ASSERT_EQ(all.size(), 1u);
    // Two questions of one point never answered before: 0.6 each.
    ASSERT_TRUE(all[0].predicted);
    EXPECT_DOUBLE_EQ(*all[0].predicted, 1.2);
    EXPECT_LT(all[0].predictedLow, 1.2);
    EXPECT_GT(all[0].predictedHigh, 1.2);
    EXPECT_EQ(exam::historyChart(all, 10).predicted, (std::vector<exam::HistoryChart::Point>{{1, 1.2}}));
}

TEST_F(PlanOnABank, TheStatisticsCountDaysAccuracyWeakChaptersAndCoverage) {
    const QDate today(2027, 3, 10); // a Wednesday
    saveExamDate(dm(), today.addDays(5));
    const qint64 single = firstId("ICOM_RADIO_LEVEL_TABLE"), multiple = firstId("ICOM_CHECK_LEVEL_TABLE");
    // Chapter 101: 12 answers, 3 right; chapter 102: 10 answers, 9 right; on three days, three groups.
    for (int i = 0; i < 12; ++i)
        answer(i % 2 ? AnswerSource::Review : AnswerSource::Practice, 1, single, 101, i < 3,
               QDateTime(today.addDays(-(i % 3)), QTime(8, i)));
    for (int i = 0; i < 10; ++i)
        answer(i == 0 ? AnswerSource::Exam : AnswerSource::Practice, 2, multiple, 102, i > 0,
               QDateTime(today.addDays(-7), QTime(8, i)));
    const plan::Statistics s = plan::statistics(dm(), today);
    EXPECT_EQ(s.answersPerDay.size(), 4u);
    EXPECT_EQ(s.answersPerDay.at(today), 4);
    EXPECT_EQ(s.answersPerDay.at(today.addDays(-7)), 10);
    // Weeks start on Monday: this week's practice answers (8 of the 12 fell this week).
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const auto &practice = s.weeklyAccuracy.at(plan::AnswerGroup::Practice);
    EXPECT_EQ(practice.at(monday).first, 6);
    EXPECT_EQ(s.weeklyAccuracy.at(plan::AnswerGroup::Exam).at(monday.addDays(-7)), std::make_pair(1LL, 0LL));
    ASSERT_EQ(s.weakest.size(), 2u); // both have at least 10 answers
    EXPECT_EQ(s.weakest[0].treeId, 101);
    EXPECT_EQ(s.weakest[0].title, "高血压");
    EXPECT_EQ(s.weakest[0].answered, 12);
    EXPECT_EQ(s.weakest[0].right, 3);
    // Coverage: one question done in each chapter, of its questions.
    for (const plan::ChapterFigure &f : s.coverage) {
        if (f.treeId == 101 || f.treeId == 102) {
            EXPECT_EQ(f.done, 1) << f.treeId;
        }
    }
    EXPECT_EQ(s.forecast.size(), 6u); // today to the exam day
    EXPECT_EQ(s.forecast.front().first, today);
}

} // namespace
