#include "core/exam/exampage.h"

#include "core/database/datamodule.h"
#include "core/pages/markup.h"

namespace quelvo::exam {

using db::Query;
using pages::ExamItem;
using pages::Input;

const QString kQuestionRowsSql =
    QStringLiteral("select * from ICOM_Person_Machine where level_type <>3 and level_type <>7 ");
const QString kQuestionCountSql =
    QStringLiteral("select count(*) from ICOM_Person_Machine where level_type <>3 and level_type <>7 ");

namespace {

const QString kWkBox = pages::questionBox();

// What the page needs of the question row, read before the shared query is reused.
struct QuestionRow {
    qint64 kind = 0;
    QString levelId, code, text, explain, userAnswer, serial, upper;
};

} // namespace

QString pageStatement(qint64 offset, qint64 count) {
    return kQuestionRowsSql + QStringLiteral(" limit ") + QString::number(offset) + QStringLiteral(",") +
           QString::number(count);
}

QString examPageBody(db::DataModule &dm, const QString &statement, bool handedIn) {
    return examPage(dm, statement, handedIn).body;
}

ExamPage examPage(db::DataModule &dm, const QString &statement, bool handedIn) {
    QuestionRow r;
    {
        Query &row = dm.Qry_Single_Edu;
        row.reopen(statement);
        if (row.eof()) {
            row.close();
            return {};
        }
        r.kind = row.asInteger(QStringLiteral("Level_Type"));
        r.levelId = row.asString(QStringLiteral("LEVEL_ID"));
        r.code = row.asString(QStringLiteral("LEVEL_CODE"));
        r.text = row.asString(QStringLiteral("LEVEL_VALUE"));
        r.explain = row.asString(QStringLiteral("EXPLAIN_VALUE"));
        r.userAnswer = row.asString(QStringLiteral("user_answer")).toUpper();
        r.serial = row.asString(QStringLiteral("lsid"));
        r.upper = row.asString(QStringLiteral("UPPER_LEVEL_ID"));
        row.close();
    }

    const bool top = r.kind == 1 || r.kind == 2;
    const bool sub = (r.kind == 99 || r.kind == 88) && r.upper != QStringLiteral("-1");
    if (!top && !sub)
        return {};

    const QString &n = r.serial;
    QString body;
    QString optionSql;
    if (top) {
        body = kWkBox + QStringLiteral("<span id=problem_") + n + QStringLiteral("><p>第") + r.code +
               QStringLiteral("题&nbsp&nbsp") + r.text + pages::examHiddenElements(n);
        optionSql = QStringLiteral("select * from ICOM_Person_Machine_Answer where LEVEL_ID=");
    } else {
        // The stem or case text stands on the page of every sub-question of its group.
        Query group(dm.connection, QStringLiteral("ExamPageGroup"));
        group.reopen(QStringLiteral("select * from ICOM_Person_Machine where LEVEL_ID=") + r.upper +
                     QStringLiteral(" order by config_id,LEVEL_CODE"));
        const QString groupCode = group.eof() ? QString() : group.asString(QStringLiteral("LEVEL_CODE"));
        const QString groupText = group.eof() ? QString() : group.asString(QStringLiteral("LEVEL_VALUE"));
        body = kWkBox + QStringLiteral("<p>") + QStringLiteral("</p>") + QStringLiteral("<p>第") + groupCode +
               QStringLiteral("题&nbsp;&nbsp;&nbsp;&nbsp;") + groupText + QStringLiteral("</p>") +
               QStringLiteral("<span id=problem_") + n + QStringLiteral("><p>") + r.code +
               QStringLiteral("、&nbsp&nbsp") + r.text + pages::examHiddenElements(n);
        optionSql = QStringLiteral("select * from ICOM_Person_Machine_Answer  where LEVEL_ID=");
    }

    const Input input = r.kind == 1 || r.kind == 99 ? Input::Radio : Input::Check;
    const ExamItem item = top ? ExamItem::Question : ExamItem::SubQuestion;
    Query options(dm.connection, QStringLiteral("ExamPageOptions"));
    options.reopen(optionSql + r.levelId + QStringLiteral(" order by QUESTION_CODE"));
    QString letters, answerBlock;
    for (options.first(); !options.eof(); options.next()) {
        const QString letter = options.asString(QStringLiteral("QUESTION_CODE"));
        const bool checked = !letter.isEmpty() && r.userAnswer.contains(letter.toUpper());
        body +=
            pages::examOptionInput(input, item, checked, n, options.asString(QStringLiteral("QUESTION_ID")),
                                   letter, options.asString(QStringLiteral("QUESTION_VALUE")));
        if (options.asInteger(QStringLiteral("IF_RIGHT")) == 1) {
            letters += letter;
            answerBlock = pages::examAnswerBlock(n, letters, r.explain, handedIn);
        }
    }
    pages::CommandTargets targets;
    targets.add(pages::userAnswerId(n));
    targets.add(pages::resultId(n));
    return {body + answerBlock + QStringLiteral("<HR></div>"), r.serial, r.explain, std::move(targets)};
}

QString examPageBody(db::DataModule &dm, qint64 serial, bool handedIn) {
    return examPageBody(dm, pageStatement(serial - 1, 1), handedIn);
}

} // namespace quelvo::exam
