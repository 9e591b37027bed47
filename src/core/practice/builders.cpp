/*
 * Writes the HTML body of a chapter's practice page. practicePageBody chooses, by the chapter's
 * question type, one of five builders. Each builder has a QuestionWriter load the chapter's rows,
 * then the stems' sub-questions where there are any, then the options, and then writes headings
 * and questions into the writer's body, reporting command targets. contextForChapter reads a
 * chapter's title, type and question count, and unboxedItems maps question numbers to "problem_"
 * element ids.
 */
#include "core/practice/builders.h"

#include "core/database/counts.h"
#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/database/questiontype.h"
#include "core/pages/questionwriter.h"

namespace quelvo::practice {

using db::QuestionType;
using pages::Input;

namespace {

// The builders' statements that are not page reads, prepared once per text.
class BuilderStore : public db::Store {
public:
    explicit BuilderStore(db::DataModule &dm)
        : db::Store(dm.connection),
          chapter(dm.connection,
                  QStringLiteral("select TREE_TITLE, level_type from ICOM_QUESTION_TREE_TABLE where "
                                 "tree_id=? limit 1")) {}
    db::Statement chapter;
};

// Ordering by configuration first keeps rows of one configuration together, so headingIfDue writes
// one heading per run and not one per change back and forth.
const QString kOrder = QStringLiteral("config_id,LEVEL_CODE");

// Every practice question sits in a question box anchored by its number, so card jumps find it.
QString pointBox(const pages::QuestionRow &row) {
    // The box is anchored by the question's number.
    return pages::anchoredQuestionBox(row.code);
}
// The heads of choice questions: single/multiple-choice chapters, case chapters, exercises.
const QString kChapterSpan = chapterQuestionSpan();
// The case and exercise heads differ from the chapter head only in font size and spacing; each is
// passed as the `spanOpen` of its questions' heads.
const QString kCaseSpan = QStringLiteral("><span   style=\"font-size:16px\" id=problem_");
const QString kExerciseSpan = QStringLiteral("><span  style=\"font-size:18px\" id=problem_");

// The rows of a practice page: the chapter's rows of `table` (its stems when `stemsOnly`).
pages::RowSet chapterRows(const QString &table, const QString &treeId, bool stemsOnly,
                          const QString &order = kOrder) {
    // `stemsOnly` limits the rows to top-level stems (UPPER_LEVEL_ID = -1); the tree id fills the
    // single "?".
    return {table,
            stemsOnly ? QStringLiteral("UPPER_LEVEL_ID = -1 and TREE_ID=?") : QStringLiteral("TREE_ID=?"),
            order,
            QStringLiteral("LEVEL_ID"),
            {treeId}};
}

} // namespace

QString Single_Multi_Problem(db::DataModule &dm, const QString &levelType, const QString &treeId,
                             pages::CommandTargets *targets) {
    // Any other type code returns an empty body, as every builder does for a type it does not
    // serve.
    if (levelType != QStringLiteral("1") && levelType != QStringLiteral("2"))
        return QString();
    const QuestionType type =
        levelType == QStringLiteral("1") ? QuestionType::Single : QuestionType::Multiple;
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = chapterRows(db::levelTable(db::code(type)), treeId, false);
    // The rows are read before the options, because the option load takes the ids of the rows
    // read.
    const auto rows = w.data.rows(set);
    w.data.loadOptions(db::optionTable(db::code(type)), set.ids());
    const auto options =
        pages::practiceOptions(type == QuestionType::Single ? Input::Radio : Input::Check, true);
    for (const auto &row : rows) {
        w.headingIfDue(row.config, true);
        w.choice(row, pointBox(row), kChapterSpan, options);
    }
    return w.body;
}

QString CaseAnalyse(db::DataModule &dm, const QString &levelType, const QString &treeId,
                    pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("3"))
        return QString();
    const QString table = db::levelTable(db::code(QuestionType::CaseAnalysis));
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = chapterRows(table, treeId, true);
    const auto stems = w.data.rows(set);
    // Sub-questions are loaded under their stems, and the options are loaded for those
    // sub-questions, not for the stems.
    w.data.loadChildren(table, set.ids());
    w.data.loadOptions(db::optionTable(db::code(QuestionType::CaseAnalysis)), set.subIds(table));
    for (const auto &stem : stems) {
        w.headingIfDue(stem.config, true);
        w.body +=
            QStringLiteral("<div style=\"font-size:18px\"><p>") + stem.value + QStringLiteral("</p></div>");
        // The stem's answer mode: 0 one answer, 1 or empty several, anything else no inputs.
        const QString &mode = stem.levelType;
        // The default markup writes no inputs, but choice() still writes the buttons and the
        // answer block for each sub-question.
        pages::OptionMarkup options;
        if (mode == QStringLiteral("0"))
            options = pages::practiceOptions(Input::Radio, false);
        else if (mode == QStringLiteral("1") || mode.isEmpty())
            options = pages::practiceOptions(Input::Check, false);
        for (const auto &sub : w.data.children(stem.levelId))
            w.choice(sub, pointBox(sub), kCaseSpan, options);
    }
    return w.body;
}

QString Subjective(db::DataModule &dm, const QString &levelType, const QString &treeId,
                   pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("6"))
        return QString();
    pages::QuestionWriter w(dm, levelType, targets);
    for (const auto &row :
         w.data.rows(chapterRows(db::levelTable(db::code(QuestionType::Subjective)), treeId, false))) {
        w.headingIfDue(row.config, false);
        w.subjectiveItem(row, "40");
    }
    return w.body;
}

QString B_Radio(db::DataModule &dm, const QString &levelType, const QString &treeId,
                pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("8"))
        return QString();
    const QString table = db::levelTable(db::code(QuestionType::BType));
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = chapterRows(table, treeId, true);
    const auto stems = w.data.rows(set);
    w.data.loadChildren(table, set.ids());
    for (const auto &stem : stems) {
        w.headingIfDue(stem.config, false);
        w.body += QStringLiteral("<p>") + stem.value + QStringLiteral("</p>");
        // One letter list, built from the stem's answer count, serves every sub-item of that stem.
        const QString letterList = pages::bTypeOptions(stem.answerCount);
        for (const auto &sub : w.data.children(stem.levelId))
            w.bTypeItem(sub, letterList, true);
    }
    return w.body;
}

QString Exercise(db::DataModule &dm, const QString &levelType, const QString &treeId,
                 pages::CommandTargets *targets) {
    // Unlike the other builders, this one checks no type code before writing.
    const QString table = db::levelTable(db::code(QuestionType::Exercise));
    pages::QuestionWriter w(dm, levelType, targets);
    // Ordering by level_type groups the items by kind before their numbers.
    const pages::RowSet set = chapterRows(table, treeId, false, QStringLiteral("level_type,LEVEL_CODE"));
    const auto rows = w.data.rows(set);
    w.data.loadChildren(table, set.ids());
    // The options of the chapter's items and of the sub-questions of its stems.
    w.data.loadOptions(db::optionTable(db::code(QuestionType::Exercise)),
                       set.ids().unionAll(set.subIds(table)));
    for (const auto &row : rows) {
        // The heading is decided before the row's kind is checked, so a row that writes nothing
        // can still bring a heading.
        w.headingIfDue(row.config, true);
        const auto kind = db::questionType(row.levelType.toLongLong());
        const bool stem = row.upper == QStringLiteral("-1");
        // A level_type that is not a single character, or that names no question type, writes
        // nothing.
        if (row.levelType.size() != 1 || !kind)
            continue;
        // Single and multiple choice rows are written whether they are stems or sub-questions. The
        // other kinds are written only from their stems, which write their own sub-questions, so
        // sub rows of those kinds are skipped here.
        switch (*kind) {
        case QuestionType::Single:
        case QuestionType::Multiple:
            w.choice(
                row, pointBox(row), kExerciseSpan,
                pages::practiceOptions(*kind == QuestionType::Single ? Input::Radio : Input::Check, false));
            break;
        case QuestionType::CaseAnalysis:
        case QuestionType::CaseMulti: {
            if (!stem)
                break;
            w.body += QStringLiteral("<div style=\"font-size:18px\"><p><b> ") + row.value +
                      QStringLiteral("</b></p></div>");
            const auto options = pages::practiceOptions(
                *kind == QuestionType::CaseAnalysis ? Input::Radio : Input::Check, false);
            for (const auto &sub : w.data.children(row.levelId))
                w.choice(sub, pointBox(sub), kExerciseSpan, options);
            break;
        }
        case QuestionType::Subjective:
            if (!stem)
                break;
            w.body += QStringLiteral("<p>") + row.value + QStringLiteral("</p>");
            for (const auto &sub : w.data.children(row.levelId))
                w.subjectiveItem(sub, "20");
            break;
        case QuestionType::BType: {
            if (!stem)
                break;
            w.body += QStringLiteral("<p>") + row.value + QStringLiteral("</p>");
            const QString letterList = pages::bTypeOptions(row.answerCount);
            // Passing false means these B-type items do not grade on a choice.
            for (const auto &sub : w.data.children(row.levelId))
                w.bTypeItem(sub, letterList, false);
            break;
        }
        case QuestionType::Exercise:
            break;
        }
    }
    return w.body;
}

// Maps each item's LEVEL_CODE to "problem_" followed by its LEVEL_ID. Type 6 takes every row of
// the chapter, type 8 the sub-items of the chapter's stems, and type 4 the sub-items of exercise
// stems of level_type 6 or 8. Any other type gives an empty map; with a duplicate code, the first
// row found is kept.
std::map<int, QString> unboxedItems(db::DataModule &dm, const PracticeContext &ctx) {
    QString sql;
    switch (ctx.levelType) {
    case 6:
        sql = QStringLiteral("select LEVEL_CODE, LEVEL_ID from %1 where TREE_ID=?");
        break;
    case 8:
        sql = QStringLiteral("select LEVEL_CODE, LEVEL_ID from %1 where UPPER_LEVEL_ID in (select LEVEL_ID "
                             "from %1 where UPPER_LEVEL_ID=-1 and TREE_ID=?)");
        break;
    case 4:
        sql = QStringLiteral("select LEVEL_CODE, LEVEL_ID from %1 where UPPER_LEVEL_ID in (select LEVEL_ID "
                             "from %1 where UPPER_LEVEL_ID=-1 and TREE_ID=? and level_type in (6, 8))");
        break;
    default:
        return {};
    }
    std::map<int, QString> out;
    for (const db::Result::Row r :
         dm.store<BuilderStore>().statement(sql.arg(db::levelTable(ctx.levelType))).rows({ctx.treeId}))
        out.emplace(int(db::toInteger(r.value(0), QString())),
                    QStringLiteral("problem_") + db::toText(r.value(1)));
    return out;
}

QString chapterQuestionSpan() {
    return QStringLiteral("><span  style=\"font-size:16px\"  id=problem_");
}

bool hasBuilder(qint64 levelType) {
    return db::hasPracticePage(levelType);
}

QString practicePageBody(db::DataModule &dm, const PracticeContext &ctx, pages::CommandTargets *targets) {
    const QString type = ctx.levelTypeText();
    const QString tree = ctx.treeIdText();
    const auto kind = db::questionType(ctx.levelType);
    // A type with no known kind, or with no practice page, gives an empty body.
    if (!kind || !db::hasPracticePage(ctx.levelType))
        return QString();
    switch (*kind) {
    case QuestionType::Single:
    case QuestionType::Multiple:
        return Single_Multi_Problem(dm, type, tree, targets);
    case QuestionType::CaseAnalysis:
        return CaseAnalyse(dm, type, tree, targets);
    case QuestionType::Exercise:
        return Exercise(dm, type, tree, targets);
    case QuestionType::Subjective:
        return Subjective(dm, type, tree, targets);
    case QuestionType::BType:
        return B_Radio(dm, type, tree, targets);
    // CaseMulti has no builder here and also gives an empty body.
    case QuestionType::CaseMulti:
        break;
    }
    return QString();
}

PracticeContext contextForChapter(db::DataModule &dm, qint64 treeId) {
    BuilderStore &st = dm.store<BuilderStore>();
    // Only the first row is used, because the query stops at one row.
    const db::Result found = st.chapter.rows({treeId});
    if (found.empty())
        throw db::DbError(QStringLiteral("题库中没有编号为 %1 的章节").arg(treeId));
    PracticeContext ctx;
    ctx.treeId = treeId;
    ctx.treeTitle = found.front().asString(QStringLiteral("TREE_TITLE"));
    ctx.levelType = found.front().asInteger(QStringLiteral("level_type"));
    ctx.problemCount = db::chapterQuestionCount(st, ctx.levelType, ctx.treeId);
    return ctx;
}

} // namespace quelvo::practice
