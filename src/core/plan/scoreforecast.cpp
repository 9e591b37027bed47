/*
 * Works out the expected score of a mock paper from the answer records. ForecastStore, one per
 * DataModule, keeps three things: the question pools for each part, reread when the connection's
 * generation changes; the records snapshot, reread when the RecordsVersion changes; and the
 * forecasts already worked out, keyed by level and day. forecastInput reads the records and pools
 * under one version. forecastFrom passes what was read to forecastOf and takes no DataModule.
 * keepForecast stores the result only if the version is still current. predictedScore runs these
 * steps in order, returning the kept forecast first if there is one.
 */
#include "core/plan/scoreforecast.h"

#include "core/database/datamodule.h"
#include "core/exam/scoring.h"

namespace quelvo::plan {

namespace {

// The pools, read once per opening of the bank; the records' snapshot and the forecasts worked
// out from it, kept while the records stay as they are (the home card asks whenever it is shown).
class ForecastStore : public db::Store {
public:
    // `c` is held so that pools() can compare the connection's generation with the one the pools
    // were read at.
    explicit ForecastStore(db::DataModule &dm) : db::Store(dm.connection), c(dm.connection) {}

    std::shared_ptr<const PaperPools> pools() {
        // The pools are reused only while the generation is unchanged; when the generation moves
        // on, every pool is read again.
        if (pools_ && poolsGeneration_ == c.generation())
            return pools_;
        // A fresh map is filled and then published as a const shared pointer, so a ForecastInput
        // already handed out keeps the old pools after a reread replaces `pools_`.
        auto pools = std::make_shared<PaperPools>();
        // Appends each LEVEL_ID of the query to part `kind` as a key of level type `type`; the
        // part number and the question table's type can differ, as kind 7 shows.
        const auto read = [&](int kind, qint64 type, const char *sql) {
            db::Statement &s = statement(QString::fromLatin1(sql));
            for (bool row = s.query(); row; row = s.next())
                (*pools)[kind].questions.push_back({type, s.integer(0)});
        };
        read(1, 1, "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE");
        read(2, 2, "select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE");
        // Kinds 3 and 7 both hold sub-questions keyed as type 3; they differ only in the
        // LEVEL_TYPE of the top-level group (UPPER_LEVEL_ID=-1): 0 for kind 3, 1 for kind 7.
        read(3, 3,
             "select s.LEVEL_ID from ICOM_ALL_LEVEL_TABLE s join ICOM_ALL_LEVEL_TABLE g on "
             "g.LEVEL_ID=s.UPPER_LEVEL_ID "
             "where g.UPPER_LEVEL_ID=-1 and g.LEVEL_TYPE=0");
        read(7, 3,
             "select s.LEVEL_ID from ICOM_ALL_LEVEL_TABLE s join ICOM_ALL_LEVEL_TABLE g on "
             "g.LEVEL_ID=s.UPPER_LEVEL_ID "
             "where g.UPPER_LEVEL_ID=-1 and g.LEVEL_TYPE=1");
        // The inner join counts only groups that have at least one sub-question, so the per-group
        // average in forecastOf is taken over groups that contribute questions.
        db::Statement &groups = statement(
            QStringLiteral("select g.LEVEL_TYPE, count(distinct g.LEVEL_ID) from ICOM_ALL_LEVEL_TABLE g join "
                           "ICOM_ALL_LEVEL_TABLE s "
                           "on s.UPPER_LEVEL_ID=g.LEVEL_ID where g.UPPER_LEVEL_ID=-1 group by g.LEVEL_TYPE"));
        // A LEVEL_TYPE of 0 goes to kind 3; every other value goes to kind 7.
        for (bool row = groups.query(); row; row = groups.next())
            (*pools)[groups.integer(0) == 0 ? 3 : 7].groups = groups.integer(1);
        pools_ = pools;
        poolsGeneration_ = c.generation();
        return pools_;
    }

    std::shared_ptr<const records::RecordsSnapshot> snapshot(db::DataModule &dm,
                                                             const records::RecordsVersion &now) {
        // A new records version rereads the snapshot and drops every kept forecast, because each
        // one was worked out from the old snapshot.
        if (!snapshot_ || !(version_ == now)) {
            auto s = std::make_shared<records::RecordsSnapshot>();
            records::readRecordsSnapshot(dm, *s);
            snapshot_ = s;
            version_ = now;
            forecasts_.clear();
        }
        return snapshot_;
    }

    std::optional<records::ScoreForecast> kept(const records::RecordsVersion &now, exam::TitleLevel level,
                                               const QDate &day) const {
        // A stale version yields nothing even if the map still holds an entry, since the map is
        // cleared only when the snapshot is next reread.
        if (!(version_ == now))
            return std::nullopt;
        const auto it = forecasts_.find({int(level), day});
        return it == forecasts_.end() ? std::nullopt : std::optional<records::ScoreForecast>(it->second);
    }
    void keep(const ForecastInput &input, const records::ScoreForecast &f) {
        // If the records changed while the forecast was being computed on another thread, the
        // result is discarded instead of being filed under the newer version.
        if (version_ == input.version)
            forecasts_[{int(input.level), input.day}] = f;
    }

private:
    db::Connection &c;
    std::shared_ptr<const PaperPools> pools_;
    quint64 poolsGeneration_ = 0;
    std::shared_ptr<const records::RecordsSnapshot> snapshot_;
    records::RecordsVersion version_;
    std::map<std::pair<int, QDate>, records::ScoreForecast> forecasts_;
};

// For each draw of the level's paper, the forecast sums every pool question's chance on `day` and
// counts the questions never answered. Each part is then described by its question count, points
// per question, mean chance and unseen share, and forecastScore combines the parts. A kind with no
// pool, or an empty one, is skipped.
records::ScoreForecast forecastOf(const records::RecordsSnapshot &records, const PaperPools &pools,
                                  exam::TitleLevel level, const QDate &day) {
    std::vector<records::PartChance> parts;
    for (const exam::PaperDraw &draw : exam::paperDraws(level)) {
        const auto found = pools.find(draw.kind);
        if (found == pools.end() || found->second.questions.empty())
            continue;
        const PartPool &pool = found->second;
        // This empty evidence stands in for questions with no record, so every question in the
        // pool still adds a chance.
        static const records::QuestionEvidence none;
        double sum = 0, unseen = 0;
        for (const records::QuestionKey &q : pool.questions) {
            const records::QuestionEvidence *e = records.find(q);
            sum += records::chanceOnDay(e ? *e : none, records.prior, day, records::guessChance(q.levelType));
            if (!e)
                ++unseen;
        }
        const double n = double(pool.questions.size());
        // A group part draws groups: its questions are the groups' sub-questions, as many as the
        // groups hold on average.
        const double questions = draw.kind == 1 || draw.kind == 2
                                     ? double(draw.items)
                                     : double(draw.items) * n / double(std::max<qint64>(1, pool.groups));
        // Points per question come from the part's nominal hundredths; for example, 2000
        // hundredths over 20 questions is 1 point each.
        parts.push_back({questions,
                         double(exam::nominalHundredths(draw.kind, draw.items, level, 0)) / 100.0 / questions,
                         sum / n, unseen / n});
    }
    return records::forecastScore(parts, records.prior);
}

} // namespace

ForecastInput forecastInput(db::DataModule &dm, exam::TitleLevel level, const QDate &day) {
    ForecastStore &st = dm.store<ForecastStore>();
    ForecastInput in;
    // The version is read first and the snapshot is stored under it, so keepForecast can later
    // tell whether the records moved on while the forecast was computed.
    in.version = records::recordsVersion(dm);
    in.records = st.snapshot(dm, in.version);
    in.pools = st.pools();
    in.level = level;
    in.day = day;
    return in;
}

records::ScoreForecast forecastFrom(const ForecastInput &input) {
    // Both pointers are dereferenced, so `input` must come from forecastInput.
    return forecastOf(*input.records, *input.pools, input.level, input.day);
}

std::optional<records::ScoreForecast> keptForecast(db::DataModule &dm, exam::TitleLevel level,
                                                   const QDate &day) {
    return dm.store<ForecastStore>().kept(records::recordsVersion(dm), level, day);
}

void keepForecast(db::DataModule &dm, const ForecastInput &input, const records::ScoreForecast &forecast) {
    dm.store<ForecastStore>().keep(input, forecast);
}

records::ScoreForecast predictedScore(db::DataModule &dm, exam::TitleLevel level, const QDate &day) {
    if (const std::optional<records::ScoreForecast> kept = keptForecast(dm, level, day))
        return *kept;
    const ForecastInput input = forecastInput(dm, level, day);
    const records::ScoreForecast f = forecastFrom(input);
    keepForecast(dm, input, f);
    return f;
}

records::ScoreForecast predictedScore(db::DataModule &dm, const records::RecordsSnapshot &records,
                                      exam::TitleLevel level, const QDate &day) {
    // The pools still come from the store, but nothing is kept, because the given snapshot need
    // not match the current records version.
    return forecastOf(records, *dm.store<ForecastStore>().pools(), level, day);
}

} // namespace quelvo::plan
