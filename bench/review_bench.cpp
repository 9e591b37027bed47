// Review and 错题重练 figures on a synthetic bank of 100,000 questions with a year of records
// (200,000 answers, 20,000 queued questions, 2,000 of them due today): recording an answer, the
// next-reviews message, the day's review and the open mistakes worked out, a review batch and
// 错题重练's first batch each built beside one plain query of the same rows and options (its
// floor), and, in the application, the click on 今日复习 and on 错题重练's 开始练习 to the page
// complete.
#include "benchutil.h"
#include "core/base/preferences.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/practice/mistakes.h"
#include "core/practice/practiceset.h"
#include "core/practice/reviewpage.h"
#include "core/records/search.h"
#include "core/records/study.h"
#include "enginebench.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/practice/mistakepicker.h"
#include "gui/practice/practicewindow.h"
#include "gui/records/collectionpanel.h"
#include "gui/shell/mainwindow.h"
#include "model.h"
#include "yearofrecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace quelvo;

namespace {

// A year of records; 2,000 of the queued questions due today, the others over the next 60 days.
void fill(const QString &bank) {
    db::DataModule dm;
    db::openBank(dm.connection, bank);
    dm.prepareUserTables();
    const QDate today = QDate::currentDate();
    bench::fillYearOfRecords(dm, [&](int i) { return i < 2000 ? today : today.addDays(1 + i % 60); });
}

} // namespace

int main(int argc, char **argv) {
    bench::prepareEngine();
    QApplication app(argc, argv);
    QTemporaryDir home;
    std::unique_ptr<Application> run = bench::startInstallation(home, [](const QString &bank) {
        qbank::writeBank(qbank::synthesize(100000, 2000), bank, Settings::databaseKey());
        fill(bank);
        return true;
    });
    if (!run) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    db::DataModule &dm = run->dataModule();
    const QDate today = QDate::currentDate();
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    // Recording one answer (the practice visit's read-ahead made at its opening).
    std::vector<records::QuestionKey> keys;
    {
        db::Statement s(dm.connection,
                        QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE limit 400"));
        for (bool row = s.query(); row; row = s.next())
            keys.push_back({1, s.integer(0)});
    }
    records::StudySession visit(records::AnswerSource::Practice);
    visit.expectChapter(dm, 0);
    size_t next = 0;
    bench::print("record one answer (goal ≤ 5 ms)", bench::measure(200, [&] {
                     const records::QuestionKey k = keys[next++ % keys.size()];
                     visit.record(dm, {k, 0, 1, QStringLiteral("A"), next % 2 == 0});
                 }));
    bench::print("next-reviews message (goal ≤ 20 ms)",
                 bench::measure(21, [&] { records::upcomingReviews(dm, today); }));
    std::vector<records::QuestionKey> due;
    bench::print("the day's review: 2,000 due, the 200 most forgotten",
                 bench::measure(11, [&] { due = records::dueQuestions(dm, today); }));
    size_t mistakes = 0;
    bench::print("the open mistakes, first asked for (with the bank's opening)", bench::measure(5, [&] {
                     db::DataModule fresh;
                     db::openBank(fresh.connection, dm.connection.database());
                     mistakes = records::openMistakes(fresh).size();
                 }));
    bench::print("the open mistakes by chapter, after another answer (the home card)",
                 bench::measure(11, [&] {
                     const records::QuestionKey k = keys[next++ % keys.size()];
                     visit.record(dm, {k, 0, 1, QStringLiteral("B"), false});
                     mistakes = 0;
                     for (const auto &c : practice::mistakeChapters(dm))
                         mistakes += c.questions.size();
                 }));
    std::printf("  open mistakes: %zu\n", mistakes);
    // A batch built beside its floor: one plain query of the same rows, the batch's questions of
    // each table and their options. The two are timed in turns, so a change in the machine's
    // speed meets both alike.
    const auto builtBesideFloor = [&](const char *what, const std::vector<records::QuestionKey> &batch) {
        std::printf(
            "  %s: %lld single-choice, %lld multiple-choice questions\n", what,
            qint64(std::count_if(batch.begin(), batch.end(), [](const auto &k) { return k.levelType == 1; })),
            qint64(
                std::count_if(batch.begin(), batch.end(), [](const auto &k) { return k.levelType == 2; })));
        const auto floor = [&] {
            std::map<qint64, QStringList> ids;
            for (const auto &k : batch)
                ids[k.levelType] << QString::number(k.levelId);
            for (const auto &[type, list] : ids) {
                dm.connection.read(QStringLiteral("select * from %1 where LEVEL_ID in (%2)")
                                       .arg(db::levelTable(type), list.join(',')));
                dm.connection.read(QStringLiteral("select * from %1 where LEVEL_ID in (%2)")
                                       .arg(db::optionTable(type), list.join(',')));
            }
        };
        std::vector<double> built, floors;
        for (int i = 0; i < 201; ++i) {
            built.push_back(bench::timeOnce([&] { practice::reviewPageBody(dm, batch); }));
            floors.push_back(bench::timeOnce(floor));
        }
        const bench::Figures b = bench::summarise(built), f = bench::summarise(floors);
        bench::print(qPrintable(QStringLiteral("%1 of 100 built").arg(QString::fromUtf8(what))), b);
        bench::print("  floor: one plain query of its rows and options", f);
        std::printf("  built / floor (medians, goal ≤ 2×): %.2f×\n", b.median / f.median);
    };
    builtBesideFloor("review batch", std::vector<records::QuestionKey>(
                                         due.begin(), due.begin() + std::min<size_t>(100, due.size())));
    // 错题重练's first page: the open mistakes in the tree's chapter order.
    std::vector<records::QuestionKey> firstMistakes;
    for (const auto &c : practice::mistakeChapters(dm))
        for (const auto &k : c.questions)
            if (firstMistakes.size() < 100)
                firstMistakes.push_back(k);
    builtBesideFloor("错题重练 batch", firstMistakes);

    // In the application: a click to the page complete.
    const auto untilComplete = [](PracticeWindow *w) {
        bench::waitUntil([w] {
            return bench::questionPage(w)->ReadyState() == 4 &&
                   bench::questionPage(w)->evaluate("document.getElementById('point_1') != null").toBool();
        });
    };
    MainWindow &main = run->mainWindow();
    bench::print("今日复习: click to the first batch's page complete (goal ≤ 0.2 s)", bench::measure(7, [&] {
                     PracticeWindow *w = bench::openedBy<PracticeWindow>(
                         [&] { emit bench::find<QPushButton>(&main, "btnReview")->clicked(); });
                     untilComplete(w);
                     w->close();
                     QApplication::processEvents();
                 }));
    std::vector<double> started;
    for (int i = 0; i < 7; ++i) {
        MistakePicker *picker = bench::openedBy<MistakePicker>(
            [&] { emit bench::find<QPushButton>(&main, "btnMistakes")->clicked(); });
        PracticeWindow *w = nullptr;
        started.push_back(bench::timeOnce([&] {
            w = bench::openedBy<PracticeWindow>(
                [&] { emit bench::find<QPushButton>(picker, "btnStart")->clicked(); });
            untilComplete(w);
        }));
        w->close();
        QApplication::processEvents();
    }
    bench::print("错题重练: 开始练习 to the page complete (goal ≤ 0.2 s)", bench::summarise(started));

    // 组卷练习: a set of 200 drawn from the whole subject and its page built, beside one plain
    // query of the rows it is drawn from (every question row of the five kinds).
    std::printf("\n");
    practice::SetRequest whole;
    whole.count = 200;
    quint32 seed = 1;
    bench::print("practice set of 200 drawn and its page built (goal ≤ 2× floor)", bench::measure(11, [&] {
                     const auto set = practice::drawSet(dm, whole, seed++);
                     std::vector<records::QuestionKey> keys;
                     for (const auto &q : set)
                         keys.push_back(q.key);
                     practice::reviewPageBody(dm, keys);
                 }));
    bench::print(
        "  floor: one plain query of the rows it is drawn from", bench::measure(11, [&] {
            dm.connection.read(QStringLiteral(
                "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_RADIO_LEVEL_TABLE union all select "
                "LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_CHECK_LEVEL_TABLE union all select LEVEL_ID, "
                "TREE_ID, LEVEL_CODE from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID <> -1 union all "
                "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_EXERCISE_LEVEL_TABLE where "
                "UPPER_LEVEL_ID <> -1 or level_type in (1, 2) union all select LEVEL_ID, TREE_ID, "
                "LEVEL_CODE from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID <> -1"));
        }));

    // The search's highlight: a result page shown, then with the phrase marked on it.
    // A phrase of the bank's first question, found in many.
    const QString phrase =
        dm.connection.read(QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE limit 1"))
            .front()
            .asString(QStringLiteral("LEVEL_VALUE"))
            .left(3);
    prefs::setLastSearchPhrase(phrase);
    records::searchQuestions(dm, phrase, {true, true, true, true, true});
    CollectionPanel *panel = main.collectionPanel();
    panel->reloadTree(records::MarkKind::SearchResult, QString());
    QTreeWidget *tree = bench::find<QTreeWidget>(panel, "dxDBTreeView3");
    QTreeWidgetItem *leaf = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !leaf; ++it)
        if ((*it)->childCount() == 0)
            leaf = *it;
    pages::PageBrowser *results = bench::find<pages::PageBrowser>(panel, "wb2");
    std::vector<double> shown, marked;
    for (int i = 0; i < 9 && leaf; ++i) {
        pages::loadQuestionPage(results, QString());
        bench::waitUntil([&] { return results->ReadyState() == 4; });
        QElapsedTimer t;
        t.start();
        tree->setCurrentItem(leaf);
        panel->collectionNodeClicked();
        bench::waitUntil([&] {
            return results->ReadyState() == 4 &&
                   results->evaluate("document.querySelector('.wk') != null").toBool();
        });
        shown.push_back(double(t.nsecsElapsed()) / 1e6);
        bench::waitUntil(
            [&] { return results->evaluate("document.querySelector('mark.quelvo-hit') != null").toBool(); });
        marked.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    if (shown.empty()) {
        std::printf("no search result for %s\n", qPrintable(phrase));
        return 1;
    }
    bench::print("a search result page shown (page complete)", bench::summarise(shown));
    bench::print("  the same with the phrase marked (goal ≤ +10%)", bench::summarise(marked));
    return 0;
}
