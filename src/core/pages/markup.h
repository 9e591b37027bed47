#pragma once
// The pieces every question page is made of: the element-id scheme and the fixed templates of
// question heads, option inputs, answer blocks and the four buttons under a question. Values are
// inserted as stored: the bank's texts are markup by design.
#include <QString>
#include <QVariant>
#include <vector>

namespace quelvo::pages {

// The element-id scheme: prefix + question id (or, on exam pages, serial number).
inline QString collectButtonId(const QString &id) {
    return QStringLiteral("scbt_") + id;
}
inline QString feedbackButtonId(const QString &id) {
    return QStringLiteral("errorProblem_") + id;
}
inline QString notesButtonId(const QString &id) {
    return QStringLiteral("notes_") + id;
}
inline QString resultId(const QString &id) {
    return QStringLiteral("result_") + id;
}
inline QString userAnswerId(const QString &id) {
    return QStringLiteral("useranswer_") + id;
}
// The name shared by a question's option inputs.
inline QString optionsName(const QString &id) {
    return QStringLiteral("answer_") + id;
}
// The anchor of question number `n` of a practice page (the card's jumps).
inline QString cardAnchor(int n) {
    return QStringLiteral("point_") + QString::number(n);
}
// The prefixes of the ids above that a page command acts on.
inline const char *const kCommandTargetPrefixes[] = {"scbt_", "errorProblem_", "notes_", "result_",
                                                     "useranswer_"};

// The box of one question ("wk") on collection and exam pages; practice pages anchor theirs
// (`anchoredQuestionBox`).
inline QString questionBox() {
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" >");
}
inline QString anchoredQuestionBox(const QString &code) {
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" id = point_") + code;
}

// The four-button block under a question: show answer, collect toggle ("ctfk"), error report
// ("ctsc") and notes ("note"), each command followed by the question id.
QString PublicFourButton(const QString &id, const QString &collectCaption, const QString &notesCaption);

// An explanation that reads "略" or contains "null" is not shown with the answer.
bool explanationHidden(const QString &explain);

// The hidden answer block of a choice question: its value is the right letters, in option order.
QString choiceAnswerBlock(const QString &id, const QString &letters, const QString &explain);
// The answer block of a free-answer question (no letters, always the explanation).
QString subjectiveAnswerBlock(const QString &id, const QString &explain);
// The answer block of a B-type item: the right letter and the explanation.
QString bTypeAnswerBlock(const QString &id, const QString &answer, const QString &explain);

// The hidden result element the grading scripts set to "right" or "error".
QString resultElement(const QString &id);

// Option inputs. Plain inputs only grade; practice inputs then send "stat" + number + "_" + id.
// Each is appended to `out`: a page holds thousands, joined in place.
enum class Input { Radio, Check };
void appendOptionInput(QString &out, Input kind, const QString &id, const QString &optionId,
                       const QString &letter, const QString &text);
// `tightName` selects the form with one blank before name (the single/multiple-choice pages);
// the others have two.
void appendPracticeOptionInput(QString &out, Input kind, bool tightName, const QString &code,
                               const QString &id, const QString &optionId, const QString &letter,
                               const QString &text);

// Exam pages (answer shell). An option input grades, then sends "scbt_" + the question's serial
// number. Pre-selected options (the user's earlier answer) and the options of sub-questions
// (shared stem, case) each have their own blanks.
enum class ExamItem { Question, SubQuestion };
QString examOptionInput(Input kind, ExamItem item, bool checked, const QString &serial,
                        const QString &optionId, const QString &letter, const QString &text);
// The end of an exam question's head: its text paragraph closed, the hidden "result_" and
// "useranswer_" elements the answer shell's scripts set, and the span closed.
QString examHiddenElements(const QString &serial);
// The answer block of an exam question: hidden with the explanation while answering, shown
// without it once the paper has been handed in.
QString examAnswerBlock(const QString &serial, const QString &letters, const QString &explain, bool handedIn);

// The explanation added under the shown answer block of an exam question after the hand-in, in
// review (the page function showExplanation puts it into the block `answerResultId(serial)`);
// empty when the explanation is not shown ("略", "null").
QString examExplanationHtml(const QString &explain);
QString answerResultId(const QString &serial);

// The B-type choice list for `count` letters: "<option value="A">A " … (at most 15 letters).
QString bTypeOptions(qint64 count);

// `text` as a JavaScript string literal (for the application's scripts on pages).
QString jsString(const QString &text);

// A kept answer to put back on a freshly loaded page.
struct KeptChoice {
    QString id;      // the question's id on the page
    QString letters; // the option letters chosen
    bool right = false;
};
// The argument of the page function restoreChoices, which ticks the kept letters of each
// question's options (or sets its choice list, for a B-type item) and sets its hidden result as
// the grading scripts would have, so the page looks as when it was left. It sends no command: the
// card is restored by the window itself. One [input name, letters, result id, result, question
// element id] list per question.
QVariantList restoreChoicesArgument(const std::vector<KeptChoice> &choices);

// Captions of the collect and notes buttons for a given mark count.
inline QString collectCaption(qint64 favourites) {
    return favourites > 0 ? QStringLiteral("取消收藏") : QStringLiteral("收藏本题");
}
inline QString notesCaption(qint64 notes) {
    return notes > 0 ? QStringLiteral("查看笔记") : QStringLiteral("添加笔记");
}

} // namespace quelvo::pages
