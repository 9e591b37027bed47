/*
 * Reads everything one question page shows through a fixed set of prepared statements. A RowSet
 * states the page's rows once, and its Selections (SQL text plus parameters in "?" order) are
 * spliced into the "in (…)" of the options, children and by-id statements. Each load call fills a
 * map keyed by id, which options(), children() and byId() then read, giving an empty list or null
 * for an id never loaded. Mark counts and type titles are read on the first request and kept for
 * the life of the object.
 */
#include "core/pages/pagedata.h"

#include "core/database/datamodule.h"

namespace quelvo::pages {

namespace {
// The statements of question pages, prepared once per text.
class PageStore : public db::Store {
public:
    explicit PageStore(db::DataModule &dm) : db::Store(dm.connection) {}
};
// Ends a read however its loop is left: a damaged value throws mid-read, and a read left open
// would hold the file's read lock.
class ReadEnd {
public:
    explicit ReadEnd(db::Statement &s) : s_(s) {}
    ~ReadEnd() { s_.done(); }
    ReadEnd(const ReadEnd &) = delete;
    // Not copyable: a copy would call done() a second time on the same statement.
    ReadEnd &operator=(const ReadEnd &) = delete;

private:
    db::Statement &s_;
};
} // namespace

// The parameters keep the order of the "?" marks in the joined text, this selection's first. For
// example, "select a from t where x=?" [1] joined with "select b from u where y=?" [2] binds [1,
// 2].
Selection Selection::unionAll(const Selection &other) const {
    Selection s{sql + QStringLiteral(" union all ") + other.sql, params};
    s.params.insert(s.params.end(), other.params.begin(), other.params.end());
    return s;
}

// A negative index means the statement has no such column. That field then stays empty, and
// answerCount stays 0.
std::vector<QuestionRow> QuestionRow::readAll(db::Statement &s, const std::vector<QVariant> &params) {
    // Read straight from the statement: a page's rows are many, and only these fields are used.
    const int levelId = s.columnIndex(QStringLiteral("LEVEL_ID"));
    const int code = s.columnIndex(QStringLiteral("LEVEL_CODE"));
    const int value = s.columnIndex(QStringLiteral("LEVEL_VALUE"));
    const int explain = s.columnIndex(QStringLiteral("EXPLAIN_VALUE"));
    const int answer = s.columnIndex(QStringLiteral("ANSWER"));
    const int levelType = s.columnIndex(QStringLiteral("level_type"));
    const int upper = s.columnIndex(QStringLiteral("UPPER_LEVEL_ID"));
    const int config = s.columnIndex(QStringLiteral("config_id"));
    const int answerCount = s.columnIndex(QStringLiteral("Answer_Count"));
    const int treeId = s.columnIndex(QStringLiteral("TREE_ID"));
    auto text = [&](int column) { return column < 0 ? QString() : s.textValue(column); };
    std::vector<QuestionRow> rows;
    // Set up before query(), so done() also runs when query() or a value read throws.
    const ReadEnd end(s);
    for (bool more = s.query(params); more; more = s.next()) {
        QuestionRow row;
        row.levelId = text(levelId);
        row.code = text(code);
        row.value = text(value);
        row.explain = text(explain);
        row.answer = text(answer);
        row.levelType = text(levelType);
        row.upper = text(upper);
        row.config = text(config);
        row.treeId = text(treeId);
        if (answerCount >= 0)
            row.answerCount = s.integerValue(answerCount, QStringLiteral("Answer_Count"));
        rows.push_back(std::move(row));
    }
    return rows;
}

// For example, from "t", where "TREE_ID=?" and order "LEVEL_CODE" give "select * from t where
// TREE_ID=? order by LEVEL_CODE", with params bound by rows().
QString RowSet::rowsSql() const {
    return QStringLiteral("select * from ") + from + QStringLiteral(" where ") + where +
           QStringLiteral(" order by ") + order;
}

// No order by clause, because the text is meant to go inside "in (…)".
Selection RowSet::select(const QString &column) const {
    return {QStringLiteral("select ") + column + QStringLiteral(" from ") + from + QStringLiteral(" where ") +
                where,
            params};
}

// Nests the ids selection inside an outer statement, so the parameters are the stems' own and no
// new ones are added.
Selection RowSet::subIds(const QString &levelTable) const {
    const Selection stems = ids();
    return {QStringLiteral("select LEVEL_ID from ") + levelTable +
                QStringLiteral(" where UPPER_LEVEL_ID in (") + stems.sql + QStringLiteral(")"),
            stems.params};
}

PageData::PageData(db::DataModule &dm, QString captionType)
    : store_(dm.store<PageStore>()), captionType_(std::move(captionType)) {}

std::vector<QuestionRow> PageData::rows(const RowSet &set) {
    return QuestionRow::readAll(store_.statement(set.rowsSql()), set.params);
}

// Options are appended to the lists already held for each id, so loading the same ids twice lists
// their options twice.
void PageData::loadOptions(const QString &optionTable, const Selection &ids) {
    // The index on (LEVEL_ID, QUESTION_CODE) gives each question's options in letter order.
    db::Statement &s = store_.statement(
        QStringLiteral("select LEVEL_ID, QUESTION_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ") +
        optionTable + QStringLiteral(" where LEVEL_ID in (") + ids.sql +
        QStringLiteral(") order by LEVEL_ID, QUESTION_CODE"));
    // The rows come grouped by question: one lookup per question, not per option.
    QString lastId;
    std::vector<OptionData> *list = nullptr;
    const ReadEnd end(s);
    for (bool more = s.query(ids.params); more; more = s.next()) {
        QString id = s.textValue(0);
        // The null check makes the first row look up its list even when its id equals the empty
        // lastId. The pointer is fetched again each time the id changes, so it is used only until
        // the next key is inserted.
        if (!list || id != lastId) {
            list = &options_[id];
            lastId = std::move(id);
        }
        OptionData o;
        o.optionId = s.textValue(1);
        o.letter = s.textValue(2);
        o.text = s.textValue(3);
        // Only the value 1 marks a right option; any other value reads as wrong.
        o.right = s.integerValue(4, QStringLiteral("IF_RIGHT")) == 1;
        list->push_back(std::move(o));
    }
}

// Rows are appended per UPPER_LEVEL_ID in the statement's order, so each stem's list keeps
// config_id, LEVEL_CODE order across the page. readAll ends the read itself.
void PageData::loadChildren(const QString &levelTable, const Selection &stemIds) {
    db::Statement &s = store_.statement(QStringLiteral("select * from ") + levelTable +
                                        QStringLiteral(" where UPPER_LEVEL_ID in (") + stemIds.sql +
                                        QStringLiteral(") order by UPPER_LEVEL_ID, config_id, LEVEL_CODE"));
    for (QuestionRow &row : QuestionRow::readAll(s, stemIds.params))
        children_[row.upper].push_back(std::move(row));
}

// An id already held, whether from this read or an earlier call, keeps its first row.
void PageData::loadById(const QString &levelTable, const Selection &ids) {
    db::Statement &s =
        store_.statement(QStringLiteral("select * from ") + levelTable +
                         QStringLiteral(" where LEVEL_ID in (") + ids.sql + QStringLiteral(")"));
    for (QuestionRow &row : QuestionRow::readAll(s, ids.params))
        if (!byId_.contains(row.levelId))
            byId_[row.levelId] = std::move(row);
}

const std::vector<OptionData> &PageData::options(const QString &id) const {
    static const std::vector<OptionData> none;
    const auto *found = options_.find(id);
    return found ? *found : none;
}

const std::vector<QuestionRow> &PageData::children(const QString &stemId) const {
    static const std::vector<QuestionRow> none;
    const auto *found = children_.find(stemId);
    return found ? *found : none;
}

// Null when no loaded row has this id.
const QuestionRow *PageData::byId(const QString &id) const {
    return byId_.find(id);
}

// The flag is set before the read, so the statement runs at most once even if it throws. For
// example, rows (A,1,3) and (A,2,5) give marks_[A] = {3, 5}.
void PageData::loadMarks() {
    marksLoaded_ = true;
    db::Statement &s =
        store_.statement(QStringLiteral("select LEVEL_ID, FUNCTION_TYPE, count(*) from tbl_collect "
                                        "where LEVEL_TYPE=? and FUNCTION_TYPE in (1,2) group by "
                                        "LEVEL_ID, FUNCTION_TYPE"));
    const ReadEnd end(s);
    for (bool more = s.query({captionType_}); more; more = s.next()) {
        auto &counts = marks_[s.textValue(0)];
        const qint64 n = s.integer(2);
        // FUNCTION_TYPE 1 counts favourites; the only other value the statement selects, 2, counts
        // notes.
        if (s.integerValue(1, QStringLiteral("FUNCTION_TYPE")) == 1)
            counts.first = n;
        else
            counts.second = n;
    }
}

qint64 PageData::favourites(const QString &id) {
    if (!marksLoaded_)
        loadMarks();
    const auto *counts = marks_.find(id);
    return counts ? counts->first : 0;
}

qint64 PageData::notes(const QString &id) {
    if (!marksLoaded_)
        loadMarks();
    const auto *counts = marks_.find(id);
    return counts ? counts->second : 0;
}

// Titles are read once, in rowid order; a CONFIG_ID with several titles keeps the first, and a
// null CONFIG_ID is skipped.
std::optional<QString> PageData::typeTitle(const QString &configId) {
    if (!titlesLoaded_) {
        titlesLoaded_ = true;
        const db::Result q =
            store_
                .statement(QStringLiteral(
                    "select b.CONFIG_ID, c.SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_CONFIG b, "
                    "ICOM_SUBJECT_TYPE_TABLE c where b.SUBJECT_TYPE_ID = c.SUBJECT_TYPE_ID "
                    "order by b.rowid, c.rowid"))
                .rows();
        for (const db::Result::Row r : q) {
            const QVariant config = r.value(0);
            if (config.isNull())
                continue;
            const qint64 key = db::toInteger(config, QStringLiteral("CONFIG_ID"));
            if (!titles_.contains(key))
                titles_.insert(key, db::toText(r.value(1)));
        }
    }
    bool ok = false;
    // The id must parse whole as an integer: "12" looks up key 12, while "12a" or "" gives no
    // title.
    const qint64 key = configId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto it = titles_.constFind(key);
    if (it == titles_.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace quelvo::pages
