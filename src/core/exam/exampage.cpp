/*
 * Builds the HTML of one exam page, the question at a given serial, from the paper's scratch
 * tables. ExamPageStore prepares its statements once per data module. examPage reads the question
 * row at offset serial - 1 and, for a sub-question, its group row for the shared text. It then
 * reads the options in QUESTION_CODE order and joins the markup helpers' pieces. examPageBody
 * keeps only the body, and questionCount gives the number of pages.
 */
#include "core/exam/exampage.h"

#include "core/database/datamodule.h"
#include "core/pages/markup.h"

namespace quelvo::exam {

using pages::ExamItem;
using pages::Input;

namespace {

const QString kWkBox = pages::questionBox();

// The pages' statements, each prepared once. The question rows of the paper in serial order: page
// n shows the row at position n - 1.
class ExamPageStore : public db::Store {
public:
    // row takes one row at offset ? among the question rows; group takes, for a group's LEVEL_ID,
    // its first row by config_id and LEVEL_CODE.
    explicit ExamPageStore(db::DataModule &dm)
        : row(dm.connection,
              QStringLiteral("select * from ICOM_Person_Machine where level_type <>3 and level_type "
                             "<>7  limit ?,1")),
          count(dm.connection,
                QStringLiteral(
                    "select count(*) from ICOM_Person_Machine where level_type <>3 and level_type <>7 ")),
          group(dm.connection, QStringLiteral("select * from ICOM_Person_Machine where LEVEL_ID=? order by "
                                              "config_id,LEVEL_CODE limit 1")),
          options(dm.connection,
                  QStringLiteral("select * from ICOM_Person_Machine_Answer where LEVEL_ID=? order "
                                 "by QUESTION_CODE")) {}
    db::Statement row, count, group, options;
};

// What the page needs of the question row, read before the shared query is reused.
struct QuestionRow {
    // kind is the row's level type; upper is UPPER_LEVEL_ID, the LEVEL_ID of the group a
    // sub-question belongs to.
    qint64 kind = 0;
    QString levelId, code, text, explain, userAnswer, serial, upper;
};

} // namespace

qint64 questionCount(db::DataModule &dm) {
    return dm.store<ExamPageStore>().count.scalar();
}

ExamPage examPage(db::DataModule &dm, qint64 serial, bool handedIn) {
    ExamPageStore &st = dm.store<ExamPageStore>();
    QuestionRow r;
    {
        // Serial 1 reads offset 0; a serial past the last question row finds nothing and yields an
        // empty ExamPage.
        const db::Result found = st.row.rows({serial - 1});
        if (found.empty())
            return {};
        const db::Result::Row row = found.front();
        r.kind = row.asInteger(QStringLiteral("Level_Type"));
        r.levelId = row.asString(QStringLiteral("LEVEL_ID"));
        r.code = row.asString(QStringLiteral("LEVEL_CODE"));
        r.text = row.asString(QStringLiteral("LEVEL_VALUE"));
        r.explain = row.asString(QStringLiteral("EXPLAIN_VALUE"));
        r.userAnswer = row.asString(QStringLiteral("user_answer")).toUpper();
        r.serial = row.asString(QStringLiteral("lsid"));
        r.upper = row.asString(QStringLiteral("UPPER_LEVEL_ID"));
    }

    // Kinds 1 and 2 are stand-alone questions, and 99 and 88 are sub-questions, counted as such
    // only when UPPER_LEVEL_ID is not "-1". Any other row gives an empty page.
    const bool top = r.kind == 1 || r.kind == 2;
    const bool sub = (r.kind == 99 || r.kind == 88) && r.upper != QStringLiteral("-1");
    if (!top && !sub)
        return {};

    const QString &n = r.serial;
    QString body;
    if (top) {
        body = kWkBox + QStringLiteral("<span id=problem_") + n + QStringLiteral("><p>第") + r.code +
               QStringLiteral("题&nbsp&nbsp") + r.text + pages::examHiddenElements(n);
    } else {
        // The stem or case text stands on the page of every sub-question of its group.
        const db::Result group = st.group.rows({r.upper});
        // Without a group row the page still shows, with an empty group code and text.
        const QString groupCode =
            group.empty() ? QString() : group.front().asString(QStringLiteral("LEVEL_CODE"));
        const QString groupText =
            group.empty() ? QString() : group.front().asString(QStringLiteral("LEVEL_VALUE"));
        body = kWkBox + QStringLiteral("<p>") + QStringLiteral("</p>") + QStringLiteral("<p>第") + groupCode +
               QStringLiteral("题&nbsp;&nbsp;&nbsp;&nbsp;") + groupText + QStringLiteral("</p>") +
               QStringLiteral("<span id=problem_") + n + QStringLiteral("><p>") + r.code +
               QStringLiteral("、&nbsp&nbsp") + r.text + pages::examHiddenElements(n);
    }

    // Radio buttons for kinds 1 and 99, check boxes for kinds 2 and 88.
    const Input input = r.kind == 1 || r.kind == 99 ? Input::Radio : Input::Check;
    const ExamItem item = top ? ExamItem::Question : ExamItem::SubQuestion;
    QString letters, answerBlock;
    for (const db::Result::Row options : st.options.rows({r.levelId})) {
        const QString letter = options.asString(QStringLiteral("QUESTION_CODE"));
        // The stored answer is upper-cased, so an answer "ac" ticks the options A and C; an option
        // without a letter is never ticked.
        const bool checked = !letter.isEmpty() && r.userAnswer.contains(letter.toUpper());
        body +=
            pages::examOptionInput(input, item, checked, n, options.asString(QStringLiteral("QUESTION_ID")),
                                   letter, options.asString(QStringLiteral("QUESTION_VALUE")));
        // The answer block is rebuilt at each right option, so it ends up with every right letter
        // in option order, such as "BD". With no right option, it stays empty.
        if (options.asInteger(QStringLiteral("IF_RIGHT")) == 1) {
            letters += letter;
            answerBlock = pages::examAnswerBlock(n, letters, r.explain, handedIn);
        }
    }
    // The ids of the page's user-answer and result elements for this serial go back with the page.
    pages::CommandTargets targets;
    targets.add(pages::userAnswerId(n));
    targets.add(pages::resultId(n));
    return {body + answerBlock + QStringLiteral("<HR></div>"), r.serial, r.explain, std::move(targets)};
}

QString examPageBody(db::DataModule &dm, qint64 serial, bool handedIn) {
    return examPage(dm, serial, handedIn).body;
}

} // namespace quelvo::exam
