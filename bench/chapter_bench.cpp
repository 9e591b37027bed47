// Opening a chapter, in one table: each figure beside its floor, medians and ranges of several
// runs, then the memory of the application and its engine processes step by step.
//
//   chapter_bench <bank.db3>
//
// The bank is a synthetic one (qbank synth --first-chapter 1000 --second-chapter 2000, made by
// scripts/bench.sh in a separate process, so its making does not count in the memory figures):
// chapter 10000 holds 1,000 single-choice questions and a later chapter of the same section 2,000.
#include "benchutil.h"
#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/pages/pageshell.h"
#include "core/practice/builders.h"
#include "core/practice/chaptertable.h"
#include "core/practice/reviewpage.h"
#include "core/records/collection_builders.h"
#include "core/records/study.h"
#include "enginebench.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/treeview.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/shell/mainwindow.h"
#include "support/guihelpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace quelvo;
using bench::Figures;
using bench::measure;
using bench::waitUntil;

namespace {

// The run the bench measures.
Application *gApp = nullptr;

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One line of the timing table.
struct Line {
    const char *what;
    Figures f;
    const char *floorWhat;
    std::optional<Figures> floor;
};
std::vector<Line> lines;
void add(const char *what, const Figures &f) {
    lines.push_back({what, f, nullptr, std::nullopt});
}

QString range(const Figures &f) {
    return QStringLiteral("%1 (%2–%3)").arg(f.median, 0, 'f', 1).arg(f.min, 0, 'f', 1).arg(f.max, 0, 'f', 1);
}

void printTable() {
    std::printf("\n%-46s %-24s %-44s %-24s %s\n", "figure (ms)", "median (min–max)", "floor",
                "median (min–max)", "ratio");
    for (const Line &l : lines) {
        const QString f = range(l.f);
        if (l.floor) {
            const QString g = range(*l.floor);
            std::printf("%-46s %-24s %-44s %-24s %.2f\n", l.what, f.toUtf8().constData(), l.floorWhat,
                        g.toUtf8().constData(), l.f.median / l.floor->median);
        } else {
            std::printf("%-46s %-24s\n", l.what, f.toUtf8().constData());
        }
    }
}

// Memory of this process and of every process it started (the engine's), from smaps_rollup.
struct Memory {
    int processes = 0;
    double rss = 0, pss = 0, appRss = 0, appPss = 0; // MB
};
std::map<QString, qint64> rollup(qint64 pid) {
    std::map<QString, qint64> kb;
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return kb;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0].endsWith(':'))
            kb[QString::fromLatin1(parts[0].chopped(1))] = parts[1].toLongLong();
    }
    return kb;
}
Memory memory() {
    std::map<qint64, qint64> parent;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1)
            parent[pid] = after[1].toLongLong();
    }
    const qint64 self = QCoreApplication::applicationPid();
    Memory m;
    for (const auto &[pid, ppid] : parent) {
        Q_UNUSED(ppid);
        bool mine = false;
        for (qint64 p = pid; p > 1; p = parent.count(p) ? parent[p] : 0)
            if (p == self) {
                mine = true;
                break;
            }
        if (!mine)
            continue;
        const auto kb = rollup(pid);
        ++m.processes;
        m.rss += double(kb.count("Rss") ? kb.at("Rss") : 0) / 1024;
        m.pss += double(kb.count("Pss") ? kb.at("Pss") : 0) / 1024;
        if (pid == self) {
            m.appRss = double(kb.count("Rss") ? kb.at("Rss") : 0) / 1024;
            m.appPss = double(kb.count("Pss") ? kb.at("Pss") : 0) / 1024;
        }
    }
    return m;
}

// The first paint and the end of parsing of the page in `w`, in ms after `since` (epoch ms),
// from the page's own timing entries; -1 where the engine gives none.
struct PageTiming {
    double firstPaint = -1, parse = -1;
};
PageTiming pageTiming(pages::PageBrowser *w, double since) {
    const QVariant v = w->evaluate(QStringLiteral(
        "(function(){var n=performance.getEntriesByType('navigation')[0];"
        "var p=performance.getEntriesByType('paint').filter(function(e){return e.name==='first-paint';})[0];"
        "return [performance.timeOrigin, p ? p.startTime : -1, n ? n.responseStart : -1,"
        " n ? n.domInteractive : -1];})()"));
    const QVariantList l = v.toList();
    PageTiming t;
    if (l.size() != 4)
        return t;
    const double origin = l[0].toDouble();
    if (l[1].toDouble() >= 0)
        t.firstPaint = origin + l[1].toDouble() - since;
    if (l[2].toDouble() >= 0 && l[3].toDouble() >= 0)
        t.parse = l[3].toDouble() - l[2].toDouble();
    return t;
}

double nowMs() {
    return double(QDateTime::currentMSecsSinceEpoch());
}

// The row of chapter `treeId` in the chapter list.
int chapterRow(qint64 treeId) {
    const std::vector<practice::ChapterRow> &rows =
        gApp->mainWindow().questionBankPanel()->chapters().chapters();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].treeId == treeId)
            return int(r);
    std::fprintf(stderr, "chapter %lld is not in the list\n", treeId);
    std::exit(1);
}

// A double-click on the selected chapter's title, as the user gives it; returns the window.
PracticeWindow *doubleClick() {
    return bench::openedBy<PracticeWindow>([] {
        QTableView *grid = gApp->mainWindow().questionBankPanel()->chapterGrid;
        const QModelIndex title =
            grid->model()->index(grid->currentIndex().row(), practice::ChapterTableModel::Title);
        grid->scrollTo(title);
        testsupport::doubleClick(grid->viewport(), grid->visualRect(title).center());
    });
}
// Selects row `row`, as the user's first click does.
void select(int row) {
    QuestionBankPanel *panel = gApp->mainWindow().questionBankPanel();
    panel->chapterGrid->setCurrentIndex(panel->chapters().index(row, practice::ChapterTableModel::Title));
}

bool complete(PracticeWindow *w) {
    return bench::questionPage(w)->ReadyState() == 4 &&
           bench::questionPage(w)->LocationURL() != QStringLiteral("about:blank");
}

// Double-click to page complete and first paint for chapter `treeId`, and the engine's time for
// the same bytes from memory in a fresh view of the same size. The two alternate, run by run, so
// a slow spell of the machine weighs on both alike.
void openingFigures(qint64 treeId, const char *completeWhat, const char *paintWhat, int runs) {
    const int row = chapterRow(treeId);
    select(row);
    delete doubleClick(); // warm the engine and the caches once
    const practice::PracticeContext ctx = practice::contextForChapter(gApp->dataModule(), treeId);
    const QByteArray bytes = pages::pageBytes(pages::Shell::Standard, AppPath(),
                                              practice::practicePageBody(gApp->dataModule(), ctx));
    std::vector<double> done, paint, handed, parse, engine, enginePaint;
    for (int i = 0; i < runs; ++i) {
        double since = nowMs();
        QElapsedTimer t;
        t.start();
        PracticeWindow *w = doubleClick();
        // The page is handed over when the browser starts loading it (from the window's first
        // turn of the event loop).
        waitUntil([w] { return bench::questionPage(w)->ReadyState() >= 1; });
        handed.push_back(double(t.nsecsElapsed()) / 1e6);
        waitUntil([w] { return complete(w); });
        done.push_back(double(t.nsecsElapsed()) / 1e6);
        const PageTiming pt = pageTiming(bench::questionPage(w), since);
        if (pt.firstPaint >= 0)
            paint.push_back(pt.firstPaint);
        if (pt.parse >= 0)
            parse.push_back(pt.parse);
        const QSize viewSize = bench::questionPage(w)->size();
        delete w;

        QWidget top;
        top.resize(viewSize);
        auto *wb = new pages::PageBrowser(&top);
        wb->resize(viewSize);
        top.show();
        since = nowMs();
        t.restart();
        wb->loadBytes(bytes);
        waitUntil([wb] { return wb->ReadyState() == 4; });
        engine.push_back(double(t.nsecsElapsed()) / 1e6);
        const double p = pageTiming(wb, since).firstPaint;
        if (p >= 0)
            enginePaint.push_back(p);
    }
    lines.push_back({completeWhat, bench::summarise(done), "the same bytes from memory, fresh view",
                     bench::summarise(engine)});
    if (!paint.empty() && !enginePaint.empty())
        lines.push_back({paintWhat, bench::summarise(paint), "first paint of the same bytes, fresh view",
                         bench::summarise(enginePaint)});
    if (treeId == 10000) {
        add("  of which: window made, page built and handed over", bench::summarise(handed));
        if (!parse.empty())
            add("  of which: parsing (response start → interactive)", bench::summarise(parse));
    }
}

// A fresh view's first navigation: an empty page in the page shell, to complete.
void firstNavigationFigure(int runs) {
    const QByteArray empty = pages::pageBytes(pages::Shell::Standard, AppPath(), QString());
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QWidget top;
        top.resize(760, 560);
        auto *wb = new pages::PageBrowser(&top);
        top.show();
        QElapsedTimer t;
        t.start();
        wb->loadBytes(empty);
        waitUntil([wb] { return wb->ReadyState() == 4; });
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    add("fresh view, empty page to complete (floor)", bench::summarise(ms));
}

// `build` beside `floor`, run in turns, so a slow spell of the machine weighs on both alike.
void besideFloor(const char *what, int runs, const std::function<void()> &build,
                 const std::function<void()> &floor) {
    std::vector<double> b, f;
    for (int i = 0; i < runs; ++i) {
        b.push_back(bench::timeOnce(build));
        f.push_back(bench::timeOnce(floor));
    }
    lines.push_back(
        {what, bench::summarise(b), "one plain query, same rows and options", bench::summarise(f)});
}

// The builder of chapter `treeId` beside one plain query for the same rows and their options.
void builderFigures(qint64 treeId, const char *what, int runs) {
    db::DataModule &dm = gApp->dataModule();
    const practice::PracticeContext ctx = practice::contextForChapter(dm, treeId);
    besideFloor(
        what, runs, [&] { practice::practicePageBody(dm, ctx); },
        [&] {
            dm.connection.read(
                QStringLiteral("select a.*, b.* from ICOM_RADIO_LEVEL_TABLE a join "
                               "ICOM_RADIO_QUESTION_TABLE b on b.LEVEL_ID = a.LEVEL_ID where "
                               "a.TREE_ID=? order by a.config_id, a.LEVEL_CODE, b.QUESTION_CODE"),
                {treeId});
        });
}

// The favourites page of chapter 10000 with every question marked, beside one plain query of
// the marked rows and their options.
void collectionFigure(int runs) {
    db::DataModule &dm = gApp->dataModule();
    db::Connection &c = dm.connection;
    c.execute(QStringLiteral(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) select LEVEL_ID, "
        "1, TREE_ID, 1 from ICOM_RADIO_LEVEL_TABLE where TREE_ID=10000"));
    besideFloor(
        "favourites page builder, 1,000 marked", runs,
        [&] { records::collectionPageBody(dm, 1, 10000, records::MarkKind::Favourite); },
        [&] {
            c.read(QStringLiteral("select a.*, b.*, o.* from ICOM_RADIO_LEVEL_TABLE a join tbl_collect b "
                                  "on a.LEVEL_ID=b.LEVEL_ID and "
                                  "b.FUNCTION_TYPE=1 join ICOM_RADIO_QUESTION_TABLE o on "
                                  "o.LEVEL_ID=a.LEVEL_ID where a.TREE_ID=10000 "
                                  "order by a.config_id, a.LEVEL_CODE, o.QUESTION_CODE"));
        });
    c.execute(QStringLiteral("delete from tbl_collect where TREE_ID=10000 and FUNCTION_TYPE=1"));
}

// Study records on chapter 10000: recording its 1,000 answers one by one (every third wrong, so
// a third of the chapter enters the review queue), the chapter list with progress for the
// largest section, and the review page of 500 due questions beside one plain query of the same
// rows and options.
void studyFigures(int runs) {
    db::DataModule &dm = gApp->dataModule();
    db::Connection &c = dm.connection;
    std::vector<std::pair<qint64, qint64>> questions;
    for (const db::Result::Row r :
         c.read(QStringLiteral("select LEVEL_ID, LEVEL_CODE from ICOM_RADIO_LEVEL_TABLE where TREE_ID=10000 "
                               "order by config_id, LEVEL_CODE")))
        questions.push_back(
            {r.asInteger(QStringLiteral("LEVEL_ID")), r.asInteger(QStringLiteral("LEVEL_CODE"))});
    records::StudySession session(records::AnswerSource::Practice);
    std::vector<double> record;
    for (size_t i = 0; i < questions.size(); ++i) {
        const records::GradedAnswer a{
            {1, questions[i].first}, 10000, questions[i].second, QStringLiteral("A"), i % 3 != 0};
        record.push_back(bench::timeOnce([&] { session.record(dm, a); }));
    }
    add("record one practice answer (1,000 in turn)", bench::summarise(record));

    // The section with the most chapters, listed with its progress as a click on it does.
    const qint64 section = c.scalar(QStringLiteral(
        "select ICO_TREE_ID from ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE<>0 group by ICO_TREE_ID "
        "order by count(*) desc limit 1"));
    QuestionBankPanel *panel = gApp->mainWindow().questionBankPanel();
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(panel->subjectTree); *it; ++it)
        if ((*it)->data(0, kTreeKeyRole).toLongLong() == section)
            node = *it;
    if (node) {
        const qint64 chapters = c.scalar(
            QStringLiteral("select count(*) from ICOM_QUESTION_TREE_TABLE where ICO_TREE_ID=?"), {section});
        std::vector<double> list;
        for (int i = 0; i < runs; ++i) {
            panel->subjectTree->setCurrentItem(node);
            list.push_back(bench::timeOnce([&] { panel->sectionClicked(); }));
        }
        static QByteArray what;
        what = QStringLiteral("chapter list with progress, largest section (%1)").arg(chapters).toUtf8();
        add(what.constData(), bench::summarise(list));
    }

    // 500 of the queue due today.
    c.execute(QStringLiteral("update study_review set DUE=? where rowid in (select rowid from study_review "
                             "order by LEVEL_ID limit 500)"),
              {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    lines.push_back(
        {"review page of 500 due questions",
         bench::measure(
             runs, [&] { practice::reviewPageBody(dm, records::dueQuestions(dm, QDate::currentDate())); }),
         "one plain query, same rows and options", bench::measure(runs, [&] {
             c.read(QStringLiteral(
                 "select a.*, b.* from study_review r join ICOM_RADIO_LEVEL_TABLE a on "
                 "a.LEVEL_ID=r.LEVEL_ID join ICOM_RADIO_QUESTION_TABLE b on b.LEVEL_ID=a.LEVEL_ID "
                 "where r.MASTERED=0 and r.DUE<=date('now','localtime') order by r.DUE, a.LEVEL_ID, "
                 "b.QUESTION_CODE"));
         })});
}

// Opening chapter 10000 with its 1,000 kept answers: to the page complete with the options
// ticked (a script call after the restore returns the number ticked).
void reopenedFigure(int runs) {
    select(chapterRow(10000));
    std::vector<double> ms;
    qint64 ticked = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        PracticeWindow *w = doubleClick();
        waitUntil([w] { return complete(w); });
        ticked = bench::questionPage(w)
                     ->evaluate(QStringLiteral("document.querySelectorAll('input:checked').length"))
                     .toLongLong();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        delete w;
    }
    static QByteArray what;
    what = QStringLiteral("double-click → complete, %1 kept answers ticked").arg(ticked).toUtf8();
    add(what.constData(), bench::summarise(ms));
}

} // namespace

int main(int argc, char **argv) {
    bench::prepareEngine();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: chapter_bench <bank.db3>\n");
        return 2;
    }
    QTemporaryDir home;
    const std::unique_ptr<Application> run = bench::startInstallation(
        home, [&](const QString &bank) { return QFile::copy(QString::fromLocal8Bit(argv[1]), bank); });
    if (!run) {
        std::fprintf(stderr, "cannot copy or open %s\n", argv[1]);
        return 1;
    }
    gApp = run.get();
    db::DataModule &dm = gApp->dataModule();
    const qint64 bigTree = dm.connection.scalar(
        QStringLiteral("select TREE_ID from ICOM_QUESTION_TREE_TABLE where TREE_ID in (select "
                       "TREE_ID from ICOM_RADIO_LEVEL_TABLE "
                       "group by TREE_ID having count(*) = 2000) order by TREE_ID limit 1"));
    if (bigTree == 0) {
        std::fprintf(stderr, "the bank has no 2,000-question single-choice chapter\n");
        return 1;
    }

    // Memory, step by step, before anything else has run in this process.
    std::vector<std::pair<const char *, Memory>> steps;
    gApp->mainWindow().resize(1033, 706);
    settle(2000);
    steps.push_back({"idle: main window", memory()});
    bench::clickPicture(&gApp->mainWindow(), "Img_KaoSTK");
    settle(1500);
    steps.push_back({"question-bank panel", memory()});
    std::vector<PracticeWindow *> windows;
    for (int n : {1, 3, 6}) {
        select(chapterRow(10000));
        while (int(windows.size()) < n) {
            PracticeWindow *w = doubleClick();
            waitUntil([w] { return complete(w); });
            windows.push_back(w);
        }
        settle(2500);
        static const char *names[] = {"1 practice window (1,000 questions)", "3 practice windows",
                                      "6 practice windows"};
        steps.push_back({names[n == 1 ? 0 : n == 3 ? 1 : 2], memory()});
    }
    for (PracticeWindow *w : windows)
        delete w;
    settle(2500);
    steps.push_back({"windows closed again", memory()});

    const int runs = 11;
    settle(1000); // the closed windows' engine processes end first
    builderFigures(10000, "page builder, 1,000-question chapter", 15);
    builderFigures(bigTree, "page builder, 2,000-question chapter", 15);
    collectionFigure(15);
    openingFigures(10000, "double-click → page complete, 1,000 questions",
                   "double-click → first paint, 1,000 questions", runs);
    openingFigures(bigTree, "double-click → page complete, 2,000 questions",
                   "double-click → first paint, 2,000 questions", runs);
    firstNavigationFigure(runs);
    studyFigures(runs);
    reopenedFigure(runs);

    std::printf("\nplatform: %s, scene graph: %s\n", qPrintable(QGuiApplication::platformName()),
                qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
                    ? "Qt's default"
                    : qPrintable(qEnvironmentVariable("QT_QUICK_BACKEND")));
    printTable();
    std::printf("\n%-40s %9s %13s %13s %13s %13s\n", "memory (MB)", "processes", "total RSS", "total PSS",
                "app RSS", "app PSS");
    for (const auto &[what, m] : steps)
        std::printf("%-40s %9d %13.0f %13.0f %13.0f %13.0f\n", what, m.processes, m.rss, m.pss, m.appRss,
                    m.appPss);
    const Memory &one = steps[2].second, &six = steps[4].second;
    std::printf("per window from 1 to 6: total PSS %+.0f MB, app RSS %+.0f MB\n", (six.pss - one.pss) / 5,
                (six.appRss - one.appRss) / 5);

    return 0;
}
