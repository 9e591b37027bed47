#include "core/plan/scoreforecast.h"

#include "core/database/datamodule.h"

namespace quelvo::plan {

namespace {

// The questions each part of a paper draws from, read once per opening of the bank: single and
// multiple choice, and the sub-questions of shared-stem groups (kind 3) and of cases (kind 7),
// with how many groups with sub-questions there are.
class PoolStore : public db::Store {
public:
    explicit PoolStore(db::DataModule &dm) : db::Store(dm.connection), c(dm.connection) {}
    struct Pool {
        std::vector<records::QuestionKey> questions;
        qint64 groups = 0;
    };
    const Pool &pool(qint64 kind) {
        if (generation_ != c.generation()) {
            pools_.clear();
            const auto read = [&](qint64 kind, qint64 type, const char *sql) {
                db::Statement &s = statement(QString::fromLatin1(sql));
                for (bool row = s.query(); row; row = s.next())
                    pools_[kind].questions.push_back({type, s.integer(0)});
            };
            read(1, 1, "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE");
            read(2, 2, "select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE");
            read(3, 3,
                 "select s.LEVEL_ID from ICOM_ALL_LEVEL_TABLE s join ICOM_ALL_LEVEL_TABLE g on "
                 "g.LEVEL_ID=s.UPPER_LEVEL_ID where g.UPPER_LEVEL_ID=-1 and g.LEVEL_TYPE=0");
            read(7, 3,
                 "select s.LEVEL_ID from ICOM_ALL_LEVEL_TABLE s join ICOM_ALL_LEVEL_TABLE g on "
                 "g.LEVEL_ID=s.UPPER_LEVEL_ID where g.UPPER_LEVEL_ID=-1 and g.LEVEL_TYPE=1");
            db::Statement &groups = statement(QStringLiteral(
                "select g.LEVEL_TYPE, count(distinct g.LEVEL_ID) from ICOM_ALL_LEVEL_TABLE g join "
                "ICOM_ALL_LEVEL_TABLE "
                "s on s.UPPER_LEVEL_ID=g.LEVEL_ID where g.UPPER_LEVEL_ID=-1 group by g.LEVEL_TYPE"));
            for (bool row = groups.query(); row; row = groups.next())
                pools_[groups.integer(0) == 0 ? 3 : 7].groups = groups.integer(1);
            generation_ = c.generation();
        }
        return pools_[kind];
    }

private:
    db::Connection &c;
    quint64 generation_ = 0;
    std::map<qint64, Pool> pools_;
};

// A part's points as the paper states them: 1 a single choice, 2 a multiple choice, 24 the
// shared-stem part, 36 (associate-senior) or 50 (full-senior) the case part.
double partPoints(qint64 kind, qint64 items, exam::TitleLevel level) {
    switch (kind) {
    case 1:
        return double(items);
    case 2:
        return 2.0 * double(items);
    case 3:
        return 24;
    default:
        return level == exam::TitleLevel::AssociateSenior ? 36 : 50;
    }
}

} // namespace

records::ScoreForecast predictedScore(db::DataModule &dm, exam::TitleLevel level, const QDate &day) {
    return predictedScore(dm, records::recordsSnapshot(dm), level, day);
}

records::ScoreForecast predictedScore(db::DataModule &dm, const records::RecordsSnapshot &records,
                                      exam::TitleLevel level, const QDate &day) {
    PoolStore &st = dm.store<PoolStore>();
    std::vector<records::PartChance> parts;
    for (const exam::PaperDraw &draw : exam::paperDraws(level)) {
        const PoolStore::Pool &pool = st.pool(draw.kind);
        if (pool.questions.empty())
            continue;
        double sum = 0, unseen = 0;
        for (const records::QuestionKey &q : pool.questions) {
            sum += records::chanceOnDay(records, q, day);
            if (!records.find(q))
                ++unseen;
        }
        const double n = double(pool.questions.size());
        // A group part draws groups: its questions are the groups' sub-questions, as many as the
        // groups hold on average.
        const double questions = draw.kind == 1 || draw.kind == 2
                                     ? double(draw.items)
                                     : double(draw.items) * n / double(std::max<qint64>(1, pool.groups));
        parts.push_back(
            {questions, partPoints(draw.kind, draw.items, level) / questions, sum / n, unseen / n});
    }
    return records::forecastScore(parts, records.prior);
}

} // namespace quelvo::plan
