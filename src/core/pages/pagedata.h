#pragma once
// The data of one question page, read in a fixed number of statements however many questions
// the page holds: its rows, the sub-questions of its stems, the stems of its sub-questions, the
// options of its questions, the mark counts behind the button captions and the type headings.
// A page states its rows once (a RowSet); the other statements select by that same set.
#include "core/pages/idmap.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace quelvo::db {
class DataModule;
class Statement;
class Store;
} // namespace quelvo::db

namespace quelvo::pages {

// One level-table row, with the fields the page templates use, as the row's query names them.
struct QuestionRow {
    QString levelId;        // LEVEL_ID
    QString code;           // LEVEL_CODE
    QString value;          // LEVEL_VALUE
    QString explain;        // EXPLAIN_VALUE
    QString answer;         // ANSWER (B-type and exercise tables)
    QString levelType;      // level_type (answer mode of a stem, kind of an exercise item)
    QString upper;          // UPPER_LEVEL_ID
    QString config;         // config_id
    QString treeId;         // TREE_ID
    qint64 answerCount = 0; // Answer_Count (B-type stems)

    // Every row statement `s` gives with `params` bound; a field its rows lack reads as empty.
    static std::vector<QuestionRow> readAll(db::Statement &s, const std::vector<QVariant> &params);
};

// One option of a choice question, in letter order.
struct OptionData {
    QString optionId; // QUESTION_ID
    QString letter;   // QUESTION_CODE
    QString text;     // QUESTION_VALUE
    bool right = false;
};

// A statement selecting one column, with the values bound to its parameters ("?", in order):
// used inside another statement as "… in (<sql>)".
struct Selection {
    QString sql;
    std::vector<QVariant> params;
    // Both selections' rows.
    Selection unionAll(const Selection &other) const;
};

// The rows a page shows: "select * from <from> where <where> order by <order>", the condition's
// parameters bound to `params`. `id` names the LEVEL_ID column (qualified when `from` is a join).
struct RowSet {
    QString from;
    QString where;
    QString order;
    QString id = QStringLiteral("LEVEL_ID");
    std::vector<QVariant> params;

    QString rowsSql() const;
    // "select <column> from <from> where <where>": the ids (or stem ids) of the same rows.
    Selection select(const QString &column) const;
    Selection ids() const { return select(id); }
    // The ids of the rows of `levelTable` whose stem is one of these rows.
    Selection subIds(const QString &levelTable) const;
};

class PageData {
public:
    // `captionType` is the LEVEL_TYPE under which favourites and notes caption the buttons. The
    // statements are those of the pages' store of `dm`, each text prepared once.
    PageData(db::DataModule &dm, QString captionType);

    std::vector<QuestionRow> rows(const RowSet &set);
    // The options of the questions whose ids `ids` selects, from `optionTable`.
    void loadOptions(const QString &optionTable, const Selection &ids);
    // The rows of `levelTable` whose UPPER_LEVEL_ID `stemIds` selects, each stem's in page
    // order (config_id, LEVEL_CODE).
    void loadChildren(const QString &levelTable, const Selection &stemIds);
    // The rows of `levelTable` whose LEVEL_ID `ids` selects (the first row of an id counts).
    void loadById(const QString &levelTable, const Selection &ids);

    const std::vector<OptionData> &options(const QString &id) const;
    const std::vector<QuestionRow> &children(const QString &stemId) const;
    const QuestionRow *byId(const QString &id) const;

    // Favourites (FUNCTION_TYPE 1) and notes (2) of question `id`; read in one statement on
    // first use.
    qint64 favourites(const QString &id);
    qint64 notes(const QString &id);
    // The title of type configuration `configId`; read in one statement on first use.
    std::optional<QString> typeTitle(const QString &configId);

private:
    void loadMarks();

    db::Store &store_;
    QString captionType_;
    IdMap<std::vector<OptionData>> options_;
    IdMap<std::vector<QuestionRow>> children_;
    IdMap<QuestionRow> byId_;
    bool marksLoaded_ = false;
    IdMap<std::pair<qint64, qint64>> marks_;
    bool titlesLoaded_ = false;
    QHash<qint64, QString> titles_;
};

} // namespace quelvo::pages
