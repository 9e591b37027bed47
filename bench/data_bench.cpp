// Data layer figures on a synthetic bank of 100,000 questions over 2,000 chapters: opening the
// keyed file, and the question total the main window computes at start-up.
#include "core/base/settings.h"
#include "core/database/counts.h"
#include "core/database/datamodule.h"
#include "model.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The same key is used to write the bank and to open it.
const QString kKey = quelvo::Settings::databaseKey();

// The bank is written once, on the first call, and reused by every benchmark. The static directory
// keeps it until the process exits.
const QString &bankFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/big.db3");
        qbank::writeBank(qbank::synthesize(100000, 2000), p, kKey);
        return p;
    }();
    return path;
}

void openBig(quelvo::db::Connection &c) {
    c.setDatabase(bankFile());
    c.setKey(kKey);
    c.open();
}

void BM_OpenBank(benchmark::State &state) {
    // This call makes sure the bank's creation is not part of the timed loop.
    bankFile();
    for (auto _ : state) {
        // The connection is destroyed at the end of each iteration, so its teardown is timed along
        // with the open.
        quelvo::db::Connection c;
        openBig(c);
    }
}
BENCHMARK(BM_OpenBank)->Unit(benchmark::kMillisecond);

void BM_QuestionTotal(benchmark::State &state) {
    quelvo::db::Connection c;
    // The bank is opened once outside the loop, so only the total is timed. The counter reports
    // the last total computed.
    openBig(c);
    quelvo::db::Store store(c);
    qint64 total = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(total = quelvo::db::totalQuestionCount(store));
    state.counters["questions"] = double(total);
}
BENCHMARK(BM_QuestionTotal)->Unit(benchmark::kMillisecond);

void BM_ChapterRows(benchmark::State &state) {
    quelvo::db::Connection c;
    openBig(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            c
                .read(QStringLiteral(
                    "select * from ICOM_RADIO_LEVEL_TABLE where TREE_ID=10000 order by config_id,LEVEL_CODE"))
                .size());
}
BENCHMARK(BM_ChapterRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
