// The plan, the statistics and the score forecast on a synthetic bank of 100,000 questions with a
// year of records (200,000 answers, 20,000 queued questions) and an exam day 40 days ahead: 学习统计
// from the click to the window shown, the forecast alone, the home card (the click on 首页, which
// works out every figure it shows); then the forecast judged against synthetic candidates of
// known memory (tests/support/candidatesim.h): its error and how often the range holds the score.
//
// With --demo <installation folder>, fills that installation's bank with eight weeks of a
// candidate's study and three mock exams instead (for looking at the windows), and exits.
#include "benchutil.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/exam/history.h"
#include "core/maintenance/examdate.h"
#include "core/plan/scoreforecast.h"
#include "core/plan/statistics.h"
#include "core/plan/studyplan.h"
#include "core/records/study.h"
#include "enginebench.h"
#include "gui/plan/statswindow.h"
#include "gui/shell/mainwindow.h"
#include "model.h"
#include "support/candidatesim.h"
#include "yearofrecords.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <cfenv>
#include <cstdio>

using namespace quelvo;

namespace {

// A year of records (answers in practice, review and exams), reviews due over the next 40 days, and
// an exam day after them.
void fillYear(const QString &bank) {
    db::DataModule dm;
    db::openBank(dm.connection, bank);
    dm.prepareUserTables();
    const QDate today = QDate::currentDate();
    bench::fillYearOfRecords(
        dm, [&](int i) { return today.addDays(i % 40); },
        [](QRandomGenerator &rng) { return 1 + rng.bounded(3); });
    saveExamDate(dm, today.addDays(40));
}

// Eight weeks of a candidate's study by the plan, reviews as they fall due, and three mock exams.
int fillDemo(const QString &folder) {
    db::DataModule dm;
    db::openBank(dm.connection, folder + QStringLiteral("/data/Vx_Data.db3"));
    dm.prepareUserTables();
    const QDate today = QDate::currentDate(), start = today.addDays(-56);
    saveExamDate(dm, today.addDays(40));
    QRandomGenerator rng(5);
    std::vector<plan::PlannedQuestion> order = plan::gradedQuestions(dm);
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.treeId < b.treeId; });
    size_t next = 0;
    const std::optional<QDate> exam = examDay(dm);
    for (QDate day = start; day < today; day = day.addDays(1)) {
        if (rng.bounded(7) == 0)
            continue; // a day off now and then
        QDateTime at(day, QTime(19, 0));
        for (const records::QuestionKey &q : records::dueQuestions(dm, day, 60)) {
            at = at.addSecs(40);
            records::StudySession(records::AnswerSource::Review)
                .record(dm, {q, 0, 1, QStringLiteral("A"), rng.generateDouble() < 0.78}, at);
        }
        const qint64 target = plan::newQuestionsPerDay(qint64(order.size() - next), day.daysTo(*exam), 7);
        records::StudySession visit(records::AnswerSource::Practice);
        for (qint64 i = 0; i < target / 2 + qint64(rng.bounded(3)) && next < order.size(); ++i, ++next) {
            at = at.addSecs(50);
            const double skill = 0.55 + 0.25 * double(start.daysTo(day)) / 56.0;
            visit.record(
                dm,
                {order[next].key, order[next].treeId, 1, QStringLiteral("A"), rng.generateDouble() < skill},
                at);
        }
        if (start.daysTo(day) % 18 == 17) {
            const records::ScoreForecast f = plan::predictedScore(dm, exam::TitleLevel::AssociateSenior, day);
            const double actual = std::clamp(f.expected + 6 * (rng.generateDouble() - 0.5), 0.0, 100.0);
            std::vector<exam::ScoreRow> rows;
            for (const auto &[kind, title, points] :
                 {std::tuple{1, "单选题", 20.0}, std::tuple{2, "多选题", 20.0},
                  std::tuple{3, "共用题干单选题", 24.0}, std::tuple{7, "案例分析题", 36.0}}) {
                exam::ScoreRow r;
                r.subjectTypeId = kind;
                r.title = QString::fromUtf8(title);
                r.scoreTotal = r.nominal = points;
                r.score = std::round(points * actual) / 100.0;
                r.problemTotal = 10;
                r.rightTotal = qint64(std::round(10 * actual / 100));
                r.accuracy = qint64(std::round(actual));
                rows.push_back(r);
            }
            exam::recordAttempt(dm, exam::TitleLevel::AssociateSenior, rows, QDateTime(day, QTime(21, 0)),
                                5400, f);
        }
    }
    std::printf("filled %s: %zu of %zu questions done\n", qPrintable(folder), next, order.size());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--demo") {
        QCoreApplication app(argc, argv);
        return fillDemo(QString::fromLocal8Bit(argv[2]));
    }
    bench::prepareEngine();
    QApplication app(argc, argv);
    QTemporaryDir home;
    std::unique_ptr<Application> run = bench::startInstallation(home, [](const QString &bank) {
        qbank::writeBank(qbank::synthesize(100000, 2000), bank, Settings::databaseKey());
        fillYear(bank);
        return true;
    });
    if (!run) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    db::DataModule &dm = run->dataModule();
    MainWindow &main = run->mainWindow();
    const QDate today = QDate::currentDate(), exam = today.addDays(40);
    std::printf(
        "The plan, the statistics and the forecast (100,000 questions, 200,000 answers, 20,000 queued)\n");
    // Each figure worked out afresh: an answer recorded (not timed) before each run, as after a
    // practice window; then the same figure asked for again with nothing changed.
    std::vector<records::QuestionKey> keys;
    for (const plan::PlannedQuestion &q : plan::gradedQuestions(dm))
        if (keys.size() < 100)
            keys.push_back(q.key);
    size_t next = 0;
    const auto afterAnAnswer = [&](const std::function<void()> &f) {
        std::vector<double> ms;
        for (int i = 0; i < 11; ++i) {
            records::StudySession(records::AnswerSource::Practice)
                .record(dm, {keys[next++ % keys.size()], 0, 1, QStringLiteral("A"), i % 2 == 0});
            ms.push_back(bench::timeOnce(f));
        }
        return bench::summarise(ms);
    };
    records::ScoreForecast f;
    bench::print("预计得分 after an answer (goal ≤ 100 ms)", afterAnAnswer([&] {
                     f = plan::predictedScore(dm, exam::TitleLevel::AssociateSenior, exam);
                 }));
    std::printf("  expected %.1f of %.0f (%.1f–%.1f)\n", f.expected, f.possible, f.low, f.high);
    plan::DayPlan p;
    bench::print("备考计划 after an answer", afterAnAnswer([&] { p = plan::dayPlan(dm, today); }));
    std::printf("  %s\n", qPrintable(p.text()));
    QLabel *prediction = testsupport::find<QLabel>(&main, "lblPrediction");
    const auto forecastShown = [&] { return !prediction->text().contains(QStringLiteral("计算中")); };
    bench::print("home card after an answer: 首页 clicked to the card shown (goal ≤ 50 ms)",
                 afterAnAnswer([&] { bench::clickPicture(&main, "Img_HomePage"); }));
    bench::waitUntil(forecastShown);
    bench::print("  … and to its forecast shown (worked out on a worker thread)", afterAnAnswer([&] {
                     bench::clickPicture(&main, "Img_HomePage");
                     bench::waitUntil(forecastShown);
                 }));
    bench::print("home card, nothing changed since",
                 bench::measure(11, [&] { bench::clickPicture(&main, "Img_HomePage"); }));
    bench::print("学习统计: the statistics worked out",
                 bench::measure(5, [&] { plan::statistics(dm, today); }));
    bench::print("学习统计: clicked to the window shown (goal ≤ 300 ms)", bench::measure(5, [&] {
                     StatsWindow *w = testsupport::openedBy<StatsWindow>(
                         [&] { testsupport::find<QPushButton>(&main, "btnStatistics")->click(); });
                     bench::waitUntil([&] { return w && w->isVisible(); });
                     QApplication::processEvents();
                     delete w;
                 }));

    std::printf(
        "\nThe forecast against synthetic candidates of known memory (60 days by the plan, a paper of 100 "
        "points: 60 single choice, 20 multiple choice)\n");
    std::printf("%-34s %10s %8s %12s %16s\n", "candidates", "abs. error", "bias", "range width",
                "range holds score");
    for (const auto &[what, days, seed] :
         {std::tuple{"200, 60 days of study", 60, 1u}, std::tuple{"200, 30 days", 30, 2u},
          std::tuple{"200, 90 days", 90, 3u}}) {
        testsupport::SimulationSetup setup;
        setup.days = days;
        setup.seed = seed;
        const testsupport::SimulationResult r = testsupport::simulateCandidates(setup);
        std::printf("%-34s %10.2f %+8.2f %12.1f %15.0f%%\n", what, r.meanAbsoluteError(), r.meanError(),
                    r.meanWidth(), 100 * r.coverage());
    }
    return 0;
}
