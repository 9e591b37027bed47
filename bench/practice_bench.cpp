// Practice figures on a synthetic bank of 100,000 questions whose first chapter holds 1,000
// single-choice questions: building that chapter's page, reading the same rows with one plain
// query (the floor), double-click to page complete, and rebuilding the chapter list of a
// section of 50 chapters.
#include "benchutil.h"
#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/practice/builders.h"
#include "core/practice/chapterlist.h"
#include "core/practice/chaptertable.h"
#include "enginebench.h"
#include "gui/browser/pagebrowser.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/shell/mainwindow.h"
#include "model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

using bench::measure;
using bench::print;
using bench::waitUntil;

} // namespace

int main(int argc, char **argv) {
    bench::prepareEngine();
    QApplication app(argc, argv);

    QTemporaryDir home;
    const std::unique_ptr<Application> run = bench::startInstallation(home, [](const QString &bank) {
        qbank::writeBank(qbank::synthesize(100000, 2000, 1000), bank, Settings::databaseKey());
        return true;
    });
    // Returns 1 if the installation with the synthetic bank could not be started.
    if (!run)
        return 1;
    Application *gApp = run.get();
    db::DataModule &dm = gApp->dataModule();

    // Chapter 10000 is the one the floor query below reads by TREE_ID, so the built page and the
    // floor cover the same rows.
    const practice::PracticeContext ctx = practice::contextForChapter(dm, 10000);
    std::printf("chapter %lld: %lld questions, type %lld\n", ctx.treeId, ctx.problemCount, ctx.levelType);
    qsizetype bytes = 0;
    // Nine builds are timed; bytes keeps the size of the last body, which is the same each time.
    print("build the page of the 1,000-question chapter",
          measure(9, [&] { bytes = practice::practicePageBody(dm, ctx).size(); }));
    std::printf("  body: %.2f M characters\n", double(bytes) / 1e6);
    int rows = 0;
    print("read the same rows with one plain query (floor)", measure(9, [&] {
              // The join yields one row per option, so rows counts options, not questions.
              rows =
                  dm.connection
                      .read(QStringLiteral(
                          "select a.*, b.* from ICOM_RADIO_LEVEL_TABLE a join ICOM_RADIO_QUESTION_TABLE b on "
                          "b.LEVEL_ID = a.LEVEL_ID where a.TREE_ID=10000 order by a.config_id, a.LEVEL_CODE, "
                          "b.QUESTION_CODE"))
                      .size();
          }));
    std::printf("  rows: %d (questions with their options)\n", rows);

    gApp->mainWindow().resize(1033, 706);
    bench::clickPicture(&gApp->mainWindow(), "Img_KaoSTK"); // lists the first section: 50 chapters
    // The count is read from the panel's model after the click, showing how many chapters the
    // click listed.
    std::printf("chapters in the first section: %d\n",
                gApp->mainWindow().questionBankPanel()->chapters().rowCount());
    print("rebuild the chapter list of a 50-chapter section",
          measure(9, [&] { practice::rebuildChapterList(dm, 100); }));
    gApp->mainWindow().questionBankPanel()->sectionClicked();

    // Warm the engine once, then time double-click to document complete with live scripts.
    auto open = [&] {
        QuestionBankPanel *panel = gApp->mainWindow().questionBankPanel();
        // Row 0's title cell is made current because openCurrentChapter opens whichever chapter
        // the grid has selected.
        panel->chapterGrid->setCurrentIndex(panel->chapters().index(0, practice::ChapterTableModel::Title));
        PracticeWindow *w = bench::openedBy<PracticeWindow>(
            [&] { gApp->mainWindow().questionBankPanel()->openCurrentChapter(); });
        // A blank page also reaches ReadyState 4, so the wait also requires a document and a
        // location other than about:blank before it ends.
        waitUntil([w] {
            return bench::questionPage(w)->ReadyState() == 4 && bench::questionPage(w)->HasDocument() &&
                   bench::questionPage(w)->LocationURL() != "about:blank";
        });
        // The timed open ends only after this script answers, so the page's scripts are live in
        // every figure.
        bench::questionPage(w)->evaluate(QStringLiteral("document.getElementsByTagName('input').length"));
        return w;
    };
    // The first open warms the engine untimed; its window is deleted at once.
    delete open();
    // Each timed run deletes its window, so every run opens a new one from the same chapter.
    print("double-click to page complete (1,000 questions)", measure(5, [&] { delete open(); }));

    return 0;
}
