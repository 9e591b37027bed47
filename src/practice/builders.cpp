/*
 * Builds the HTML body of a chapter's practice page from the question bank. practicePageBody maps
 * the chapter's level type to one builder. Each builder reopens the shared Qry_Detail_Content for
 * the chapter's rows, and Qry_Two_Level for the sub-questions of a stem, and feeds them through a
 * single QuestionWriter whose body it returns. contextForChapter reads the chapter row and fills
 * in the tree id, title, level type and question count. A builder given a level type it does not
 * serve returns an empty string.
 */
#include "practice/builders.h"

#include "database/counts.h"
#include "database/dberror.h"
#include "database/dm_sqlite.h"
#include "database/questiontype.h"
#include "pages/questionwriter.h"

namespace quelvo::practice {

using db::Query;
using db::QuestionType;
using pages::Input;

namespace {

// Column names shared by the builders below; the lookups use these exact spellings.
const QString kLevelId = QStringLiteral("LEVEL_ID");
const QString kLevelValue = QStringLiteral("LEVEL_VALUE");
const QString kConfig = QStringLiteral("config_id");
const QString kLevelType = QStringLiteral("level_type");
const QString kUpper = QStringLiteral("UPPER_LEVEL_ID");

// Every practice question sits in a "wk" box anchored by its number, so card jumps find it.
QString pointBox(const Query &row) {
    // Question code 5 gives "...id = point_5". The div is left open and closed by the writer at
    // the end of the question.
    return QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" id = point_") +
           row.asString(QStringLiteral("LEVEL_CODE"));
}
// The heads of choice questions: single/multiple-choice chapters, case chapters, exercises.
const QString kChapterSpan = QStringLiteral("><span  style=\"font-size:16px\"  id=problem_");
// Differs from kChapterSpan only in spacing; both give 16px heads, while exercises use 18px.
const QString kCaseSpan = QStringLiteral("><span   style=\"font-size:16px\" id=problem_");
const QString kExerciseSpan = QStringLiteral("><span  style=\"font-size:18px\" id=problem_");

// The option table is chosen by the type's code, and the caller appends the question id.
// blankBeforeWhere only adds a second space before "where".
QString optionSql(QuestionType t, bool blankBeforeWhere = false) {
    return QStringLiteral("select * from ") + db::optionTable(db::code(t)) +
           (blankBeforeWhere ? QStringLiteral("  where LEVEL_ID=") : QStringLiteral(" where LEVEL_ID="));
}

} // namespace

QString Single_Multi_Problem(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    // "1" builds radio options, "2" builds checkboxes, and any other type gives an empty page.
    if (levelType != QStringLiteral("1") && levelType != QStringLiteral("2"))
        return QString();
    const QuestionType type =
        levelType == QStringLiteral("1") ? QuestionType::Single : QuestionType::Multiple;
    Query &rows = dm.Qry_Detail_Content;
    // treeId is spliced in as text. Ordering by config_id keeps each section together, so
    // headingIfDue writes each title once.
    rows.reopen(QStringLiteral("select * from ") + db::levelTable(db::code(type)) +
                QStringLiteral(" where TREE_ID=") + treeId +
                QStringLiteral(" order by config_id,LEVEL_CODE"));
    // This is the only builder that asks for the tight option name.
    const auto options =
        pages::practiceOptions(type == QuestionType::Single ? Input::Radio : Input::Check, true);
    // The level type becomes the writer's caption type, so favourite and note counts match
    // LEVEL_TYPE.
    pages::QuestionWriter w(dm, levelType);
    for (rows.first(); !rows.eof(); rows.next()) {
        w.headingIfDue(rows.asString(kConfig), true);
        w.choice(rows, pointBox(rows), kChapterSpan, optionSql(type), options);
    }
    return w.body;
}

QString CaseAnalyse(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    if (levelType != QStringLiteral("3"))
        return QString();
    Query &stems = dm.Qry_Detail_Content;
    // Stems are rows whose UPPER_LEVEL_ID is -1; their sub-questions point to the stem's LEVEL_ID.
    stems.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID = -1 and TREE_ID=") +
                 treeId + QStringLiteral(" order by config_id,LEVEL_CODE"));
    pages::QuestionWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    for (stems.first(); !stems.eof(); stems.next()) {
        w.headingIfDue(stems.asString(kConfig), true);
        w.body += QStringLiteral("<div style=\"font-size:18px\"><p>") + stems.asString(kLevelValue) +
                  QStringLiteral("</p></div>");
        // The stem's answer mode: 0 one answer, 1 or empty several, anything else no inputs.
        const QString mode = stems.asString(kLevelType);
        pages::OptionMarkup options;
        // The options are chosen per stem, so one page can mix radio, checkbox and input-less case
        // groups.
        if (mode == QStringLiteral("0"))
            options = pages::practiceOptions(Input::Radio, false);
        else if (mode == QStringLiteral("1") || mode.isEmpty())
            options = pages::practiceOptions(Input::Check, false);
        // Sub-questions use a second query, so reopening it never moves the stem cursor.
        subs.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    stems.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
        for (subs.first(); !subs.eof(); subs.next())
            w.choice(subs, pointBox(subs), kCaseSpan, optionSql(QuestionType::CaseAnalysis), options);
    }
    return w.body;
}

QString Subjective(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    // Subjective pages use 40-column answer boxes; subjective exercise items use 20.
    if (levelType != QStringLiteral("6"))
        return QString();
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(QStringLiteral("select * from ICOM_MAIN_LEVEL_TABLE where  TREE_ID=") + treeId +
                QStringLiteral(" order by config_id,LEVEL_CODE"));
    pages::QuestionWriter w(dm, levelType);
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
    pages::QuestionWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    for (stems.first(); !stems.eof(); stems.next()) {
        w.headingIfDue(stems.asString(kConfig), false);
        w.body += QStringLiteral("<p>") + stems.asString(kLevelValue) + QStringLiteral("</p>");
        // The letter list is built once per stem from its Answer_Count and shared by all its
        // sub-questions.
        const QString letterList = pages::bTypeOptions(stems.asInteger(QStringLiteral("Answer_Count")));
        subs.reopen(QStringLiteral("select * from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    stems.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
        for (subs.first(); !subs.eof(); subs.next())
            w.bTypeItem(subs, letterList, true);
    }
    return w.body;
}

QString Exercise(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId) {
    // There is no level-type test here. Rows follow level_type order, and a heading is written
    // whenever config_id differs from the last one headed.
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=") + treeId +
                QStringLiteral(" order by level_type,LEVEL_CODE"));
    pages::QuestionWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    const QString itemOptions = optionSql(QuestionType::Exercise);
    // Sub-question options differ from item options only by the extra space in the SQL.
    const QString subOptions = optionSql(QuestionType::Exercise, true);
    // Reads the current row of rows, so it must run while rows sits on the stem.
    auto openSubs = [&] {
        subs.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    rows.asString(kLevelId) + QStringLiteral(" order by config_id,LEVEL_CODE"));
    };
    for (rows.first(); !rows.eof(); rows.next()) {
        // The heading is written before the checks below, so a row that is then skipped can still
        // leave a heading.
        w.headingIfDue(rows.asString(kConfig), true);
        const auto kind = db::questionType(rows.asString(kLevelType).toLongLong());
        const bool stem = rows.asString(kUpper) == QStringLiteral("-1");
        // level_type must be one character long and map to a known type; "12" is skipped even if
        // questionType knows it.
        if (rows.asString(kLevelType).size() != 1 || !kind)
            continue;
        switch (*kind) {
        case QuestionType::Single:
        case QuestionType::Multiple:
            w.choice(
                rows, pointBox(rows), kExerciseSpan, itemOptions,
                pages::practiceOptions(*kind == QuestionType::Single ? Input::Radio : Input::Check, false));
            break;
        case QuestionType::CaseAnalysis:
        case QuestionType::CaseMulti: {
            // Only stems write here. Their sub-questions are reached through openSubs, and the
            // writer reopens Qry_Radio_Answer for each one.
            if (!stem)
                break;
            w.body += QStringLiteral("<div style=\"font-size:18px\"><p><b> ") + rows.asString(kLevelValue) +
                      QStringLiteral("</b></p></div>");
            const auto options = pages::practiceOptions(
                *kind == QuestionType::CaseAnalysis ? Input::Radio : Input::Check, false);
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.choice(subs, pointBox(subs), kExerciseSpan, subOptions, options);
            break;
        }
        case QuestionType::Subjective:
            if (!stem)
                break;
            w.body += QStringLiteral("<p>") + rows.asString(kLevelValue) + QStringLiteral("</p>");
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.subjectiveItem(subs, "20");
            break;
        case QuestionType::BType: {
            if (!stem)
                break;
            w.body += QStringLiteral("<p>") + rows.asString(kLevelValue) + QStringLiteral("</p>");
            const QString letterList = pages::bTypeOptions(rows.asInteger(QStringLiteral("Answer_Count")));
            openSubs();
            for (subs.first(); !subs.eof(); subs.next())
                w.bTypeItem(subs, letterList, false);
            break;
        }
        // Rows of the exercise type itself write nothing.
        case QuestionType::Exercise:
            break;
        }
    }
    return w.body;
}

bool hasBuilder(qint64 levelType) {
    return db::hasPracticePage(levelType);
}

QString practicePageBody(db::TDm_Sqlite &dm, const PracticeContext &ctx) {
    // Text forms of the ids, which the builders splice into SQL.
    const QString type = ctx.levelTypeText();
    const QString tree = ctx.treeIdText();
    const auto kind = db::questionType(ctx.levelType);
    // A type unknown to questionType, or one with no practice page, gives an empty body.
    if (!kind || !db::hasPracticePage(ctx.levelType))
        return QString();
    switch (*kind) {
    case QuestionType::Single:
    case QuestionType::Multiple:
        return Single_Multi_Problem(dm, type, tree);
    case QuestionType::CaseAnalysis:
        return CaseAnalyse(dm, type, tree);
    case QuestionType::Exercise:
        return Exercise(dm, type, tree);
    case QuestionType::Subjective:
        return Subjective(dm, type, tree);
    case QuestionType::BType:
        return B_Radio(dm, type, tree);
    // CaseMulti has no chapter builder, so it falls through to the empty result.
    case QuestionType::CaseMulti:
        break;
    }
    return QString();
}

PracticeContext contextForChapter(db::TDm_Sqlite &dm, qint64 treeId) {
    Query &q = dm.Qry_Temp;
    q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") +
             QString::number(treeId));
    // A missing chapter throws DbError naming the tree id instead of returning an empty context.
    if (q.eof())
        throw db::DbError(QStringLiteral("题库中没有编号为 %1 的章节").arg(treeId));
    PracticeContext ctx;
    ctx.treeId = treeId;
    ctx.treeTitle = q.asString(QStringLiteral("TREE_TITLE"));
    ctx.levelType = q.asInteger(QStringLiteral("level_type"));
    // Title and level type are read first; the count then runs on Qry_Temp_Detail, leaving
    // Qry_Temp as it is.
    ctx.problemCount = db::chapterQuestionCount(dm.Qry_Temp_Detail, ctx.levelType, ctx.treeIdText());
    return ctx;
}

} // namespace quelvo::practice
