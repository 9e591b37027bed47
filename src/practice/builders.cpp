#include "practice/builders.h"

#include "database/counts.h"
#include "database/dberror.h"
#include "database/dm_sqlite.h"
#include "pages/markup.h"

#include <QRegularExpression>

namespace quelvo::practice {

using db::Query;
using pages::Input;

namespace {

const QString kLevelId = QStringLiteral("LEVEL_ID");
const QString kLevelCode = QStringLiteral("LEVEL_CODE");
const QString kLevelValue = QStringLiteral("LEVEL_VALUE");
const QString kExplain = QStringLiteral("EXPLAIN_VALUE");
const QString kConfig = QStringLiteral("config_id");
const QString kLevelType = QStringLiteral("level_type");
const QString kUpper = QStringLiteral("UPPER_LEVEL_ID");

// The heads of choice questions: single/multiple-choice chapters, case chapters, exercises.
enum class Head { Chapter, Case, Exercise };

// Accumulates one page body. Knows the chapter's type (for the button captions) and the last
// type heading shown.
class PageWriter {
  public:
    PageWriter(db::TDm_Sqlite &dm, QString chapterType) : dm_(dm), chapterType_(std::move(chapterType)) {}

    QString body;

    // A type heading before a row whose configuration differs from the last heading shown. A row
    // without a usable configuration (empty, not a number, or without a title) gets none and
    // leaves the last heading as it was.
    void headingIfDue(const QString &configId, bool large) {
        if (shown_ && configId == lastConfig_)
            return;
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
        if (!number.match(configId).hasMatch())
            return;
        Query &q = dm_.Qry_Temp_Detail;
        q.reopen(QStringLiteral(
                     "select SUBJECT_TYPE_TITLE from ICOM_SUBJECT_TYPE_CONFIG b,ICOM_SUBJECT_TYPE_TABLE c "
                     "where b.CONFIG_ID=") +
                 configId + QStringLiteral(" and  b.SUBJECT_TYPE_ID = c.SUBJECT_TYPE_ID "));
        if (q.eof())
            return;
        const QString title = Query::toText(q.field0());
        body += large ? QStringLiteral("<div style=\"font-size:18px\"><p><b>") + title +
                            QStringLiteral("</b></p></div>")
                      : QStringLiteral("<p><b>") + title + QStringLiteral("</b></p>");
        lastConfig_ = configId;
        shown_ = true;
    }

    // Collect and notes captions from the user's marks under the chapter's own type.
    QString buttons(const QString &id) {
        Query &q = dm_.Qry_Temp_Detail;
        q.reopen(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=") + id +
                 QStringLiteral(" and LEVEL_TYPE=") + chapterType_);
        const qint64 favourites = q.field0Integer();
        q.reopen(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=2 and LEVEL_ID=") + id +
                 QStringLiteral(" and LEVEL_TYPE=") + chapterType_);
        const qint64 notes = q.field0Integer();
        return pages::PublicFourButton(id, pages::collectCaption(favourites), pages::notesCaption(notes));
    }

    // A choice question: head, options (read in letter order), buttons, answer block. `input`
    // null renders no option inputs (the answer block is built all the same).
    void choice(const Query &row, Head head, const QString &optionSql, const Input *input, bool tightName) {
        const QString id = row.asString(kLevelId);
        const QString code = row.asString(kLevelCode);
        body += QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" id = point_") + code;
        switch (head) {
        case Head::Chapter:
            body += QStringLiteral("><span  style=\"font-size:16px\"  id=problem_");
            break;
        case Head::Case:
            body += QStringLiteral("><span   style=\"font-size:16px\" id=problem_");
            break;
        case Head::Exercise:
            body += QStringLiteral("><span  style=\"font-size:18px\" id=problem_");
            break;
        }
        body += id + QStringLiteral("><p>") + code + QStringLiteral("、&nbsp&nbsp") +
                row.asString(kLevelValue) + QStringLiteral("</p>") + pages::resultElement(id) +
                QStringLiteral("</span>");

        Query &options = dm_.Qry_Radio_Answer;
        options.reopen(optionSql + id + QStringLiteral(" order by QUESTION_CODE"));
        QString letters;
        for (options.first(); !options.eof(); options.next()) {
            const QString letter = options.asString(QStringLiteral("QUESTION_CODE"));
            if (input)
                body += pages::practiceOptionInput(*input, tightName, code, id,
                                                   options.asString(QStringLiteral("QUESTION_ID")), letter,
                                                   options.asString(QStringLiteral("QUESTION_VALUE")));
            if (options.asInteger(QStringLiteral("IF_RIGHT")) == 1)
                letters += letter;
        }
        // A question without a right option still gets its own (empty) answer block, so it can
        // never show another question's answer.
        body += buttons(id) + pages::choiceAnswerBlock(id, letters, row.asString(kExplain)) +
                QStringLiteral("</div>");
    }

    // The head of a free-answer item (subjective chapters and exercise kind 6).
    void subjectiveItem(const Query &row, const char *cols) {
        const QString id = row.asString(kLevelId);
        body += QStringLiteral("<span id=problem_") + id + QStringLiteral("><p>") + row.asString(kLevelCode) +
                QStringLiteral("、&nbsp&nbsp") + row.asString(kLevelValue) + QStringLiteral("</p>") +
                pages::resultElement(id) + QStringLiteral("</span><textarea rows=\"3\" cols=\"") +
                QLatin1String(cols) + QStringLiteral("\"></textarea>") + buttons(id) +
                pages::subjectiveAnswerBlock(id, row.asString(kExplain));
    }

    // A B-type item: its choice list, text, buttons and answer block. Items on B-type pages grade
    // when a letter is chosen; exercise items do not.
    void bTypeItem(const Query &row, const QString &letterList, bool grades) {
        const QString id = row.asString(kLevelId);
        body += grades
                    ? QStringLiteral(" <select name=\"cars\" onchange=\"B_radio_select(this)\" id=\"problem_")
                    : QStringLiteral(" <select name=\"cars\" id=\"problem_");
        body += id + QStringLiteral("\"> <option value=\"daan\" selected>答案 ") + letterList +
                QStringLiteral("</select><span>") + row.asString(kLevelCode) +
                QStringLiteral("、&nbsp&nbsp") + row.asString(kLevelValue) + QStringLiteral("</span>") +
                pages::resultElement(id) + QStringLiteral("</span>") + buttons(id) +
                pages::bTypeAnswerBlock(id, row.asString(QStringLiteral("ANSWER")), row.asString(kExplain));
    }

  private:
    db::TDm_Sqlite &dm_;
    QString chapterType_;
    QString lastConfig_;
    bool shown_ = false;
};

} // namespace

QString Single_Multi_Problem(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    if (levelType != QStringLiteral("1") && levelType != QStringLiteral("2"))
        return QString();
    const bool single = levelType == QStringLiteral("1");
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen((single ? QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE where TREE_ID=")
                        : QStringLiteral("select * from ICOM_CHECK_LEVEL_TABLE where TREE_ID=")) +
                treeId + QStringLiteral(" order by config_id,LEVEL_CODE"));
    const QString optionSql = single
                                  ? QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE where LEVEL_ID=")
                                  : QStringLiteral("select * from ICOM_CHECK_QUESTION_TABLE where LEVEL_ID=");
    const Input input = single ? Input::Radio : Input::Check;
    PageWriter w(dm, levelType);
    for (rows.first(); !rows.eof(); rows.next()) {
        w.headingIfDue(rows.asString(kConfig), true);
        w.choice(rows, Head::Chapter, optionSql, &input, true);
    }
    return w.body;
}

QString CaseAnalyse(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    if (levelType != QStringLiteral("3"))
        return QString();
    Query &stems = dm.Qry_Detail_Content;
    stems.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID = -1 and TREE_ID=") +
                 treeId + QStringLiteral(" order by config_id,LEVEL_CODE"));
    PageWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    for (stems.first(); !stems.eof(); stems.next()) {
        w.headingIfDue(stems.asString(kConfig), true);
        w.body += QStringLiteral("<div style=\"font-size:18px\"><p>") + stems.asString(kLevelValue) +
                  QStringLiteral("</p></div>");
        // The stem's answer mode: 0 one answer, 1 or empty several, anything else no inputs.
        const QString mode = stems.asString(kLevelType);
        Input input = Input::Radio;
        const Input *inputs = nullptr;
        if (mode == QStringLiteral("0")) {
            inputs = &input;
        } else if (mode == QStringLiteral("1") || mode.isEmpty()) {
            input = Input::Check;
            inputs = &input;
        }
        subs.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    stems.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
        for (subs.first(); !subs.eof(); subs.next())
            w.choice(subs, Head::Case,
                     QStringLiteral("select * from ICOM_ALL_QUESTION_TABLE where LEVEL_ID="), inputs, false);
    }
    return w.body;
}

QString Subjective(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    if (levelType != QStringLiteral("6"))
        return QString();
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(QStringLiteral("select * from ICOM_MAIN_LEVEL_TABLE where  TREE_ID=") + treeId +
                QStringLiteral(" order by config_id,LEVEL_CODE"));
    PageWriter w(dm, levelType);
    for (rows.first(); !rows.eof(); rows.next()) {
        w.headingIfDue(rows.asString(kConfig), false);
        w.subjectiveItem(rows, "40");
    }
    return w.body;
}

QString B_Radio(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    if (levelType != QStringLiteral("8"))
        return QString();
    Query &stems = dm.Qry_Detail_Content;
    stems.reopen(
        QStringLiteral("select * from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and TREE_ID=") +
        treeId + QStringLiteral(" order by config_id,LEVEL_CODE"));
    PageWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    for (stems.first(); !stems.eof(); stems.next()) {
        w.headingIfDue(stems.asString(kConfig), false);
        w.body += QStringLiteral("<p>") + stems.asString(kLevelValue) + QStringLiteral("</p>");
        const QString letterList = pages::bTypeOptions(stems.asInteger(QStringLiteral("Answer_Count")));
        subs.reopen(QStringLiteral("select * from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    stems.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
        for (subs.first(); !subs.eof(); subs.next())
            w.bTypeItem(subs, letterList, true);
    }
    return w.body;
}

QString Exercise(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=") + treeId +
                QStringLiteral(" order by level_type,LEVEL_CODE"));
    PageWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    const QString optionSql = QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE where LEVEL_ID=");
    const QString subOptionSql =
        QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE  where LEVEL_ID=");
    auto openSubs = [&] {
        subs.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    rows.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
    };
    for (rows.first(); !rows.eof(); rows.next()) {
        w.headingIfDue(rows.asString(kConfig), true);
        const QString kind = rows.asString(kLevelType);
        const bool stem = rows.asString(kUpper) == QStringLiteral("-1");
        if (kind == QStringLiteral("1") || kind == QStringLiteral("2")) {
            const Input input = kind == QStringLiteral("1") ? Input::Radio : Input::Check;
            w.choice(rows, Head::Exercise, optionSql, &input, false);
        } else if ((kind == QStringLiteral("3") || kind == QStringLiteral("7")) && stem) {
            w.body += QStringLiteral("<div style=\"font-size:18px\"><p><b> ") + rows.asString(kLevelValue) +
                      QStringLiteral("</b></p></div>");
            const Input input = kind == QStringLiteral("3") ? Input::Radio : Input::Check;
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.choice(subs, Head::Exercise, subOptionSql, &input, false);
        } else if (kind == QStringLiteral("6") && stem) {
            w.body += QStringLiteral("<p>") + rows.asString(kLevelValue) + QStringLiteral("</p>");
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.subjectiveItem(subs, "20");
        } else if (kind == QStringLiteral("8") && stem) {
            w.body += QStringLiteral("<p>") + rows.asString(kLevelValue) + QStringLiteral("</p>");
            const QString letterList = pages::bTypeOptions(rows.asInteger(QStringLiteral("Answer_Count")));
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.bTypeItem(subs, letterList, false);
        }
    }
    return w.body;
}

bool hasBuilder(qint64 levelType) {
    switch (levelType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
        return true;
    default:
        return false;
    }
}

QString practicePageBody(db::TDm_Sqlite &dm, const PracticeContext &ctx) {
    const QString type = ctx.levelTypeText();
    const QString tree = ctx.treeIdText();
    switch (ctx.levelType) {
    case 1:
    case 2:
        return Single_Multi_Problem(dm, type, tree);
    case 3:
        return CaseAnalyse(dm, type, tree);
    case 4:
        return Exercise(dm, type, tree);
    case 6:
        return Subjective(dm, type, tree);
    case 8:
        return B_Radio(dm, type, tree);
    default:
        return QString();
    }
}

PracticeContext contextForChapter(db::TDm_Sqlite &dm, qint64 treeId) {
    Query &q = dm.Qry_Temp;
    q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") +
             QString::number(treeId));
    if (q.eof())
        throw db::DbError(QStringLiteral("题库中没有编号为 %1 的章节").arg(treeId));
    PracticeContext ctx;
    ctx.treeId = treeId;
    ctx.treeTitle = q.asString(QStringLiteral("TREE_TITLE"));
    ctx.levelType = q.asInteger(QStringLiteral("level_type"));
    ctx.problemCount = db::chapterQuestionCount(dm.Qry_Temp_Detail, ctx.levelType, ctx.treeIdText());
    return ctx;
}

} // namespace quelvo::practice
