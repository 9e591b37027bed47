/*
 * Draws practice sets and scores them. drawSet first turns the chosen source into a set of keys to
 * keep or a set to drop. It then queries each requested kind's question table, limited to the
 * chosen chapters. The pool is either partly shuffled from a seed or sorted in chapter order, then
 * cut to the requested count. setResult counts right and answered answers per chapter and keeps
 * the three weakest with their titles. text formats the result for display. The queries share one
 * store per data module.
 */
#include "core/practice/practiceset.h"

#include "core/base/durationtext.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace quelvo::practice {

namespace {

// The sets' statements, prepared once per text (the scope's list of chapters comes in sizes).
class SetStore : public db::Store {
public:
    explicit SetStore(db::DataModule &dm)
        : db::Store(dm.connection),
          answered(dm.connection, QStringLiteral("select distinct LEVEL_TYPE, LEVEL_ID from study_answer")),
          wrongLastTime(
              dm.connection,
              QStringLiteral("select LEVEL_TYPE, LEVEL_ID from study_answer a where IS_RIGHT=0 and "
                             "rowid=(select max(rowid) from study_answer b where b.LEVEL_TYPE=a.LEVEL_TYPE "
                             "and b.LEVEL_ID=a.LEVEL_ID)")),
          favourites(
              dm.connection,
              QStringLiteral("select distinct LEVEL_TYPE, LEVEL_ID from tbl_collect where FUNCTION_TYPE=1")),
          chapterTitle(
              dm.connection,
              QStringLiteral("select TREE_TITLE from ICOM_QUESTION_TREE_TABLE where TREE_ID=? limit 1")) {}
    db::Statement answered, wrongLastTime, favourites, chapterTitle;
};

// The rows of a kind's table that are questions (not the stems of groups).
QString questionCondition(qint64 kind) {
    // For kinds 3 and 8, rows with UPPER_LEVEL_ID -1 are left out. Kind 4 keeps such rows only
    // when their level_type is 1 or 2. Every other kind keeps all rows, since "1" is always true.
    switch (kind) {
    case 3:
    case 8:
        return QStringLiteral("a.UPPER_LEVEL_ID <> -1");
    case 4:
        return QStringLiteral("(a.UPPER_LEVEL_ID <> -1 or a.level_type in (1, 2))");
    default:
        return QStringLiteral("1");
    }
}

struct Candidate {
    SetQuestion q;
    // The chapter's smallest ORDERNUMBER. Only the ChapterOrder sort reads it.
    qint64 chapterOrder = 0;
};

std::set<records::QuestionKey> keysOf(db::Statement &s) {
    std::set<records::QuestionKey> keys;
    for (const db::Result::Row r : s.rows())
        keys.insert({db::toInteger(r.value(0), QString()), db::toInteger(r.value(1), QString())});
    return keys;
}

} // namespace

SetRequest randomPracticeRequest() {
    return SetRequest();
}

std::vector<SetQuestion> drawSet(db::DataModule &dm, const SetRequest &request, quint32 seed) {
    SetStore &st = dm.store<SetStore>();
    // The candidate's history narrows the pool first: a set of its own keys.
    std::optional<std::set<records::QuestionKey>> only, without;
    switch (request.source) {
    case SetSource::All:
        break;
    case SetSource::NotDone:
        without = keysOf(st.answered);
        break;
    case SetSource::WrongLastTime:
        only = keysOf(st.wrongLastTime);
        break;
    case SetSource::Favourites:
        only = keysOf(st.favourites);
        break;
    case SetSource::Due: {
        only.emplace();
        for (const records::QuestionKey &k : records::dueQuestions(dm, QDate::currentDate(), 1000000))
            only->insert(k);
        break;
    }
    case SetSource::OpenMistakes: {
        only.emplace();
        for (const records::Mistake &m : records::openMistakes(dm))
            only->insert(m.question);
        break;
    }
    }
    // An empty `only` set lets nothing through, so no table is queried. An empty `without` set
    // filters nothing.
    if (only && only->empty())
        return {};

    // Built once and bound unchanged to every kind's query.
    const db::ValueList scope = db::valueList(request.chapters);
    std::vector<Candidate> pool;
    for (const qint64 kind : kSetKinds) {
        if (!request.kinds.count(kind))
            continue;
        const QString table = db::levelTable(kind);
        if (table.isEmpty())
            continue;
        QString sql =
            QStringLiteral("select a.LEVEL_ID, a.TREE_ID, a.LEVEL_CODE, (select min(ORDERNUMBER) from "
                           "ICOM_QUESTION_TREE_TABLE t where t.TREE_ID=a.TREE_ID) from %1 a where %2")
                .arg(table, questionCondition(kind));
        std::vector<QVariant> params;
        if (!request.chapters.empty()) {
            // With no chapters the TREE_ID clause is left out, so the whole table is in scope.
            sql += QStringLiteral(" and a.TREE_ID in (%1)").arg(scope.placeholders);
            params = scope.values;
        }
        for (const db::Result::Row r : st.statement(sql).rows(params)) {
            const records::QuestionKey key{kind, db::toInteger(r.value(0), QString())};
            // The history filter runs on the fetched rows, not in the SQL.
            if ((only && !only->count(key)) || (without && without->count(key)))
                continue;
            pool.push_back({{key, db::toInteger(r.value(1), QString()), db::toInteger(r.value(2), QString())},
                            db::toInteger(r.value(3), QString())});
        }
    }
    // A negative count becomes 0, which gives an empty set. This function clamps only to
    // 0…kMaxSetSize, not to kMinSetSize.
    const size_t count = size_t(std::clamp(request.count, 0, kMaxSetSize));
    if (request.order == SetOrder::Random) {
        std::mt19937 random(seed);
        // A partial shuffle: the first `count` places are a uniform sample in a random order.
        for (size_t i = 0; i < std::min(count, pool.size()); ++i) {
            std::uniform_int_distribution<size_t> pick(i, pool.size() - 1);
            std::swap(pool[i], pool[pick(random)]);
        }
    } else {
        // Chapter order comes first. The tree id breaks ties between chapters with equal
        // ORDERNUMBER, then the LEVEL_CODE number, then the key, so the order is total.
        std::sort(pool.begin(), pool.end(), [](const Candidate &a, const Candidate &b) {
            return std::tie(a.chapterOrder, a.q.treeId, a.q.chapterNumber, a.q.key) <
                   std::tie(b.chapterOrder, b.q.treeId, b.q.chapterNumber, b.q.key);
        });
    }
    pool.resize(std::min(count, pool.size()));
    std::vector<SetQuestion> set;
    set.reserve(pool.size());
    for (const Candidate &c : pool)
        set.push_back(c.q);
    return set;
}

SetResult setResult(db::DataModule &dm, const std::vector<SetQuestion> &set,
                    const std::map<records::QuestionKey, bool> &counted) {
    SetResult r;
    r.total = int(set.size());
    std::map<qint64, SetResult::Chapter> chapters;
    for (const SetQuestion &q : set) {
        // Questions absent from `counted` count only toward the total. A question listed twice in
        // the set is counted twice.
        const auto found = counted.find(q.key);
        if (found == counted.end())
            continue;
        ++r.answered;
        SetResult::Chapter &c = chapters[q.treeId];
        c.treeId = q.treeId;
        ++c.answered;
        if (found->second) {
            ++r.right;
            ++c.right;
        }
    }
    std::vector<SetResult::Chapter> ranked;
    for (auto &[id, c] : chapters)
        if (c.right < c.answered) // a chapter answered all right is not weak
            ranked.push_back(c);
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const SetResult::Chapter &a, const SetResult::Chapter &b) {
            // Compares right/answered by cross-multiplying in 64 bits, with no division. 1/4
            // against 2/5 gives 5 < 8, so 1/4 ranks first. Equal shares put the chapter with more
            // answers first, so 3/6 comes before 1/2. The stable sort leaves other ties in tree-id
            // order from the map.
            return qint64(a.right) * b.answered < qint64(b.right) * a.answered ||
                   (qint64(a.right) * b.answered == qint64(b.right) * a.answered && a.answered > b.answered);
        });
    // Keeps at most three chapters.
    ranked.resize(std::min<size_t>(3, ranked.size()));
    SetStore &st = dm.store<SetStore>();
    for (SetResult::Chapter &c : ranked) {
        const db::Result title = st.chapterTitle.rows({c.treeId});
        // A chapter the tree no longer has is titled with its id.
        c.title = title.empty() ? QStringLiteral("章节 %1").arg(c.treeId)
                                : title.front().asString(QStringLiteral("TREE_TITLE"));
    }
    r.weakest = std::move(ranked);
    return r;
}

QString SetResult::text(qint64 seconds) const {
    QString s = QStringLiteral("答对 %1 / %2 题").arg(right).arg(total);
    // Rounded to the nearest whole percent, so 2 of 3 shows 67%. It is written only when something
    // was answered, which avoids dividing by zero.
    if (answered > 0)
        s += QStringLiteral("（正确率 %1%）").arg(qint64(std::llround(100.0 * right / answered)));
    if (answered < total)
        s += QStringLiteral("，%1 题未答").arg(total - answered);
    s += QStringLiteral("，用时 ") + durationText(seconds);
    if (!weakest.empty()) {
        // Lines are separated by "\r".
        s += QStringLiteral("\r最需要加强的章节：");
        for (const Chapter &c : weakest)
            s += QStringLiteral("\r  %1（答对 %2 / %3）").arg(c.title).arg(c.right).arg(c.answered);
    }
    return s;
}

} // namespace quelvo::practice
