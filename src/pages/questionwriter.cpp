/*
 * QuestionWriter builds a practice page by appending HTML to its public body string, one question
 * at a time. headingIfDue adds a section title when the config id changes. choice and choiceSteps
 * write the stem and then one option per row of the option query. subjectiveItem and bTypeItem
 * write the other kinds. Each question ends with buttons whose captions carry the user's favourite
 * and note counts. The queries belong to the shared data module, so every call reopens them and
 * discards any result a caller held on the same query.
 */
#include "pages/questionwriter.h"

#include "database/dm_sqlite.h"

#include <QRegularExpression>

namespace quelvo::pages {

using db::Query;

OptionMarkup plainOptions(Input kind) {
    // The returned function captures kind by value and turns one option row into its input markup.
    return [kind](const OptionRow &o) { return optionInput(kind, o.id, o.optionId, o.letter, o.text); };
}

OptionMarkup practiceOptions(Input kind, bool tightName) {
    // Like plainOptions, but it also passes tightName and the question code to
    // practiceOptionInput.
    return [kind, tightName](const OptionRow &o) {
        return practiceOptionInput(kind, tightName, o.code, o.id, o.optionId, o.letter, o.text);
    };
}

QString questionHead(const QString &spanOpen, const QString &id, const QString &code, const QString &text) {
    // For example, id 12 and code 3 give spanOpen + "12><p>3、&nbsp&nbsp" + text + "</p>", then the
    // result element and the closing span.
    return spanOpen + id + QStringLiteral("><p>") + code + QStringLiteral("、&nbsp&nbsp") + text +
           QStringLiteral("</p>") + resultElement(id) + QStringLiteral("</span>");
}

QuestionWriter::QuestionWriter(db::TDm_Sqlite &dm, QString captionType)
    : dm_(dm), captionType_(std::move(captionType)) {}

void QuestionWriter::headingIfDue(const QString &configId, bool large) {
    // shown_ makes the first call go ahead whatever lastConfig_ holds; after that, consecutive
    // rows of one config add no heading.
    if (shown_ && configId == lastConfig_)
        return;
    // Only an integer, optionally negative, is spliced into the SQL. Any other id writes nothing
    // and leaves the state unchanged, so the next row is tried again.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    if (!number.match(configId).hasMatch())
        return;
    Query &q = dm_.Qry_Temp_Detail;
    q.reopen(
        QStringLiteral("select SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_CONFIG b,ICOM_SUBJECT_TYPE_TABLE c "
                       "where b.CONFIG_ID=") +
        configId + QStringLiteral(" and  b.SUBJECT_TYPE_ID = c.SUBJECT_TYPE_ID "));
    // When no title row is found, there is no heading and lastConfig_ is not updated.
    if (q.eof())
        return;
    const QString title = Query::toText(q.field0());
    // With large, the title sits in an 18px div; otherwise it is a bold paragraph.
    body += large ? QStringLiteral("<div style=\"font-size:18px\"><p><b>") + title +
                        QStringLiteral("</b></p></div>")
                  : QStringLiteral("<p><b>") + title + QStringLiteral("</b></p>");
    lastConfig_ = configId;
    shown_ = true;
}

QString QuestionWriter::buttons(const QString &id) {
    Query &q = dm_.Qry_Temp_Detail;
    // Two counts on tbl_collect for this question and the writer's captionType_: FUNCTION_TYPE 1
    // feeds the favourites caption and FUNCTION_TYPE 2 the notes caption.
    const qint64 favourites =
        q.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=") + id +
                 QStringLiteral(" and LEVEL_TYPE=") + captionType_);
    const qint64 notes =
        q.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=2 and LEVEL_ID=") + id +
                 QStringLiteral(" and LEVEL_TYPE=") + captionType_);
    return PublicFourButton(id, collectCaption(favourites), notesCaption(notes));
}

void QuestionWriter::choiceSteps(const QString &id, const QString &code, const QString &explain,
                                 const QString &optionSql, const OptionMarkup &options) {
    Query &q = dm_.Qry_Radio_Answer;
    // Options come in letter order, so right letters build up in order: A, B, C with IF_RIGHT on A
    // and C give "AC".
    q.reopen(optionSql + id + QStringLiteral(" order by QUESTION_CODE"));
    QString letters;
    for (q.first(); !q.eof(); q.next()) {
        const QString letter = q.asString(QStringLiteral("QUESTION_CODE"));
        // An empty option function writes no inputs, but the right letters are still collected for
        // the answer block.
        if (options)
            body += options(OptionRow{id, code, q.asString(QStringLiteral("QUESTION_ID")), letter,
                                      q.asString(QStringLiteral("QUESTION_VALUE"))});
        if (q.asInteger(QStringLiteral("IF_RIGHT")) == 1)
            letters += letter;
    }
    // A question without a right option still gets its own (empty) answer block, so it can
    // never show another question's answer.
    body += buttons(id) + choiceAnswerBlock(id, letters, explain) + QStringLiteral("</div>");
}

void QuestionWriter::choice(const Query &row, const QString &boxOpen, const QString &spanOpen,
                            const QString &optionSql, const OptionMarkup &options) {
    const QString id = row.asString(QStringLiteral("LEVEL_ID"));
    const QString code = row.asString(QStringLiteral("LEVEL_CODE"));
    // The box opened by boxOpen is closed by the "</div>" that choiceSteps appends.
    body += boxOpen + questionHead(spanOpen, id, code, row.asString(QStringLiteral("LEVEL_VALUE")));
    choiceSteps(id, code, row.asString(QStringLiteral("EXPLAIN_VALUE")), optionSql, options);
}

void QuestionWriter::subjectiveItem(const Query &row, const char *cols) {
    const QString id = row.asString(QStringLiteral("LEVEL_ID"));
    // No surrounding box here; cols comes from the caller, for example "40" or "20".
    body += questionHead(QStringLiteral("<span id=problem_"), id, row.asString(QStringLiteral("LEVEL_CODE")),
                         row.asString(QStringLiteral("LEVEL_VALUE"))) +
            QStringLiteral("<textarea rows=\"3\" cols=\"") + QLatin1String(cols) +
            QStringLiteral("\"></textarea>") + buttons(id) +
            subjectiveAnswerBlock(id, row.asString(QStringLiteral("EXPLAIN_VALUE")));
}

void QuestionWriter::bTypeItem(const Query &row, const QString &letterList, bool grades) {
    const QString id = row.asString(QStringLiteral("LEVEL_ID"));
    // Only with grades does the select call B_radio_select on change; otherwise choosing a letter
    // grades nothing.
    body += grades ? QStringLiteral(" <select name=\"cars\" onchange=\"B_radio_select(this)\" id=\"problem_")
                   : QStringLiteral(" <select name=\"cars\" id=\"problem_");
    // The preselected "daan" option comes first, followed by the caller's letter list.
    body += id + QStringLiteral("\"> <option value=\"daan\" selected>答案 ") + letterList +
            QStringLiteral("</select><span>") + row.asString(QStringLiteral("LEVEL_CODE")) +
            QStringLiteral("、&nbsp&nbsp") + row.asString(QStringLiteral("LEVEL_VALUE")) +
            QStringLiteral("</span>") + resultElement(id) + QStringLiteral("</span>") + buttons(id) +
            bTypeAnswerBlock(id, row.asString(QStringLiteral("ANSWER")),
                             row.asString(QStringLiteral("EXPLAIN_VALUE")));
}

} // namespace quelvo::pages
