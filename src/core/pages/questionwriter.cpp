/*
 * Writes the HTML of question pages into body, reading rows, options, mark counts and titles
 * through data. The helpers return or append markup in page order: a head span, option inputs, the
 * shared buttons, then an answer block. Each element id the markup acts on is passed to target()
 * as it is written. An OptionMarkup value picks the option input form (plain, practice or none),
 * so one writer serves several page kinds.
 */
#include "core/pages/questionwriter.h"

#include "core/database/datamodule.h"

#include <QRegularExpression>

namespace quelvo::pages {

OptionMarkup plainOptions(Input kind) {
    OptionMarkup m;
    m.form_ = OptionMarkup::Form::Plain;
    m.kind_ = kind;
    return m;
}

OptionMarkup practiceOptions(Input kind, bool tightName) {
    OptionMarkup m;
    m.form_ = OptionMarkup::Form::Practice;
    m.kind_ = kind;
    m.tightName_ = tightName;
    return m;
}

// Form::None appends nothing, for questions whose options are not shown as inputs.
void OptionMarkup::append(QString &out, const OptionRow &o) const {
    switch (form_) {
    case Form::Plain:
        appendOptionInput(out, kind_, o.id, o.optionId, o.letter, o.text);
        break;
    case Form::Practice:
        appendPracticeOptionInput(out, kind_, tightName_, o.code, o.id, o.optionId, o.letter, o.text);
        break;
    case Form::None:
        break;
    }
}

// spanOpen ends in an unfinished attribute that the id completes. For example, "<span
// id=problem_", "42", "3" and the text give "<span id=problem_42><p>3、&nbsp&nbsp…</p>", then the
// result element and "</span>".
QString questionHead(const QString &spanOpen, const QString &id, const QString &code, const QString &text) {
    return spanOpen + id + QStringLiteral("><p>") + code + QStringLiteral("、&nbsp&nbsp") + text +
           QStringLiteral("</p>") + resultElement(id) + QStringLiteral("</span>");
}

QuestionWriter::QuestionWriter(db::DataModule &dm, QString captionType, CommandTargets *targets)
    : data(dm, std::move(captionType)), targets_(targets) {}

// A heading is written only when configId differs from the last one shown, is an integer string
// and has a title. For "5", "5", "7" it is written for 5 and for 7. A rejected id leaves
// lastConfig_ as it was.
void QuestionWriter::headingIfDue(const QString &configId, bool large) {
    if (shown_ && configId == lastConfig_)
        return;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    if (!number.match(configId).hasMatch())
        return;
    const std::optional<QString> title = data.typeTitle(configId);
    if (!title)
        return;
    body += large ? QStringLiteral("<div style=\"font-size:18px\"><p><b>") + *title +
                        QStringLiteral("</b></p></div>")
                  : QStringLiteral("<p><b>") + *title + QStringLiteral("</b></p>");
    lastConfig_ = configId;
    shown_ = true;
}

QString QuestionWriter::head(const QString &spanOpen, const QString &id, const QString &code,
                             const QString &text) {
    target(resultId(id));
    return questionHead(spanOpen, id, code, text);
}

// The first call on a writer reads every mark count in one statement through data.
QString QuestionWriter::buttons(const QString &id) {
    target(collectButtonId(id));
    target(feedbackButtonId(id));
    target(notesButtonId(id));
    return PublicFourButton(id, collectCaption(data.favourites(id)), notesCaption(data.notes(id)));
}

// Right letters are joined in the order the options come: A and C right give "AC". The closing div
// ends the box opened by boxOpen in choice().
void QuestionWriter::choiceSteps(const QString &id, const QString &code, const QString &explain,
                                 const OptionMarkup &options) {
    QString letters;
    for (const OptionData &o : data.options(id)) {
        options.append(body, OptionRow{id, code, o.optionId, o.letter, o.text});
        if (o.right)
            letters += o.letter;
    }
    // A question without a right option still gets its own (empty) answer block, so it can
    // never show another question's answer.
    body += buttons(id) + choiceAnswerBlock(id, letters, explain) + QStringLiteral("</div>");
}

void QuestionWriter::choice(const QuestionRow &row, const QString &boxOpen, const QString &spanOpen,
                            const OptionMarkup &options) {
    body += boxOpen + head(spanOpen, row.levelId, row.code, row.value);
    choiceSteps(row.levelId, row.code, row.explain, options);
}

void QuestionWriter::subjectiveItem(const QuestionRow &row, const char *cols) {
    body += head(QStringLiteral("<span id=problem_"), row.levelId, row.code, row.value) +
            QStringLiteral("<textarea rows=\"3\" cols=\"") + QLatin1String(cols) +
            QStringLiteral("\"></textarea>") + buttons(row.levelId) +
            subjectiveAnswerBlock(row.levelId, row.explain);
}

// Without grades the select has no change handler, so choosing an answer sets no result. The
// result target is still recorded, because resultElement(id) is written either way.
void QuestionWriter::bTypeItem(const QuestionRow &row, const QString &letterList, bool grades) {
    const QString &id = row.levelId;
    target(resultId(id));
    body += grades ? QStringLiteral(" <select name=\"cars\" onchange=\"B_radio_select(this)\" id=\"problem_")
                   : QStringLiteral(" <select name=\"cars\" id=\"problem_");
    body += id + QStringLiteral("\"> <option value=\"daan\" selected>答案 ") + letterList +
            QStringLiteral("</select><span>") + row.code + QStringLiteral("、&nbsp&nbsp") + row.value +
            QStringLiteral("</span>") + resultElement(id) + QStringLiteral("</span>") + buttons(id) +
            bTypeAnswerBlock(id, row.answer, row.explain);
}

} // namespace quelvo::pages
