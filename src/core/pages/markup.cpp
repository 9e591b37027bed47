#include "core/pages/markup.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quelvo::pages {

QString PublicFourButton(const QString &id, const QString &collectCaption, const QString &notesCaption) {
    return QStringLiteral("<div style=\" width:100%; margin:0px auto; text-align:right;\">"
                          "<input onfocus=\"this.blur()\" class=\"button\"   id=\"display_answer_") +
           id +
           QStringLiteral(
               "\" name=\"\" type=\"button\" value=\"显示答案\" onclick='showAnswer(this,\"answer_result_") +
           id +
           QStringLiteral("\")'; /><input onfocus=\"this.blur()\" class=\"button\"   name=\"\" id =\"scbt_") +
           id + QStringLiteral("\" onclick=\"window.location.href('http://ctfk") + id +
           QStringLiteral("')\" type=\"button\" value=\"") + collectCaption +
           QStringLiteral(
               "\" /><input onfocus=\"this.blur()\" class=\"button\"   name=\"\" id =\"errorProblem_") +
           id + QStringLiteral("\" onclick=\"window.location.href('http://ctsc") + id +
           QStringLiteral(
               "')\"  type=\"button\" value=\"错题反馈\" /><input onfocus=\"this.blur()\" class=\"button\"   "
               "name=\"\" id =\"notes_") +
           id + QStringLiteral("\" onclick=\"window.location.href('http://note") + id +
           QStringLiteral("')\"  type=\"button\" value=\"") + notesCaption + QStringLiteral("\" /> </div>");
}

bool explanationHidden(const QString &explain) {
    // The "null" test is a case-sensitive substring test, so any text holding "null" is hidden,
    // even inside a longer word, while "Null" is shown; "略" must be the whole text.
    return explain.contains(QLatin1String("null")) || explain == QStringLiteral("略");
}

QString choiceAnswerBlock(const QString &id, const QString &letters, const QString &explain) {
    // The right letters appear twice: as the value attribute the scripts read, and as visible
    // text.
    QString s = QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_") +
                id + QStringLiteral(" class=Answer value=\"") + letters + QStringLiteral("\">正确答案：") +
                letters;
    // Only this block and examExplanationHtml apply explanationHidden; the subjective and B-type
    // blocks always print the explanation.
    if (!explanationHidden(explain))
        s += QStringLiteral("<p>答案解析：") + explain + QStringLiteral("</p>");
    // The closing tags also end a table cell and row, so the block must end a question's row.
    return s + QStringLiteral("</DIV></TD></TR>");
}

QString subjectiveAnswerBlock(const QString &id, const QString &explain) {
    return QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_") + id +
           QStringLiteral(" class=Answer value=\"\">答案解析：") + explain +
           QStringLiteral("</DIV></TD></TR>");
}

QString bTypeAnswerBlock(const QString &id, const QString &answer, const QString &explain) {
    return QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_") + id +
           QStringLiteral(" class=Answer value=\"") + answer + QStringLiteral("\">正确答案：") + answer +
           QStringLiteral("<p>答案解析：") + explain + QStringLiteral("</p></DIV></TD></TR>");
}

QString resultElement(const QString &id) {
    // The value starts as "error", so a question the scripts never graded reads as wrong.
    return QStringLiteral("<div  style=\"DISPLAY: none\" value=\"error\" id=\"result_") + id +
           QStringLiteral("\"></div>");
}

namespace {
// "name=…" up to the option's text and the line breaks after it.
void appendInputTail(QString &out, Input kind, const QString &id, const QString &optionId,
                     const QString &letter, const QString &text) {
    // The letter is both the input's value, which is what a read of checked options collects, and
    // its visible label.
    out += QStringLiteral("name=\"answer_") + id + QStringLiteral("\"  id=\"answer_select_") + optionId +
           (kind == Input::Radio ? QLatin1String("\" type=\"radio\" value=\"")
                                 : QLatin1String("\" type=\"checkbox\" value=\"")) +
           letter + QStringLiteral("\" />") + letter + QStringLiteral("、") + text +
           QStringLiteral("</br></br>");
}
QLatin1String script(Input kind) {
    return kind == Input::Radio ? QLatin1String("selectAnswer(this)")
                                : QLatin1String("selectCheckboxAnswer(this)");
}
} // namespace

void appendOptionInput(QString &out, Input kind, const QString &id, const QString &optionId,
                       const QString &letter, const QString &text) {
    // This onclick value has no quotes and ends at the blank.
    out += QStringLiteral("<input  style=\"cursor:hand;\" onclick=") + script(kind) + QLatin1Char(' ');
    appendInputTail(out, kind, id, optionId, letter, text);
}

void appendPracticeOptionInput(QString &out, Input kind, bool tightName, const QString &code,
                               const QString &id, const QString &optionId, const QString &letter,
                               const QString &text) {
    out += QStringLiteral("<input  style=\"cursor:hand;\" onclick=") + script(kind) +
           QStringLiteral(";window.location.href('http://stat") + code + QLatin1Char('_') + id +
           (tightName ? QLatin1String("') ") : QLatin1String("')  "));
    appendInputTail(out, kind, id, optionId, letter, text);
}

QString examOptionInput(Input kind, ExamItem item, bool checked, const QString &serial,
                        const QString &optionId, const QString &letter, const QString &text) {
    // Exam inputs use the serial, not the question id, for both the name and the command, and
    // their onclick value is quoted.
    const bool sub = item == ExamItem::SubQuestion;
    QString s = QStringLiteral("<input");
    if (checked)
        s += sub ? QStringLiteral("  checked=\"true\"") : QStringLiteral(" checked=\"true\"");
    s += QStringLiteral("  style=\"cursor:hand;\" onclick=\"") + script(kind) +
         QStringLiteral(";window.location.href('http://scbt_") + serial + QStringLiteral("')");
    // The blanks before name are three for sub-questions, two for a pre-checked checkbox, and one
    // otherwise.
    if (sub)
        s += QStringLiteral("\"   name=\"answer_");
    else if (checked && kind == Input::Check)
        s += QStringLiteral("\"  name=\"answer_");
    else
        s += QStringLiteral("\" name=\"answer_");
    return s + serial + QStringLiteral("\"  id=\"answer_select_") + optionId +
           (kind == Input::Radio ? QStringLiteral("\" type=\"radio\" value=\"")
                                 : QStringLiteral("\" type=\"checkbox\" value=\"")) +
           letter + QStringLiteral("\" />") + letter + QStringLiteral("、") + text +
           QStringLiteral("</br></br>");
}

QString examHiddenElements(const QString &serial) {
    // Both elements start as "none", unlike resultElement's "error"; an exam Answer command reads
    // them through valueIds.
    return QStringLiteral("</p><div  style=\"DISPLAY: none\" value=\"none\" id=\"result_") + serial +
           QStringLiteral("\"></div><div  style=\"DISPLAY: none\" value=\"none\" id=\"useranswer_") + serial +
           QStringLiteral("\"></div></span>");
}

QString examAnswerBlock(const QString &serial, const QString &letters, const QString &explain,
                        bool handedIn) {
    // After hand-in the block is shown without an explanation, which examExplanationHtml adds
    // later. Before hand-in it is hidden and carries the explanation unfiltered.
    QString s =
        handedIn ? QStringLiteral("<DIV style=\"background-color:#eff9ff\" id=answer_result_")
                 : QStringLiteral("<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_");
    s += serial + QStringLiteral(" class=Answer value=\"") + letters + QStringLiteral("\">正确答案：") +
         letters;
    if (!handedIn)
        s += QStringLiteral("&nbsp&nbsp") + explain;
    return s + QStringLiteral("</DIV></TD></TR>");
}

QString bTypeOptions(qint64 count) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNO");
    QString s;
    // The count is capped at 15, and zero or less gives an empty string. For example, 3 gives
    // options A, B and C.
    for (qint64 k = 0; k < std::min<qint64>(count, letters.size()); ++k)
        s += QStringLiteral("<option value=\"") + letters[k] + QStringLiteral("\">") + letters[k] +
             QLatin1Char(' ');
    return s;
}

QString jsString(const QString &text) {
    // A one-element JSON array is written compactly, then its brackets are cut off. For example,
    // a"b becomes ["a\"b"] and then the quoted literal "a\"b".
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString examExplanationHtml(const QString &explain) {
    // A blank explanation also gives an empty string, so no empty paragraph is added.
    if (explanationHidden(explain) || explain.trimmed().isEmpty())
        return QString();
    return QStringLiteral("<p class=\"reviewExplain\">答案解析：") + explain + QStringLiteral("</p>");
}

QString answerResultId(const QString &serial) {
    // This is the same id that examAnswerBlock gives its block.
    return QStringLiteral("answer_result_") + serial;
}

QVariantList restoreChoicesArgument(const std::vector<KeptChoice> &choices) {
    // Each kept choice, in the order given, becomes one five-item list.
    QVariantList list;
    for (const KeptChoice &c : choices)
        list << QVariant(QVariantList{QVariant(optionsName(c.id)), QVariant(c.letters),
                                      QVariant(resultId(c.id)),
                                      QVariant(c.right ? QStringLiteral("right") : QStringLiteral("error")),
                                      QVariant(QStringLiteral("problem_") + c.id)});
    return list;
}

} // namespace quelvo::pages
