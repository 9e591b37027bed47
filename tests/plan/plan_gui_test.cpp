// The plan, the forecast and the statistics as a candidate reaches them, in the application
// started as users start it: the home banner's plan card follows the day's answers and the exam
// date, 学习统计 shows the candidate's chapters and opens a practice of a weak one, and the exam
// history shows each paper's forecast beside its score.
#include "core/exam/history.h"
#include "core/maintenance/examdate.h"
#include "core/records/study.h"
#include "gui/exam/examhistorywindow.h"
#include "gui/plan/statswindow.h"
#include "gui/practice/practicewindow.h"
#include "support/apprun.h"

#include <QTableView>
#include <QTableWidget>

using namespace quelvo;
using namespace testsupport;

namespace {

class PlanCard : public AppTest {
protected:
    QLabel *label(const char *name) { return find<QLabel>(Frm_Main, name); }
    void goHome() { click(find<QWidget>(Frm_Main, "Img_HomePage")); }
    bool forecastShown() {
        return waitFor([&] {
            const QString t = label("lblPrediction")->text();
            return !t.isEmpty() && !t.contains("计算中");
        });
    }
    // `count` answers in chapter 101 today, `right` of them right, one question each.
    void answer(int count, int right) {
        QStringList ids;
        for (const db::Result::Row r :
             run->dm().connection.read("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE"))
            ids << r.asString("LEVEL_ID");
        for (int i = 0; i < count; ++i)
            records::StudySession(records::AnswerSource::Practice)
                .record(run->dm(),
                        records::GradedAnswer{{1, ids[i % ids.size()].toLongLong()}, 101, 1, "A", i < right},
                        QDateTime::currentDateTime().addSecs(i - count));
    }
};

TEST_F(PlanCard, TheBannerShowsTodaysPlanAndTheForecastAndFollowsTheAnswers) {
    startApp(RunOptions{});
    EXPECT_EQ(label("lblPlan")->text(), "设置考试日期后，这里给出每天的计划");
    ASSERT_TRUE(forecastShown());
    EXPECT_TRUE(label("lblPrediction")->text().startsWith("今天预计得分 60 分"))
        << label("lblPrediction")->text();

    // The exam date set through its window, then two answers: the plan and the forecast follow.
    saveExamDate(run->dm(), QDate::currentDate().addDays(30));
    answer(2, 2);
    goHome();
    EXPECT_TRUE(label("lblPlan")->text().startsWith("今日新题 2/")) << label("lblPlan")->text();
    ASSERT_TRUE(forecastShown());
    EXPECT_TRUE(label("lblPrediction")->text().startsWith("考试日预计得分 "))
        << label("lblPrediction")->text();
    EXPECT_FALSE(label("lblPrediction")->text().startsWith("考试日预计得分 60 分"));
    EXPECT_EQ(label("lblPredictionNote")->text(), "副高级职称，十次约有九次落在括号内");
}

TEST_F(PlanCard, TheStatisticsOpenAWeakChaptersPractice) {
    startApp(RunOptions{});
    answer(12, 3); // chapter 101: 3 of 12 right
    click(find<QPushButton>(Frm_Main, "btnStatistics"));
    StatsWindow *stats = nullptr;
    ASSERT_TRUE(waitFor([&] { return (stats = shownWindow<StatsWindow>()) != nullptr; }));
    EXPECT_TRUE(find<QLabel>(stats, "lblSummary")->text().startsWith("最近 26 周学习 1 天，共做题 12 次"));
    QTableWidget *weak = find<QTableWidget>(stats, "weakTable");
    ASSERT_EQ(weak->rowCount(), 1);
    EXPECT_EQ(weak->item(0, 0)->text(), "高血压");
    EXPECT_EQ(weak->item(0, 2)->text(), "25%");
    QTableWidget *coverage = find<QTableWidget>(stats, "coverageTable");
    EXPECT_GT(coverage->rowCount(), 3);
    EXPECT_TRUE(find<QWidget>(stats, "chartForecast") && find<QWidget>(stats, "chartAccuracy") &&
                find<QWidget>(stats, "calendar"));
    // 练习 on the weak chapter: the statistics close and a practice of that chapter opens.
    click(find<QPushButton>(stats, "btnPracticeWeak0"));
    PracticeWindow *practice = nullptr;
    ASSERT_TRUE(waitFor([&] { return (practice = shownWindow<PracticeWindow>()) != nullptr; }));
    EXPECT_TRUE(practice->windowTitle().contains("高血压")) << practice->windowTitle().toStdString();
    EXPECT_TRUE(waitFor([&] { return shownWindow<StatsWindow>() == nullptr; }));
    practice->close();
}

TEST_F(PlanCard, TheExamHistoryShowsEachPapersForecastBesideItsScore) {
    startApp(RunOptions{});
    exam::ScoreRow row;
    row.subjectTypeId = 1;
    row.title = "单选题";
    row.problemTotal = 20;
    row.rightTotal = 14;
    row.scoreTotal = row.nominal = 20;
    row.score = 14;
    row.accuracy = 70;
    records::ScoreForecast f;
    f.expected = 12.4;
    f.low = 9.6;
    f.high = 15.2;
    f.possible = 20;
    exam::recordAttempt(run->dm(), exam::TitleLevel::AssociateSenior, {row}, QDateTime::currentDateTime(),
                        600, f);
    click(find<QPushButton>(Frm_Main, "btnExamHistory"));
    ExamHistoryWindow *history = nullptr;
    ASSERT_TRUE(waitFor([&] { return (history = shownWindow<ExamHistoryWindow>()) != nullptr; }));
    QAbstractItemModel *model = find<QTableView>(history, "gridAttempts")->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), "预计得分");
    EXPECT_EQ(model->index(0, 2).data().toString(), "14");
    EXPECT_EQ(model->index(0, 6).data().toString(), "12（10–15）");
    history->close();
}

} // namespace
