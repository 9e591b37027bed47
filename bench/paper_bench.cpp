// Exam paper generation on a synthetic bank of 100,000 questions over 2,000 chapters: the whole
// build of each paper type (bank check, both transactions, part list) beside its floor (one
// statement per part reading the drawn rows), and the bank check alone.
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/exam/paper.h"
#include "model.h"

#include <QStringList>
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

// Each figure for both paper types, in milliseconds, five repetitions summarised.
void eachLevel(benchmark::internal::Benchmark *b) {
    b->Arg(int(TitleLevel::AssociateSenior))
        ->Arg(int(TitleLevel::FullSenior))
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void BM_BuildPaper(benchmark::State &state) {
    const TitleLevel level = TitleLevel(state.range(0));
    quelvo::db::DataModule dm;
    quelvo::db::openBank(dm.connection, bankFile(), kKey);
    for (auto _ : state)
        quelvo::exam::buildPaper(dm, level);
    qint64 questions = 0;
    for (const auto &part : quelvo::exam::paperParts(dm, level))
        questions += part.questions;
    state.counters["questions"] = double(questions);
    state.SetLabel(level == TitleLevel::AssociateSenior ? "associate-senior" : "full-senior");
}
BENCHMARK(BM_BuildPaper)->Apply(eachLevel);

// The floor: one statement per part drawing the part's items at random from an index and reading
// their rows (the sub-questions for the groups), nothing written.
void BM_BuildPaperFloor(benchmark::State &state) {
    const TitleLevel level = TitleLevel(state.range(0));
    const auto items = [](const char *table, int n) {
        return QStringLiteral(
                   "select * from %1 where rowid in (select rowid from %1 order by RANDOM() limit %2)")
            .arg(QLatin1String(table))
            .arg(n);
    };
    const auto subQuestions = [](int groupType, int n) {
        return QStringLiteral(
                   "select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID in (select level_id from "
                   "ICOM_ALL_LEVEL_TABLE g where UPPER_LEVEL_ID=-1 and level_type=%1 and exists "
                   "(select 1 from ICOM_ALL_LEVEL_TABLE s where s.UPPER_LEVEL_ID = g.level_id) "
                   "order by RANDOM() limit %2)")
            .arg(groupType)
            .arg(n);
    };
    const QStringList parts =
        level == TitleLevel::AssociateSenior
            ? QStringList{items("ICOM_RADIO_LEVEL_TABLE", 20), items("ICOM_CHECK_LEVEL_TABLE", 10),
                          subQuestions(0, 8), subQuestions(1, 8)}
            : QStringList{items("ICOM_CHECK_LEVEL_TABLE", 21), subQuestions(1, 10)};
    quelvo::db::DataModule dm;
    quelvo::db::openBank(dm.connection, bankFile(), kKey);
    for (auto _ : state)
        for (const QString &part : parts)
            benchmark::DoNotOptimize(dm.connection.read(part).size());
    state.SetLabel(level == TitleLevel::AssociateSenior ? "associate-senior, one statement per part"
                                                        : "full-senior, one statement per part");
}
BENCHMARK(BM_BuildPaperFloor)->Apply(eachLevel);

void BM_PaperShortfall(benchmark::State &state) {
    const TitleLevel level = TitleLevel(state.range(0));
    quelvo::db::DataModule dm;
    quelvo::db::openBank(dm.connection, bankFile(), kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(quelvo::exam::paperShortfall(dm, level));
}
BENCHMARK(BM_PaperShortfall)->Apply(eachLevel);

} // namespace

BENCHMARK_MAIN();
