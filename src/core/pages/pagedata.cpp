#include "core/pages/pagedata.h"

#include "core/database/query.h"

namespace quelvo::pages {

using db::Query;

std::vector<QuestionRow> QuestionRow::readAll(const Query &q) {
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
    rows.reserve(size_t(q.recordCount()));
    for (int r = 0; r < q.recordCount(); ++r) {
        auto text = [&](int column) { return column < 0 ? QString() : Query::toText(q.valueAt(r, column)); };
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
            row.answerCount = Query::toInteger(q.valueAt(r, answerCount), QStringLiteral("Answer_Count"));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString RowSet::rowsSql() const {
    return QStringLiteral("select * from ") + from + QStringLiteral(" where ") + where +
           QStringLiteral(" order by ") + order;
}

QString RowSet::select(const QString &column) const {
    return QStringLiteral("select ") + column + QStringLiteral(" from ") + from + QStringLiteral(" where ") +
           where;
}

QString RowSet::subIds(const QString &levelTable) const {
    return QStringLiteral("select LEVEL_ID from ") + levelTable +
           QStringLiteral(" where UPPER_LEVEL_ID in (") + ids() + QStringLiteral(")");
}

PageData::PageData(db::Connection &connection, QString captionType)
    : connection_(connection), captionType_(std::move(captionType)) {}

std::vector<QuestionRow> PageData::rows(const RowSet &set) {
    Query q(connection_, QStringLiteral("page rows"));
    q.reopen(set.rowsSql());
    return QuestionRow::readAll(q);
}

void PageData::loadOptions(const QString &optionTable, const QString &idsSql) {
    Query q(connection_, QStringLiteral("page options"));
    // The index on (LEVEL_ID, QUESTION_CODE) gives each question's options in letter order.
    q.reopen(QStringLiteral("select LEVEL_ID, QUESTION_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ") +
             optionTable + QStringLiteral(" where LEVEL_ID in (") + idsSql +
             QStringLiteral(") order by LEVEL_ID, QUESTION_CODE"));
    // The rows come grouped by question: one lookup per question, not per option.
    QVariant lastId;
    std::vector<OptionData> *list = nullptr;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant id = q.valueAt(r, 0);
        if (!list || id != lastId) {
            list = &options_[Query::toText(id)];
            lastId = id;
        }
        OptionData o;
        o.optionId = Query::toText(q.valueAt(r, 1));
        o.letter = Query::toText(q.valueAt(r, 2));
        o.text = Query::toText(q.valueAt(r, 3));
        o.right = Query::toInteger(q.valueAt(r, 4), QStringLiteral("IF_RIGHT")) == 1;
        list->push_back(std::move(o));
    }
}

void PageData::loadChildren(const QString &levelTable, const QString &stemIdsSql) {
    Query q(connection_, QStringLiteral("page sub-questions"));
    q.reopen(QStringLiteral("select * from ") + levelTable + QStringLiteral(" where UPPER_LEVEL_ID in (") +
             stemIdsSql + QStringLiteral(") order by UPPER_LEVEL_ID, config_id, LEVEL_CODE"));
    for (QuestionRow &row : QuestionRow::readAll(q))
        children_[row.upper].push_back(std::move(row));
}

void PageData::loadById(const QString &levelTable, const QString &idsSql) {
    Query q(connection_, QStringLiteral("page stems"));
    q.reopen(QStringLiteral("select * from ") + levelTable + QStringLiteral(" where LEVEL_ID in (") + idsSql +
             QStringLiteral(")"));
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
    Query q(connection_, QStringLiteral("page marks"));
    q.reopen(QStringLiteral("select LEVEL_ID, FUNCTION_TYPE, count(*) from tbl_collect where LEVEL_TYPE=") +
             captionType_ + QStringLiteral(" and FUNCTION_TYPE in (1,2) group by LEVEL_ID, FUNCTION_TYPE"));
    for (int r = 0; r < q.recordCount(); ++r) {
        auto &counts = marks_[Query::toText(q.valueAt(r, 0))];
        const qint64 n = Query::toInteger(q.valueAt(r, 2), QStringLiteral("count"));
        if (Query::toInteger(q.valueAt(r, 1), QStringLiteral("FUNCTION_TYPE")) == 1)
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
        Query q(connection_, QStringLiteral("page headings"));
        q.reopen(QStringLiteral("select b.CONFIG_ID, c.SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_CONFIG b, "
                                "ICOM_SUBJECT_TYPE_TABLE c where b.SUBJECT_TYPE_ID = c.SUBJECT_TYPE_ID "
                                "order by b.rowid, c.rowid"));
        for (int r = 0; r < q.recordCount(); ++r) {
            const QVariant config = q.valueAt(r, 0);
            if (config.isNull())
                continue;
            const qint64 key = Query::toInteger(config, QStringLiteral("CONFIG_ID"));
            if (!titles_.contains(key))
                titles_.insert(key, Query::toText(q.valueAt(r, 1)));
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
