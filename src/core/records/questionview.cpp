#include "core/records/questionview.h"

#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/database/questiontype.h"
#include "core/pages/questionwriter.h"

namespace quelvo::records {

using db::Query;

namespace {

// The two forms of an inert option input: two blanks before the name for standalone
// questions, one for case sub-questions.
const QString kTwoBlank = QStringLiteral("<input  style=\"cursor:hand;\"  name=\"answer_");
const QString kOneBlank = QStringLiteral("<input  style=\"cursor:hand;\" name=\"answer_");

QString head(const Query &row) {
    return pages::questionHead(QStringLiteral("<span id=problem_"), row.asString(QStringLiteral("LEVEL_ID")),
                               row.asString(QStringLiteral("LEVEL_CODE")),
                               row.asString(QStringLiteral("LEVEL_VALUE")));
}

// One line per option: input, id, letter, text.
QString options(Query &q, const QString &sql, const QString &id, const QString &open, pages::Input kind) {
    q.reopen(sql + id + QStringLiteral(" order by QUESTION_CODE"));
    QString s;
    for (; !q.eof(); q.next()) {
        const QString letter = q.asString(QStringLiteral("QUESTION_CODE"));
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
QString subQuestion(Query &q, const QString &table, const QString &id, const QString &optionSql,
                    const QString &forcedMode, EmptyStemMode emptyStem) {
    q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where  level_id=") + id);
    if (q.eof())
        return QString();
    const QString upper = q.asString(QStringLiteral("upper_level_id"));
    q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where level_id = ") + upper);
    QString s;
    QString mode = forcedMode;
    if (!q.eof()) {
        s += QStringLiteral("<p>") + q.asString(QStringLiteral("LEVEL_VALUE")) + QStringLiteral("</p>");
        if (mode.isEmpty()) {
            mode = q.asString(QStringLiteral("level_type"));
            if (mode.isEmpty() && emptyStem == EmptyStemMode::Radio)
                mode = QStringLiteral("0");
        }
    }
    q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where level_id=") + id);
    if (q.eof())
        return s;
    s += head(q);
    if (mode == QStringLiteral("0"))
        s += options(q, optionSql, id, kOneBlank, pages::Input::Radio);
    else if (mode == QStringLiteral("1"))
        s += options(q, optionSql, id, kOneBlank, pages::Input::Check);
    return s;
}

QString standalone(Query &q, const QString &rowSql, const QString &id, const QString &optionSql,
                   pages::Input kind) {
    q.reopen(rowSql + id);
    if (q.eof())
        return QString();
    const QString h = head(q); // before the options reuse the query
    return h + options(q, optionSql, id, kTwoBlank, kind);
}

} // namespace

QString questionView(db::DataModule &dm, qint64 id, qint64 type, EmptyStemMode emptyStem) {
    Query q(dm.connection, QStringLiteral("QuestionView"));
    const QString idText = QString::number(id);
    switch (type) {
    case 1:
        return standalone(q, QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE where level_id="), idText,
                          QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID="),
                          pages::Input::Radio);
    case 2:
        return standalone(q, QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE where level_id="), idText,
                          QStringLiteral("select * from ICOM_CHECK_QUESTION_TABLE where LEVEL_ID="),
                          pages::Input::Check);
    case 3:
        return subQuestion(q, QStringLiteral("ICOM_ALL_LEVEL_TABLE"), idText,
                           QStringLiteral("select * from ICOM_ALL_QUESTION_TABLE  where LEVEL_ID="),
                           QString(), emptyStem);
    case 4: {
        q.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where  level_id=") + idText);
        const QString kind = q.eof() ? QString() : q.asString(QStringLiteral("level_type"));
        if (kind == QStringLiteral("1") || kind == QStringLiteral("2"))
            return standalone(q, QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where  level_id="),
                              idText,
                              QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE where LEVEL_ID="),
                              kind == QStringLiteral("1") ? pages::Input::Radio : pages::Input::Check);
        if (kind == QStringLiteral("3") || kind == QStringLiteral("7"))
            return subQuestion(q, QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE"), idText,
                               QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE  where LEVEL_ID="),
                               kind == QStringLiteral("3") ? QStringLiteral("0") : QStringLiteral("1"),
                               emptyStem);
        return QString();
    }
    case 6:
    case 8: {
        // Items without options: the head, a B-type item under its stem.
        const QString table = db::levelTable(type);
        q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where level_id=") + idText);
        if (q.eof())
            return QString();
        const QString itemHead = head(q);
        const QString upper = q.asString(QStringLiteral("UPPER_LEVEL_ID"));
        QString s;
        if (type == 8 && !upper.isEmpty() && upper != QStringLiteral("-1")) {
            q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where level_id=") + upper);
            if (!q.eof())
                s += QStringLiteral("<p>") + q.asString(QStringLiteral("LEVEL_VALUE")) +
                     QStringLiteral("</p>");
        }
        return s + itemHead;
    }
    default:
        throw db::DbError(QStringLiteral("题型代码 %1 的试题无法显示").arg(type));
    }
}

} // namespace quelvo::records
