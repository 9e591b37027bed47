/*
 * Builds the HTML body of a collection page: the questions of one chapter and one question type
 * that carry a given mark. collectionPageBody picks a builder by type code. Each builder creates a
 * question writer and reads the marked rows through markedRows. It then loads the stems, children
 * and options those rows need in bulk. Only after that does it write each question, because the
 * writer's lookups see only what was loaded. A builder returns nullopt for a type it does not
 * handle, as does the dispatch for an unknown type.
 */
#include "core/records/collection_builders.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/pages/questionwriter.h"

namespace quelvo::records {

using pages::Input;

namespace {

const QString kBox = pages::questionBox();
// The prefix each written question's span is given.
const QString kSpan = QStringLiteral("<span id=problem_");
const QString kCaseTable = QStringLiteral("ICOM_ALL_LEVEL_TABLE");
const QString kExerciseTable = QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE");

// The rows of a collection page: each marked question of the chapter once per mark row, joined
// with its mark.
pages::RowSet markedRows(const QString &table, MarkKind kind, const QString &treeId) {
    // Joins the question table with the mark rows on LEVEL_ID. It filters by mark kind and
    // chapter, bound in that order, and sorts by config_id and then LEVEL_CODE.
    return {table + QStringLiteral(" a, tbl_collect b"),
            QStringLiteral("b.FUNCTION_TYPE=? and a.LEVEL_ID=b.LEVEL_ID and a.TREE_ID=?"),
            QStringLiteral("config_id,LEVEL_CODE"),
            QStringLiteral("a.LEVEL_ID"),
            {int(kind), treeId}};
}

QString caseBox(const QString &stem) {
    return kBox + QStringLiteral("<p>") + stem + QStringLiteral("</p>");
}

// A case sub-question's inputs follow its own answer mode: "0" radio buttons, "1" check boxes;
// when it has none the stem's mode decides ("0" radio, "1" or empty check boxes). Any other
// value gives no inputs.
pages::OptionMarkup caseOptions(const QString &own, const QString &stemMode) {
    // The row's own mode comes first, then the stem's, then "1". Own "" with stem "0" gives radio
    // buttons. Own "" with stem "" gives check boxes. Own "2" gives no inputs.
    const QString mode = own.isEmpty() ? (stemMode.isEmpty() ? QStringLiteral("1") : stemMode) : own;
    if (mode == QStringLiteral("0"))
        return pages::plainOptions(Input::Radio);
    if (mode == QStringLiteral("1"))
        return pages::plainOptions(Input::Check);
    return {};
}

// A marked case sub-question: its stem in a case box, its head, its options, the question steps.
void markedSubQuestion(pages::QuestionWriter &w, const pages::QuestionRow &row,
                       const pages::OptionMarkup &options) {
    const pages::QuestionRow *stem = w.data.byId(row.upper);
    // A stem that is not loaded gives an empty case box, and the sub-question is still written.
    // Every marked sub-question repeats its stem's box, even next to a sibling.
    w.body += caseBox(stem ? stem->value : QString());
    w.choice(row, QString(), kSpan, options);
}

} // namespace

std::optional<QString> Single_Multi_Problem_Common(db::DataModule &dm, const QString &levelType,
                                                   const QString &treeId, MarkKind kind,
                                                   pages::CommandTargets *targets) {
    // Only types 1 and 2 are built here. Type 1 gets radio buttons and type 2 check boxes.
    if (levelType != QStringLiteral("1") && levelType != QStringLiteral("2"))
        return std::nullopt;
    const bool single = levelType == QStringLiteral("1");
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = markedRows(db::levelTable(levelType.toLongLong()), kind, treeId);
    const auto rows = w.data.rows(set);
    // The options of all marked rows are read at once, before any question is written.
    w.data.loadOptions(db::optionTable(levelType.toLongLong()), set.ids());
    const auto options = pages::plainOptions(single ? Input::Radio : Input::Check);
    for (const auto &row : rows)
        w.choice(row, kBox, kSpan, options);
    return w.body;
}

std::optional<QString> CaseAnalyse_common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                          MarkKind kind, pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("3"))
        return std::nullopt;
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = markedRows(kCaseTable, kind, treeId);
    const auto rows = w.data.rows(set);
    // Loads the stems the marked rows point to, so byId below finds them.
    w.data.loadById(kCaseTable, set.select(QStringLiteral("a.UPPER_LEVEL_ID")));
    w.data.loadOptions(db::optionTable(db::code(db::QuestionType::CaseAnalysis)), set.ids());
    for (const auto &row : rows) {
        const pages::QuestionRow *stem = w.data.byId(row.upper);
        markedSubQuestion(w, row, caseOptions(row.levelType, stem ? stem->levelType : QString()));
    }
    return w.body;
}

// Used for search results. Here the marked rows are case stems, each written once with all its
// loaded sub-questions beneath it.
std::optional<QString> CaseAnalyse_read(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                        MarkKind kind, pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("3"))
        return std::nullopt;
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = markedRows(kCaseTable, kind, treeId);
    const auto stems = w.data.rows(set);
    w.data.loadChildren(kCaseTable, set.ids());
    // Options are loaded for the stems' sub-questions, which are the rows actually given inputs.
    w.data.loadOptions(db::optionTable(db::code(db::QuestionType::CaseAnalysis)), set.subIds(kCaseTable));
    for (const auto &stem : stems) {
        w.body += caseBox(stem.value);
        for (const auto &sub : w.data.children(stem.levelId))
            w.choice(sub, QString(), kSpan, caseOptions(sub.levelType, stem.levelType));
    }
    return w.body;
}

// Has no type check and always returns a body. The item kind of each row chooses how it is
// written.
QString Exercise_Common(db::DataModule &dm, const QString &levelType, const QString &treeId, MarkKind kind,
                        pages::CommandTargets *targets) {
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = markedRows(kExerciseTable, kind, treeId);
    const auto rows = w.data.rows(set);
    // Loads children for marked stems and stems for marked items. Both are needed because the
    // marked rows can be either.
    w.data.loadChildren(kExerciseTable, set.ids());
    w.data.loadById(kExerciseTable, set.select(QStringLiteral("a.UPPER_LEVEL_ID")));
    // The options of the marked items and of the sub-questions of marked stems.
    w.data.loadOptions(db::optionTable(db::code(db::QuestionType::Exercise)),
                       set.ids().unionAll(set.subIds(kExerciseTable)));
    QString lastStem; // the stem last shown above marked subjective or B-type items
    for (const auto &row : rows) {
        const QString &itemKind = row.levelType;
        const bool stem = row.upper == QStringLiteral("-1");
        // A stem row (upper -1) or a row with no upper value of these kinds writes nothing.
        if (itemKind == QStringLiteral("6") || itemKind == QStringLiteral("8")) {
            // A marked subjective or B-type item: under its stem (once for consecutive items of
            // the same stem), as the subjective and B-type chapters show theirs.
            if (stem || row.upper.isEmpty())
                continue;
            const pages::QuestionRow *itemStem = w.data.byId(row.upper);
            // The stem paragraph appears only when the stem changes. A stem that is not loaded
            // adds no paragraph but still becomes lastStem.
            if (row.upper != lastStem && itemStem)
                w.body += QStringLiteral("<p>") + itemStem->value + QStringLiteral("</p>");
            lastStem = row.upper;
            if (itemKind == QStringLiteral("6"))
                w.subjectiveItem(row, "40");
            else
                w.bTypeItem(row, pages::bTypeOptions(itemStem ? itemStem->answerCount : 0), true);
            continue;
        }
        // Any other kind resets lastStem, so a later item of the same stem shows its stem again.
        lastStem.clear();
        if (itemKind == QStringLiteral("1") || itemKind == QStringLiteral("2")) {
            w.choice(row, kBox, kSpan,
                     pages::plainOptions(itemKind == QStringLiteral("1") ? Input::Radio : Input::Check));
        } else if (itemKind == QStringLiteral("3") || itemKind == QStringLiteral("7")) {
            const auto options =
                pages::plainOptions(itemKind == QStringLiteral("3") ? Input::Radio : Input::Check);
            if (!stem && !row.upper.isEmpty()) {
                // A marked sub-question: shown under its stem, like a marked case sub-question.
                markedSubQuestion(w, row, options);
                continue;
            }
            // A row with no upper value is skipped. A marked stem (upper -1) is written as a case
            // box with all its sub-questions, using the stem's own kind for their inputs. Kinds
            // other than 1, 2, 3, 7, 6 and 8 write nothing.
            if (row.upper.isEmpty())
                continue;
            w.body += caseBox(row.value);
            for (const auto &sub : w.data.children(row.levelId))
                w.choice(sub, QString(), kSpan, options);
        }
    }
    return w.body;
}

namespace {
// The marked items of a subjective or B-type chapter, each under its stem (the stem once for
// consecutive items of the same stem).
// `stemsAreItems`: on subjective pages stems carry buttons too, so a marked stem is shown as an
// item; B-type stems have no buttons and cannot be marked.
template <class Item>
QString markedItems(db::DataModule &dm, const QString &levelType, const QString &treeId, MarkKind kind,
                    const QString &table, bool stemsAreItems, Item item, pages::CommandTargets *targets) {
    pages::QuestionWriter w(dm, levelType, targets);
    const pages::RowSet set = markedRows(table, kind, treeId);
    const auto rows = w.data.rows(set);
    w.data.loadById(table, set.select(QStringLiteral("a.UPPER_LEVEL_ID")));
    QString lastStem;
    for (const auto &row : rows) {
        const QString &upper = row.upper;
        // A stem, or a row with no upper value, is written without a stem only when stemsAreItems
        // is set. It also clears lastStem, so the next item repeats its stem.
        if (upper == QStringLiteral("-1") || upper.isEmpty()) {
            if (stemsAreItems)
                item(w, row, nullptr);
            lastStem.clear();
            continue;
        }
        const pages::QuestionRow *stem = w.data.byId(upper);
        // A stem that is not loaded writes no paragraph, but the item is still written.
        if (upper != lastStem && stem)
            w.body += QStringLiteral("<p>") + stem->value + QStringLiteral("</p>");
        lastStem = upper;
        item(w, row, stem);
    }
    return w.body;
}
} // namespace

std::optional<QString> Subjective_Common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                         MarkKind kind, pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("6"))
        return std::nullopt;
    return markedItems(
        dm, levelType, treeId, kind, QStringLiteral("ICOM_MAIN_LEVEL_TABLE"), true,
        [](pages::QuestionWriter &w, const pages::QuestionRow &row, const pages::QuestionRow *) {
            w.subjectiveItem(row, "40");
        },
        targets);
}

std::optional<QString> B_Radio_Common(db::DataModule &dm, const QString &levelType, const QString &treeId,
                                      MarkKind kind, pages::CommandTargets *targets) {
    if (levelType != QStringLiteral("8"))
        return std::nullopt;
    return markedItems(
        dm, levelType, treeId, kind, QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE"), false,
        [](pages::QuestionWriter &w, const pages::QuestionRow &row, const pages::QuestionRow *stem) {
            w.bTypeItem(row, pages::bTypeOptions(stem ? stem->answerCount : 0), true);
        },
        targets);
}

std::optional<QString> collectionPageBody(db::DataModule &dm, qint64 levelType, qint64 treeId, MarkKind kind,
                                          pages::CommandTargets *targets) {
    const QString type = QString::number(levelType);
    const QString tree = QString::number(treeId);
    switch (levelType) {
    case 1:
    case 2:
        return Single_Multi_Problem_Common(dm, type, tree, kind, targets);
    case 3:
        // Search results on case analysis treat the marked rows as stems. Other mark kinds treat
        // them as sub-questions.
        return kind == MarkKind::SearchResult ? CaseAnalyse_read(dm, type, tree, kind, targets)
                                              : CaseAnalyse_common(dm, type, tree, kind, targets);
    case 4:
        return Exercise_Common(dm, type, tree, kind, targets);
    case 6:
        return Subjective_Common(dm, type, tree, kind, targets);
    case 8:
        return B_Radio_Common(dm, type, tree, kind, targets);
    default:
        // Types not listed, for example 5 or 7, get no page.
        return std::nullopt;
    }
}

} // namespace quelvo::records
