// Exam paper generation on a synthetic bank of 100,000 questions over 2,000 chapters: the whole
// build of each paper type (bank check, both transactions, part list), and the bank check alone.
#include "base/settings.h"
#include "database/dm_sqlite.h"
#include "exam/paper.h"
#include "model.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using quelvo::exam::TitleLevel;

const QString kKey = quelvo::Settings::databaseKey();

const QString &bankFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/big.db3");
        qbank::writeBank(qbank::synthesize(100000, 2000), p, kKey);
        return p;
    }();
    return path;
}

void BM_BuildPaper(benchmark::State &state) {
    const TitleLevel level = TitleLevel(state.range(0));
    quelvo::db::TDm_Sqlite dm;
    quelvo::db::openBank(dm.UniConnection_Vx, bankFile(), kKey);
    for (auto _ : state)
        quelvo::exam::buildPaper(dm, level);
    qint64 questions = 0;
    for (const auto &part : quelvo::exam::paperParts(dm, level))
        questions += part.questions;
    state.counters["questions"] = double(questions);
    state.SetLabel(level == TitleLevel::AssociateSenior ? "associate-senior" : "full-senior");
}
BENCHMARK(BM_BuildPaper)
    ->Arg(int(TitleLevel::AssociateSenior))
    ->Arg(int(TitleLevel::FullSenior))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaperShortfall(benchmark::State &state) {
    const TitleLevel level = TitleLevel(state.range(0));
    quelvo::db::TDm_Sqlite dm;
    quelvo::db::openBank(dm.UniConnection_Vx, bankFile(), kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(quelvo::exam::paperShortfall(dm, level));
}
BENCHMARK(BM_PaperShortfall)
    ->Arg(int(TitleLevel::AssociateSenior))
    ->Arg(int(TitleLevel::FullSenior))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
