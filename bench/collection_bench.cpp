// Collection-panel figures on a synthetic bank of 100,000 questions with 5,000 favourites spread
// over 500 chapters, one of which holds 200: entering the favourites view (tree loaded) and
// building the page of the 200-favourite chapter.
#include "benchutil.h"
#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/records/collection_builders.h"
#include "core/records/marks.h"
#include "enginebench.h"
#include "gui/browser/pagebrowser.h"
#include "gui/records/collectionpanel.h"
#include "gui/shell/mainwindow.h"
#include "model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

using bench::measure;
using bench::print;

} // namespace

// Starts the application on a freshly synthesised bank, marks favourites across many chapters,
// builds their tree nodes, then times entering the favourites view and building one chapter's
// page.
int main(int argc, char **argv) {
    // This must run before the QApplication is constructed, because it sets the platform and
    // engine environment and registers the page scheme.
    bench::prepareEngine();
    QApplication app(argc, argv);

    QTemporaryDir home;
    // The bank writer always reports success, so a null result here means only that the
    // application could not start on the bank.
    const std::unique_ptr<Application> run = bench::startInstallation(home, [](const QString &bank) {
        qbank::writeBank(qbank::synthesize(100000, 2000, 1000), bank, Settings::databaseKey());
        return true;
    });
    if (!run)
        return 1;
    Application *gApp = run.get();
    db::DataModule &dm = gApp->dataModule();

    // 200 favourites in the 1,000-question chapter, 10 in each of 480 other single- and
    // multiple-choice chapters, and 19 more chapters of 20: 5,380 in all over 500 chapters.
    db::Connection &c = dm.connection;
    // All the favourite inserts share one transaction, so each row is not committed separately.
    c.startTransaction();
    c.execute(QStringLiteral(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) select LEVEL_ID, "
        "1, TREE_ID, 1 from ICOM_RADIO_LEVEL_TABLE where TREE_ID=10000 and LEVEL_CODE<=200"));
    const db::Result chapters = c.read(
        QStringLiteral("select TREE_ID, LEVEL_TYPE from ICOM_QUESTION_TREE_TABLE where LEVEL_TYPE in (1, 2) "
                       "and TREE_ID<>10000 order by TREE_ID limit 499"));
    // Chapters 0 to 479 get 10 favourites each and the remaining 19 get 20, giving 480×10 + 19×20
    // + 200 = 5,380 in all.
    int n = 0;
    for (const db::Result::Row r : chapters) {
        const int per = n++ < 480 ? 10 : 20;
        const qint64 type = r.asInteger(QStringLiteral("LEVEL_TYPE"));
        // The level table is chosen from the chapter's LEVEL_TYPE, and the same type is stored in
        // the row. Only rows with LEVEL_CODE up to `per` are taken.
        c.execute(
            QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) select "
                           "LEVEL_ID, ?, TREE_ID, 1 from %1 where TREE_ID=? and LEVEL_CODE<=?")
                .arg(db::levelTable(type)),
            {type, r.asInteger(QStringLiteral("TREE_ID")), per});
    }
    c.commit();
    // The chapters are read after the commit, so the tree nodes are built from the favourites that
    // were actually stored.
    const db::Result tree =
        c.read(QStringLiteral("select distinct TREE_ID from tbl_collect where FUNCTION_TYPE=1"));
    c.startTransaction();
    for (const db::Result::Row r : tree)
        records::addTreeNodes(dm, records::MarkKind::Favourite, r.asInteger(QStringLiteral("TREE_ID")));
    c.commit();
    // These counts show the real figures of the bank, which may differ from the planned ones.
    std::printf(
        "favourites: %lld over %lld chapters; tree nodes: %lld\n",
        c.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=1")),
        c.scalar(QStringLiteral("select count(distinct TREE_ID) from tbl_collect where FUNCTION_TYPE=1")),
        c.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1")));

    gApp->mainWindow().resize(1033, 706);
    // This lets the resize take effect before any timing starts.
    QCoreApplication::processEvents();
    CollectionPanel *panel = gApp->mainWindow().collectionPanel();
    // Each of the 9 runs clicks through the picture's signal, and the median, fastest and slowest
    // times are printed.
    print("enter the favourites view (tree loaded)",
          measure(9, [&] { bench::clickPicture(&gApp->mainWindow(), "Img_MySC"); }));
    QTreeWidget *view = panel->collectionTree;
    int items = 0;
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        ++items;
    std::printf("  tree nodes shown: %d\n", items);
    qsizetype bytes = 0;
    // `bytes` keeps the size from the last run only; every run builds the same page.
    print("build the page of the 200-favourite chapter", measure(9, [&] {
              bytes = records::collectionPageBody(dm, 1, 10000, records::MarkKind::Favourite)->size();
          }));
    std::printf("  body: %.2f M characters\n", double(bytes) / 1e6);

    return 0;
}
