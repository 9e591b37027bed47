// Search figures on a synthetic bank of 100,000 questions: a search over all three families for a
// phrase with many hits, and for one with none (deleting the previous results, matching, writing
// the marks and their tree paths, in one transaction).
#include "benchutil.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/records/search.h"
#include "core/records/searchtext.h"
#include "model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {
void measure(const char *what, int runs, const std::function<void()> &f) {
    bench::print(what, bench::measure(runs, f));
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString bank = home.path() + QStringLiteral("/Vx_Data.db3");
    qbank::writeBank(qbank::synthesize(100000, 2000), bank, Settings::databaseKey());
    db::DataModule dm;
    db::openBank(dm.connection, bank);
    const records::SearchScopes all{true, true, true};
    // Every synthetic question reads "…下列关于本章内容的叙述…": every question of the three
    // families is a hit.
    measure("search all three families, every question a hit", 3,
            [&] { records::searchQuestions(dm, QStringLiteral("本章内容的叙述"), all); });
    std::printf(
        "  hits recorded: %lld, tree nodes: %lld\n",
        dm.connection.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=4")),
        dm.connection.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=4")));
    measure("search all three families, no hit", 5,
            [&] { records::searchQuestions(dm, QStringLiteral("不存在的说法"), all); });
    // The same searches from the bank's text held in memory (as the search window holds it).
    std::shared_ptr<const records::SearchText> text;
    measure("load the searched text into memory (once, off the window)", 1,
            [&] { text = records::SearchText::load(bank); });
    std::printf("  memory held: %.1f MB\n", double(text->bytes()) / 1e6);
    const auto rowsOf = [&] {
        const db::Result rows = dm.connection.read(QStringLiteral(
            "select LEVEL_ID, LEVEL_TYPE, TREE_ID from tbl_collect where FUNCTION_TYPE=4 order by rowid"));
        QStringList out;
        for (const db::Result::Row r : rows)
            out << db::toText(r.value(0)) + '|' + db::toText(r.value(1)) + '|' + db::toText(r.value(2));
        return out;
    };
    records::searchQuestions(dm, QStringLiteral("本章内容的叙述"), all);
    const QStringList fromTables = rowsOf();
    measure("search all three families, every question a hit (text in memory)", 9,
            [&] { records::searchQuestions(dm, QStringLiteral("本章内容的叙述"), all, text.get()); });
    std::printf("  the same rows as from the tables: %s\n", rowsOf() == fromTables ? "yes" : "NO");
    measure("search all three families, no hit (text in memory)", 5,
            [&] { records::searchQuestions(dm, QStringLiteral("不存在的说法"), all, text.get()); });
    // The floor: one plain scan of the same columns of the three families, nothing matched.
    measure("floor: one plain scan of the searched columns", 5, [&] {
        for (const char *family : {"RADIO", "CHECK", "ALL"}) {
            dm.connection.read(
                QStringLiteral(
                    "select count(a.LEVEL_VALUE), count(b.QUESTION_VALUE) from ICOM_%1_LEVEL_TABLE a, "
                    "ICOM_%1_QUESTION_TABLE b where a.LEVEL_ID = b.LEVEL_ID")
                    .arg(QLatin1String(family)));
        }
    });
    return 0;
}
