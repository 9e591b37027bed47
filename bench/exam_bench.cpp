// Exam-window figures on a synthetic bank of 100,000 questions: a page move (click to page
// complete), a recorded answer (option click to the counter updated), and the hand-in (click to
// the score window, and the whole hand-in with the review); with the core steps beside them.
#include "benchutil.h"
#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/exam/answersheet.h"
#include "core/exam/exampage.h"
#include "core/exam/history.h"
#include "core/exam/partrules.h"
#include "core/exam/scoring.h"
#include "enginebench.h"
#include "gui/browser/pagebrowser.h"
#include "gui/exam/examentry.h"
#include "gui/exam/examhistorywindow.h"
#include "gui/exam/examwindow.h"
#include "gui/exam/scoredialog.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;
using bench::waitUntil;

namespace {

// The run the bench measures.
Application *gApp = nullptr;

struct Figures {
    double median, min, max;
    size_t runs;
};

Figures summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back(), ms.size()};
}

Figures measure(int runs, const std::function<void()> &f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return summary(ms);
}

void print(const char *what, const Figures &f) {
    std::printf("%-58s median %8.2f ms  (min %.2f, max %.2f, %zu runs)\n", what, f.median, f.min, f.max,
                f.runs);
}

void execute(const QString &sql) {
    gApp->dataModule().connection.execute(sql);
}

// Removes what a hand-in wrote into the error book, so that every hand-in writes it anew.
void clearErrorBook() {
    execute(QStringLiteral("delete from tbl_collect where FUNCTION_TYPE=3"));
    execute(QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=3"));
}

// Half the questions right, a quarter wrong, the rest open.
void answerPaper() {
    execute(
        QStringLiteral("update ICOM_Person_Machine set IF_TRUE = case when lsid % 4 = 0 then 2 when lsid % "
                       "2 = 0 then 0 else 1 end, USER_ANSWER='A' where LEVEL_TYPE not in (3,7)"));
}

ExamWindow *openExam() {
    // An associate-senior paper (the card's default), scored in the run's score window.
    auto *window = new ExamWindow(gApp->dataModule(), exam::titleLevelOfItem(1), gApp->exam().score());
    ExamWindow *exam = window;
    exam->showFullScreen();
    waitUntil([exam] {
        const pages::PageBrowser *page = bench::questionPage(exam);
        return page->ReadyState() == 4 && page->LocationURL().startsWith(QStringLiteral("quelvo:"));
    });
    return exam;
}

bool pageComplete(ExamWindow *exam, int serial) {
    return exam->questionOnScreen() == serial && bench::questionPage(exam)->ReadyState() == 4;
}

} // namespace

int main(int argc, char **argv) {
    bench::prepareEngine();
    QApplication app(argc, argv);

    QTemporaryDir home;
    const std::unique_ptr<Application> run = bench::startInstallation(home, [](const QString &bank) {
        qbank::writeBank(qbank::synthesize(100000, 2000, 1000), bank, Settings::databaseKey());
        return true;
    });
    if (!run)
        return 1;
    gApp = run.get();
    db::DataModule &dm = gApp->dataModule();
    ScoreDialog *score = &gApp->exam().score();

    // The window: question 1 of a fresh associate-senior paper.
    ExamWindow *exam = openExam();
    const int total = int(bench::find<QLabel>(exam, "Lbl_Total")->text().mid(1).toInt());
    std::printf("associate-senior paper: %d questions, %zu parts\n", total, exam->parts().size());

    // Core steps.
    int serial = 0;
    qsizetype bytes = 0;
    print("build a page body (core)", measure(total, [&] {
              bytes = std::max(bytes, exam::examPageBody(dm, serial++ % total + 1, false).size());
          }));
    std::printf("  largest body: %lld characters\n", qlonglong(bytes));
    print("part counts and the part-leaving rule (core)",
          measure(50, [&] { exam::answerStatus(1, 2, exam::readPartCounts(dm), exam::NoticesShown()); }));
    print("record an answer (core)",
          measure(50, [&] { exam::recordAnswer(dm, 1, QStringLiteral("right"), QStringLiteral("A")); }));
    execute(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=0, USER_ANSWER=NULL"));

    // Page moves inside the single-choice part: "下一题" 1 → 20, then card jumps back and forth.
    std::vector<double> moves, answers;
    auto timedMove = [&](const std::function<void()> &click, int to) {
        QElapsedTimer t;
        t.start();
        click();
        waitUntil([&] { return pageComplete(exam, to); });
        moves.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    // An option click on the question on screen until its answer is recorded and counted.
    auto timedAnswer = [&] {
        const QLabel *answered = bench::find<QLabel>(exam, "Lbl_Curr_Total");
        const QString before = answered->text();
        pages::PageBrowser *page = bench::questionPage(exam);
        const std::optional<QPoint> option = bench::pagePoint(page, QStringLiteral("input"));
        QElapsedTimer t;
        t.start();
        if (option)
            bench::clickPage(page, *option);
        waitUntil([&] { return answered->text() != before; });
        answers.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    timedAnswer();
    for (int n = 2; n <= 20; ++n) {
        timedMove([&] { bench::clickPicture(exam, "btn_Next"); }, n);
        timedAnswer();
    }
    for (int k = 0; k < 30; ++k) {
        const int to = k % 2 == 0 ? 1 + k % 19 : 20 - k % 19;
        if (to == exam->questionOnScreen())
            continue;
        timedMove([&] { bench::find<QPushButton>(exam, QStringLiteral("Dy_panel%1").arg(to))->click(); }, to);
    }
    print("page move, click to page complete", summary(moves));
    print("recorded answer, option click to counter updated", summary(answers));

    // Hand-in with half the paper right and a quarter wrong (error book written anew each time);
    // the confirmation is answered 是 at once.
    setDialogHook([](int kind, const QString &) { return kind == 4 ? 6 : 1; });
    std::vector<double> toScoreWindow, whole;
    for (int run = 0; run < 5; ++run) {
        if (run > 0) {
            delete exam;
            exam = openExam();
        }
        answerPaper();
        clearErrorBook();
        QElapsedTimer t;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!seen && score->isVisible()) {
                seen = true;
                toScoreWindow.push_back(double(t.nsecsElapsed()) / 1e6);
                score->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
            }
        });
        poll.start(0);
        t.start();
        bench::clickPicture(exam, "btn5");
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    print("hand-in, click to score window shown", summary(toScoreWindow));
    print("hand-in with the review, click to the window closed", summary(whole));
    setDialogHook({});
    std::printf(
        "  error book: %lld questions, %lld tree nodes\n",
        dm.connection.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3")),
        dm.connection.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=3")));
    const std::vector<exam::PartListRow> parts = exam->parts();
    std::vector<double> scoring;
    for (int run = 0; run < 9; ++run) {
        clearErrorBook();
        QElapsedTimer t;
        t.start();
        exam::scorePaper(dm, parts, exam->paper().level);
        scoring.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    print("scoring, error book, study records and history in one transaction (core)", summary(scoring));

    // The history view with 1,000 attempts: made, filled, shown and painted once.
    const std::vector<exam::ScoreRow> lastRows = exam::attempts(dm).back().parts;
    for (int i = int(exam::attempts(dm).size()); i < 1000; ++i)
        exam::recordAttempt(dm, exam->paper().level, lastRows, QDateTime::currentDateTime().addDays(i - 1000),
                            5000 + i);
    std::vector<double> history;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        ExamHistoryWindow *w = ExamHistoryWindow::openOver(dm, &gApp->mainWindow());
        w->repaint();
        history.push_back(double(t.nsecsElapsed()) / 1e6);
        delete w;
    }
    print("history view with 1,000 attempts, open to painted", summary(history));

    delete exam;
    return 0;
}
