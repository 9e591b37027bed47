/*
 * Builds the display-only HTML of one question from its chapter type. questionView picks the level
 * and option tables by type, and standalone or subQuestion assemble the head through
 * pages::questionHead followed by the options as inputs. A case or exercise sub-question reads its
 * stem row through its upper_level_id and puts the stem's text above the head. The stem's
 * level_type chooses radio buttons or check boxes unless the caller forces a mode. A missing
 * question row gives an empty string, and an unknown type throws db::DbError.
 */
#include "core/records/questionview.h"

#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/database/questiontype.h"
#include "core/pages/questionwriter.h"

namespace quelvo::records {

namespace {

// The question views' statements, prepared once per text; each binds the question's id.
class ViewStore : public db::Store {
public:
    explicit ViewStore(db::DataModule &dm) : db::Store(dm.connection) {}
    // The one parameter is the id as a QVariant, so callers can pass the text id or a row's
    // upper_level_id value unchanged.
    db::Result rows(const QString &sql, const QVariant &id) { return statement(sql).rows({id}); }
};

// The two forms of an inert option input: two blanks before the name for standalone
// questions, one for case sub-questions.
const QString kTwoBlank = QStringLiteral("<input  style=\"cursor:hand;\"  name=\"answer_");
const QString kOneBlank = QStringLiteral("<input  style=\"cursor:hand;\" name=\"answer_");

// Takes LEVEL_ID, LEVEL_CODE and LEVEL_VALUE from a level-table row, which is the kind of row
// every caller passes.
QString head(const db::Result::Row &row) {
    return pages::questionHead(QStringLiteral("<span id=problem_"), row.asString(QStringLiteral("LEVEL_ID")),
                               row.asString(QStringLiteral("LEVEL_CODE")),
                               row.asString(QStringLiteral("LEVEL_VALUE")));
}

// One line per option: input, id, letter, text. `sql` selects the options of the question bound.
QString options(ViewStore &st, const QString &sql, const QString &id, const QString &open,
                pages::Input kind) {
    QString s;
    // Appending the order clause requires `sql` to end in its where clause. Ordering by
    // QUESTION_CODE puts the letters in code order whatever the table's row order. A question with
    // no option rows adds nothing.
    for (const db::Result::Row q : st.rows(sql + QStringLiteral(" order by QUESTION_CODE"), id)) {
        const QString letter = q.asString(QStringLiteral("QUESTION_CODE"));
        // Example: id "12", option row 40, letter "A", radio gives an input named answer_12 with
        // id answer_select_40 and value A, then "A、" and the option text. Every option of one
        // question shares the name, so radio buttons form one group.
        s += open + id + QStringLiteral("\"  id=\"answer_select_") +
             q.asString(QStringLiteral("QUESTION_ID")) +
             (kind == pages::Input::Radio ? QStringLiteral("\" type=\"radio\" value=\"")
                                          : QStringLiteral("\" type=\"checkbox\" value=\"")) +
             letter + QStringLiteral("\" />") + letter + QStringLiteral("、") +
             q.asString(QStringLiteral("QUESTION_VALUE")) + QStringLiteral("</br></br>");
    }
    return s;
}

// A sub-question under its stem: the stem's text, the head, and options by the input kind
// `mode` gives ("0" radio, "1" check boxes, else none).
QString subQuestion(ViewStore &st, const QString &table, const QString &id, const QString &optionSql,
                    const QString &forcedMode, EmptyStemMode emptyStem) {
    // One statement reads both the sub-question and its stem, because a stem lives in the same
    // level table under its own level_id.
    const QString rowSql = QStringLiteral("select * from ") + table + QStringLiteral(" where level_id=?");
    const db::Result row = st.rows(rowSql, id);
    if (row.empty())
        return QString();
    // If no stem row matches the stored upper id, the stem text is left out and `mode` stays as
    // forced. An empty forced mode then shows no inputs.
    const db::Result stem = st.rows(rowSql, row.front().value(QStringLiteral("upper_level_id")));
    QString s;
    QString mode = forcedMode;
    if (!stem.empty()) {
        s += QStringLiteral("<p>") + stem.front().asString(QStringLiteral("LEVEL_VALUE")) +
             QStringLiteral("</p>");
        // A forced mode (from the exercise kinds) wins. Otherwise the stem's level_type decides,
        // and an empty type becomes radio "0" only under EmptyStemMode::Radio.
        if (mode.isEmpty()) {
            mode = stem.front().asString(QStringLiteral("level_type"));
            if (mode.isEmpty() && emptyStem == EmptyStemMode::Radio)
                mode = QStringLiteral("0");
        }
    }
    s += head(row.front());
    if (mode == QStringLiteral("0"))
        s += options(st, optionSql, id, kOneBlank, pages::Input::Radio);
    else if (mode == QStringLiteral("1"))
        s += options(st, optionSql, id, kOneBlank, pages::Input::Check);
    return s;
}

// A standalone question shows its head and options with the two-blank inputs. A missing row
// returns before any option query runs.
QString standalone(ViewStore &st, const QString &rowSql, const QString &id, const QString &optionSql,
                   pages::Input kind) {
    const db::Result row = st.rows(rowSql, id);
    if (row.empty())
        return QString();
    return head(row.front()) + options(st, optionSql, id, kTwoBlank, kind);
}

} // namespace

QString questionView(db::DataModule &dm, qint64 id, qint64 type, EmptyStemMode emptyStem) {
    ViewStore &q = dm.store<ViewStore>();
    // The id goes in as text where it is concatenated into input names. The exercise and B-type
    // lookups below bind the integer directly.
    const QString idText = QString::number(id);
    switch (type) {
    case 1:
        return standalone(q, QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE where level_id=?"), idText,
                          QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=?"),
                          pages::Input::Radio);
    case 2:
        return standalone(q, QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE where level_id=?"), idText,
                          QStringLiteral("select * from ICOM_CHECK_QUESTION_TABLE where LEVEL_ID=?"),
                          pages::Input::Check);
    case 3:
        return subQuestion(q, QStringLiteral("ICOM_ALL_LEVEL_TABLE"), idText,
                           QStringLiteral("select * from ICOM_ALL_QUESTION_TABLE  where LEVEL_ID=?"),
                           QString(), emptyStem);
    case 4: {
        // The exercise row's level_type picks the layout. Kinds "1"/"2" show as a standalone
        // single or multiple question, and "3"/"7" as a sub-question with radio buttons or check
        // boxes forced. Any other kind, or a missing row, gives an empty string; the matching path
        // reads the row once more.
        const db::Result row =
            q.rows(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where  level_id=?"), id);
        const QString kind = row.empty() ? QString() : row.front().asString(QStringLiteral("level_type"));
        if (kind == QStringLiteral("1") || kind == QStringLiteral("2"))
            return standalone(q, QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where  level_id=?"),
                              idText,
                              QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE where LEVEL_ID=?"),
                              kind == QStringLiteral("1") ? pages::Input::Radio : pages::Input::Check);
        if (kind == QStringLiteral("3") || kind == QStringLiteral("7"))
            return subQuestion(q, QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE"), idText,
                               QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE  where LEVEL_ID=?"),
                               kind == QStringLiteral("3") ? QStringLiteral("0") : QStringLiteral("1"),
                               emptyStem);
        return QString();
    }
    case 6:
    case 8: {
        // Items without options: the head, a B-type item under its stem.
        const QString rowSql =
            QStringLiteral("select * from ") + db::levelTable(type) + QStringLiteral(" where level_id=?");
        const db::Result row = q.rows(rowSql, id);
        if (row.empty())
            return QString();
        const QString itemHead = head(row.front());
        const QString upper = row.front().asString(QStringLiteral("UPPER_LEVEL_ID"));
        QString s;
        // Only a B-type item whose upper id is neither empty nor "-1" gets its stem above the
        // head. Subjective items (6) show the head alone.
        if (type == 8 && !upper.isEmpty() && upper != QStringLiteral("-1")) {
            const db::Result stem = q.rows(rowSql, row.front().value(QStringLiteral("UPPER_LEVEL_ID")));
            if (!stem.empty())
                s += QStringLiteral("<p>") + stem.front().asString(QStringLiteral("LEVEL_VALUE")) +
                     QStringLiteral("</p>");
        }
        return s + itemHead;
    }
    default:
        // The message carries the type code so the unshowable type can be told apart.
        throw db::DbError(QStringLiteral("题型代码 %1 的试题无法显示").arg(type));
    }
}

} // namespace quelvo::records
