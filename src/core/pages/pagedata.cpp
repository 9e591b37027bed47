#include "core/pages/pagedata.h"

#include "core/database/datamodule.h"

namespace quelvo::pages {

namespace {
// The statements of question pages, prepared once per text.
class PageStore : public db::Store {
public:
    explicit PageStore(db::DataModule &dm) : db::Store(dm.connection) {}
};
} // namespace

Selection Selection::unionAll(const Selection &other) const {
    Selection s{sql + QStringLiteral(" union all ") + other.sql, params};
    s.params.insert(s.params.end(), other.params.begin(), other.params.end());
    return s;
}

std::vector<QuestionRow> QuestionRow::readAll(const db::Result &q) {
    const int levelId = q.columnIndex(QStringLiteral("LEVEL_ID"));
    const int code = q.columnIndex(QStringLiteral("LEVEL_CODE"));
    const int value = q.columnIndex(QStringLiteral("LEVEL_VALUE"));
    const int explain = q.columnIndex(QStringLiteral("EXPLAIN_VALUE"));
    const int answer = q.columnIndex(QStringLiteral("ANSWER"));
    const int levelType = q.columnIndex(QStringLiteral("level_type"));
    const int upper = q.columnIndex(QStringLiteral("UPPER_LEVEL_ID"));
    const int config = q.columnIndex(QStringLiteral("config_id"));
    const int answerCount = q.columnIndex(QStringLiteral("Answer_Count"));
    const int treeId = q.columnIndex(QStringLiteral("TREE_ID"));
    std::vector<QuestionRow> rows;
    rows.reserve(size_t(q.size()));
    for (const db::Result::Row r : q) {
        auto text = [&](int column) { return column < 0 ? QString() : db::toText(r.value(column)); };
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
            row.answerCount = db::toInteger(r.value(answerCount), QStringLiteral("Answer_Count"));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString RowSet::rowsSql() const {
    return QStringLiteral("select * from ") + from + QStringLiteral(" where ") + where +
           QStringLiteral(" order by ") + order;
}

Selection RowSet::select(const QString &column) const {
    return {QStringLiteral("select ") + column + QStringLiteral(" from ") + from + QStringLiteral(" where ") +
                where,
            params};
}

Selection RowSet::subIds(const QString &levelTable) const {
    const Selection stems = ids();
    return {QStringLiteral("select LEVEL_ID from ") + levelTable +
                QStringLiteral(" where UPPER_LEVEL_ID in (") + stems.sql + QStringLiteral(")"),
            stems.params};
}

PageData::PageData(db::DataModule &dm, QString captionType)
    : store_(dm.store<PageStore>()), captionType_(std::move(captionType)) {}

std::vector<QuestionRow> PageData::rows(const RowSet &set) {
    return QuestionRow::readAll(store_.statement(set.rowsSql()).rows(set.params));
}

void PageData::loadOptions(const QString &optionTable, const Selection &ids) {
    // The index on (LEVEL_ID, QUESTION_CODE) gives each question's options in letter order.
    const db::Result q =
        store_
            .statement(QStringLiteral(
                           "select LEVEL_ID, QUESTION_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ") +
                       optionTable + QStringLiteral(" where LEVEL_ID in (") + ids.sql +
                       QStringLiteral(") order by LEVEL_ID, QUESTION_CODE"))
            .rows(ids.params);
    // The rows come grouped by question: one lookup per question, not per option.
    QVariant lastId;
    std::vector<OptionData> *list = nullptr;
    for (const db::Result::Row r : q) {
        const QVariant id = r.value(0);
        if (!list || id != lastId) {
            list = &options_[db::toText(id)];
            lastId = id;
        }
        OptionData o;
        o.optionId = db::toText(r.value(1));
        o.letter = db::toText(r.value(2));
        o.text = db::toText(r.value(3));
        o.right = db::toInteger(r.value(4), QStringLiteral("IF_RIGHT")) == 1;
        list->push_back(std::move(o));
    }
}

void PageData::loadChildren(const QString &levelTable, const Selection &stemIds) {
    const db::Result q = store_
                             .statement(QStringLiteral("select * from ") + levelTable +
                                        QStringLiteral(" where UPPER_LEVEL_ID in (") + stemIds.sql +
                                        QStringLiteral(") order by UPPER_LEVEL_ID, config_id, LEVEL_CODE"))
                             .rows(stemIds.params);
    for (QuestionRow &row : QuestionRow::readAll(q))
        children_[row.upper].push_back(std::move(row));
}

void PageData::loadById(const QString &levelTable, const Selection &ids) {
    const db::Result q =
        store_
            .statement(QStringLiteral("select * from ") + levelTable +
                       QStringLiteral(" where LEVEL_ID in (") + ids.sql + QStringLiteral(")"))
            .rows(ids.params);
    for (QuestionRow &row : QuestionRow::readAll(q))
        if (!byId_.contains(row.levelId))
            byId_.insert(row.levelId, std::move(row));
}

const std::vector<OptionData> &PageData::options(const QString &id) const {
    static const std::vector<OptionData> none;
    const auto it = options_.constFind(id);
    return it == options_.constEnd() ? none : *it;
}

const std::vector<QuestionRow> &PageData::children(const QString &stemId) const {
    static const std::vector<QuestionRow> none;
    const auto it = children_.constFind(stemId);
    return it == children_.constEnd() ? none : *it;
}

const QuestionRow *PageData::byId(const QString &id) const {
    const auto it = byId_.constFind(id);
    return it == byId_.constEnd() ? nullptr : &*it;
}

void PageData::loadMarks() {
    marksLoaded_ = true;
    const db::Result q =
        store_
            .statement(QStringLiteral("select LEVEL_ID, FUNCTION_TYPE, count(*) from tbl_collect "
                                      "where LEVEL_TYPE=? and FUNCTION_TYPE in (1,2) group by "
                                      "LEVEL_ID, FUNCTION_TYPE"))
            .rows({captionType_});
    for (const db::Result::Row r : q) {
        auto &counts = marks_[db::toText(r.value(0))];
        const qint64 n = db::toInteger(r.value(2), QStringLiteral("count"));
        if (db::toInteger(r.value(1), QStringLiteral("FUNCTION_TYPE")) == 1)
            counts.first = n;
        else
            counts.second = n;
    }
}

qint64 PageData::favourites(const QString &id) {
    if (!marksLoaded_)
        loadMarks();
    return marks_.value(id).first;
}

qint64 PageData::notes(const QString &id) {
    if (!marksLoaded_)
        loadMarks();
    return marks_.value(id).second;
}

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
    const qint64 key = configId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto it = titles_.constFind(key);
    if (it == titles_.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace quelvo::pages
