#pragma once
// 预计得分: the expected score of a mock paper on a day (the exam day), with its range, from what
// the records say of every question the paper may draw: each part's pool of questions, their
// chances on that day, weighted by the part's points as the paper is drawn.
#include "core/exam/paper.h"
#include "core/records/prediction.h"

#include <QDate>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::plan {

records::ScoreForecast predictedScore(db::DataModule &dm, exam::TitleLevel level, const QDate &day);
// The same from a snapshot of the records already read.
records::ScoreForecast predictedScore(db::DataModule &dm, const records::RecordsSnapshot &records,
                                      exam::TitleLevel level, const QDate &day);

} // namespace quelvo::plan
