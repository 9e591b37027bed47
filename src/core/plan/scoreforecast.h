#pragma once
// 预计得分: the expected score of a mock paper on a day (the exam day), with its range, from what
// the records say of every question the paper may draw: each part's pool of questions, their
// chances on that day, weighted by the part's points as the paper is drawn.
//
// The records and the pools are read on the bank's thread (forecastInput); the chances of a
// hundred thousand questions are then worked out by a plain function of what was read
// (forecastFrom), on any thread, so a window need not wait for it. A forecast is kept until the
// records change.
#include "core/exam/paper.h"
#include "core/records/prediction.h"

#include <QDate>
#include <memory>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::plan {

// The questions each part of a paper draws from.
struct PartPool {
    std::vector<records::QuestionKey> questions;
    qint64 groups = 0; // groups with sub-questions (kinds 3 and 7)
};
using PaperPools = std::map<int, PartPool>; // by kind: 1, 2, 3, 7

struct ForecastInput {
    std::shared_ptr<const records::RecordsSnapshot> records;
    std::shared_ptr<const PaperPools> pools;
    exam::TitleLevel level = exam::TitleLevel::AssociateSenior;
    QDate day;
    records::RecordsVersion version;
};
// What the forecast of a paper of `level` on `day` needs, read now (kept while unchanged).
ForecastInput forecastInput(db::DataModule &dm, exam::TitleLevel level, const QDate &day);
// The forecast from what was read; touches no bank.
records::ScoreForecast forecastFrom(const ForecastInput &input);
// The forecast worked out for the records as they are now, if there is one; keepForecast keeps one
// (unless the records changed since its input was read).
std::optional<records::ScoreForecast> keptForecast(db::DataModule &dm, exam::TitleLevel level,
                                                   const QDate &day);
void keepForecast(db::DataModule &dm, const ForecastInput &input, const records::ScoreForecast &forecast);

// All of it at once: the kept forecast, or one worked out now and kept.
records::ScoreForecast predictedScore(db::DataModule &dm, exam::TitleLevel level, const QDate &day);
// The same from a snapshot of the records already read (not kept).
records::ScoreForecast predictedScore(db::DataModule &dm, const records::RecordsSnapshot &records,
                                      exam::TitleLevel level, const QDate &day);

} // namespace quelvo::plan
