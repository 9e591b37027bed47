/*
 * Builds the HTML body of a collection page, meaning the questions marked with one mark kind in
 * one chapter, through one builder per question level type. collectionPageBody picks the builder
 * by level type. Each builder returns nullopt for a level type it does not handle. The builders
 * share the data module's Qry_Detail_Content for the marked rows and Qry_Two_Level for stems and
 * sub-questions. Each one reopens these queries, so any earlier position in them is lost. A
 * QuestionWriter collects the markup in its body, which becomes the result.
 */
#include "records/collection_builders.h"

#include "database/dm_sqlite.h"
#include "database/questiontype.h"
#include "pages/questionwriter.h"

namespace quelvo::records {

using db::Query;
using pages::Input;

namespace {

// Opening tag of a question box, passed to QuestionWriter::choice as the box prefix.
const QString kBox = QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" >");
const QString kSpan = QStringLiteral("<span id=problem_");
// The question's LEVEL_ID is appended to this text to fetch a case question's options.
const QString kAllOptions = QStringLiteral("select * from ICOM_ALL_QUESTION_TABLE where LEVEL_ID=");

// The marks' own query of the collection pages: each marked question once per mark row.
QString markedRows(const QString &table, const QString &kind, const QString &treeId) {
    // Joins a level table with tbl_collect on LEVEL_ID, keeping one mark kind and one chapter. For
    // example, ("T", "1", "42") gives "select * from T a, tbl_collect b where b.FUNCTION_TYPE=1
    // and a.LEVEL_ID=b.LEVEL_ID and a.TREE_ID=42 order by config_id,LEVEL_CODE".
    return QStringLiteral("select * from ") + table +
           QStringLiteral(" a, tbl_collect b where b.FUNCTION_TYPE=") + kind +
           QStringLiteral(" and a.LEVEL_ID=b.LEVEL_ID and a.TREE_ID=") + treeId +
           QStringLiteral(" order by config_id,LEVEL_CODE");
}

// The marked rows of a case chapter (sub-questions, or stems for search results).
QString markedCaseRows(MarkKind kind, const QString &treeId) {
    return QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE  a, tbl_collect b where  b.FUNCTION_TYPE=") +
           kindText(kind) + QStringLiteral(" and a.LEVEL_ID=b.LEVEL_ID  and a.TREE_ID=") + treeId +
           QStringLiteral(" order by config_id,LEVEL_CODE");
}

QString caseBox(const QString &stem) {
    return kBox + QStringLiteral("<p>") + stem + QStringLiteral("</p>");
}

// A case sub-question's inputs follow its own answer mode: "0" radio buttons, "1" check boxes;
// when it has none the stem's mode decides ("0" radio, "1" or empty check boxes). Any other
// value gives no inputs.
pages::OptionMarkup caseOptions(const QString &own, const QString &stemMode) {
    // Some traced cases: own "" with stem "" gives "1" (check boxes); own "" with stem "0" gives
    // radio buttons; own "0" with stem "1" gives radio buttons; own "2" gives no inputs.
    const QString mode = own.isEmpty() ? (stemMode.isEmpty() ? QStringLiteral("1") : stemMode) : own;
    if (mode == QStringLiteral("0"))
        return pages::plainOptions(Input::Radio);
    if (mode == QStringLiteral("1"))
        return pages::plainOptions(Input::Check);
    return {};
}

// Reopens the given query on the stem row. A missing stem gives an empty mode, which caseOptions
// treats as check boxes.
QString stemMode(Query &q, const QString &table, const QString &stemId) {
    q.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where LEVEL_ID=") + stemId);
    return q.eof() ? QString() : q.asString(QStringLiteral("level_type"));
}

// A marked case sub-question: its stem in a case box, its head, its options, the question steps.
void markedSubQuestion(pages::QuestionWriter &w, Query &stem, const Query &row, const QString &levelTable,
                       const QString &optionSql, const pages::OptionMarkup &options) {
    // Reopens the stem query on the row's UPPER_LEVEL_ID. A missing stem still opens an empty case
    // box. The sub-question itself gets no box prefix, because it sits inside the case box.
    stem.reopen(QStringLiteral("select * from ") + levelTable + QStringLiteral(" where LEVEL_ID=") +
                row.asString(QStringLiteral("UPPER_LEVEL_ID")));
    w.body += caseBox(stem.eof() ? QString() : stem.asString(QStringLiteral("LEVEL_VALUE")));
    w.choice(row, QString(), kSpan, optionSql, options);
}

} // namespace

std::optional<QString> Single_Multi_Problem_Common(db::TDm_Sqlite &dm, const QString &levelType,
                                                   const QString &treeId, MarkKind kind) {
    // Only single-choice ("1", radio) and multiple-choice ("2", check) chapters are built here.
    if (levelType != QStringLiteral("1") && levelType != QStringLiteral("2"))
        return std::nullopt;
    const bool single = levelType == QStringLiteral("1");
    Query &rows = dm.Qry_Detail_Content;
    // The level table and the option table are both chosen from the numeric level type.
    rows.reopen(markedRows(db::levelTable(levelType.toLongLong()), kindText(kind), treeId));
    const QString optionSql = QStringLiteral("select * from ") + db::optionTable(levelType.toLongLong()) +
                              QStringLiteral(" where LEVEL_ID=");
    const auto options = pages::plainOptions(single ? Input::Radio : Input::Check);
    pages::QuestionWriter w(dm, levelType);
    for (rows.first(); !rows.eof(); rows.next())
        w.choice(rows, kBox, kSpan, optionSql, options);
    return w.body;
}

std::optional<QString> CaseAnalyse_common(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId,
                                          MarkKind kind) {
    if (levelType != QStringLiteral("3"))
        return std::nullopt;
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(markedCaseRows(kind, treeId));
    pages::QuestionWriter w(dm, levelType);
    Query &stem = dm.Qry_Two_Level;
    const QString table = QStringLiteral("ICOM_ALL_LEVEL_TABLE");
    for (rows.first(); !rows.eof(); rows.next()) {
        // The mode must be read here, before markedSubQuestion reopens the same query on the same
        // stem row.
        const QString mode = stemMode(stem, table, rows.asString(QStringLiteral("UPPER_LEVEL_ID")));
        markedSubQuestion(w, stem, rows, table, kAllOptions,
                          caseOptions(rows.asString(QStringLiteral("level_type")), mode));
    }
    return w.body;
}

// Used for search results, where the marked rows are case stems. Each stem gets its box, followed
// by all of its sub-questions in config_id, LEVEL_CODE order. The stem's own level_type is the
// fallback answer mode for each sub-question.
std::optional<QString> CaseAnalyse_read(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId,
                                        MarkKind kind) {
    if (levelType != QStringLiteral("3"))
        return std::nullopt;
    Query &stems = dm.Qry_Detail_Content;
    stems.reopen(markedCaseRows(kind, treeId));
    pages::QuestionWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    for (stems.first(); !stems.eof(); stems.next()) {
        w.body += caseBox(stems.asString(QStringLiteral("LEVEL_VALUE")));
        const QString mode = stems.asString(QStringLiteral("level_type"));
        subs.reopen(QStringLiteral("select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                    stems.asString(QStringLiteral("LEVEL_ID")) +
                    QStringLiteral(" order by config_id,LEVEL_CODE"));
        for (subs.first(); !subs.eof(); subs.next())
            w.choice(subs, QString(), kSpan, kAllOptions,
                     caseOptions(subs.asString(QStringLiteral("level_type")), mode));
    }
    return w.body;
}

// Takes any level type. Each marked row is handled by its own level_type: "1" and "2" are plain
// choice questions; "3" (radio) and "7" (check) are case-style items; rows of any other kind add
// nothing.
QString Exercise_Common(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId, MarkKind kind) {
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(
        QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE a, tbl_collect b where b.FUNCTION_TYPE=") +
        kindText(kind) + QStringLiteral(" and a.LEVEL_ID=b.LEVEL_ID  and a.TREE_ID=") + treeId +
        QStringLiteral(" order by config_id,LEVEL_CODE"));
    pages::QuestionWriter w(dm, levelType);
    Query &subs = dm.Qry_Two_Level;
    const QString table = QStringLiteral("ICOM_EXERCISE_LEVEL_TABLE");
    const QString itemOptions = QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE where LEVEL_ID=");
    const QString subOptions = QStringLiteral("select * from ICOM_EXERCISE_QUESTION_TABLE  where LEVEL_ID=");
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString itemKind = rows.asString(QStringLiteral("level_type"));
        const QString upper = rows.asString(QStringLiteral("UPPER_LEVEL_ID"));
        const bool stem = upper == QStringLiteral("-1");
        if (itemKind == QStringLiteral("1") || itemKind == QStringLiteral("2")) {
            w.choice(rows, kBox, kSpan, itemOptions,
                     pages::plainOptions(itemKind == QStringLiteral("1") ? Input::Radio : Input::Check));
        } else if (itemKind == QStringLiteral("3") || itemKind == QStringLiteral("7")) {
            const auto options =
                pages::plainOptions(itemKind == QStringLiteral("3") ? Input::Radio : Input::Check);
            // A row whose UPPER_LEVEL_ID is neither -1 nor empty is a sub-question and is shown
            // under its stem. A row with an empty UPPER_LEVEL_ID is skipped. A stem (-1) opens a
            // box followed by all of its sub-questions.
            if (!stem && !upper.isEmpty()) {
                // A marked sub-question: shown under its stem, like a marked case sub-question.
                markedSubQuestion(w, subs, rows, table, subOptions, options);
                continue;
            }
            if (upper.isEmpty())
                continue;
            w.body += caseBox(rows.asString(QStringLiteral("LEVEL_VALUE")));
            subs.reopen(QStringLiteral("select * from ICOM_EXERCISE_LEVEL_TABLE where UPPER_LEVEL_ID=") +
                        rows.asString(QStringLiteral("LEVEL_ID")) +
                        QStringLiteral(" order by config_id,LEVEL_CODE"));
            for (subs.first(); !subs.eof(); subs.next())
                w.choice(subs, QString(), kSpan, subOptions, options);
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
QString markedItems(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId, MarkKind kind,
                    const QString &table, bool stemsAreItems, Item item) {
    // lastStem keeps a stem's text from repeating for consecutive items of the same stem. For
    // example, items with stems 5, 5, 9 print stem 5 once and then stem 9. A top-level row clears
    // it, so the next item reprints its stem.
    Query &rows = dm.Qry_Detail_Content;
    rows.reopen(markedRows(table, kindText(kind), treeId));
    pages::QuestionWriter w(dm, levelType);
    Query &stem = dm.Qry_Two_Level;
    QString lastStem;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString upper = rows.asString(QStringLiteral("UPPER_LEVEL_ID"));
        if (upper == QStringLiteral("-1") || upper.isEmpty()) {
            if (stemsAreItems) {
                // The stem query is closed so that the item callback sees no stale stem row for a
                // top-level item.
                stem.close();
                item(w, rows, stem);
            }
            lastStem.clear();
            continue;
        }
        stem.reopen(QStringLiteral("select * from ") + table + QStringLiteral(" where LEVEL_ID=") + upper);
        // Stem text is added only when the stem row exists. The item itself is written either way.
        if (upper != lastStem && !stem.eof())
            w.body +=
                QStringLiteral("<p>") + stem.asString(QStringLiteral("LEVEL_VALUE")) + QStringLiteral("</p>");
        lastStem = upper;
        item(w, rows, stem);
    }
    return w.body;
}
} // namespace

std::optional<QString> Subjective_Common(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId,
                                         MarkKind kind) {
    if (levelType != QStringLiteral("6"))
        return std::nullopt;
    // Subjective chapters ("6") use the main level table, and marked stems are shown as items too.
    return markedItems(
        dm, levelType, treeId, kind, QStringLiteral("ICOM_MAIN_LEVEL_TABLE"), true,
        [](pages::QuestionWriter &w, const Query &row, const Query &) { w.subjectiveItem(row, "40"); });
}

std::optional<QString> B_Radio_Common(db::TDm_Sqlite &dm, const QString &levelType, const QString &treeId,
                                      MarkKind kind) {
    if (levelType != QStringLiteral("8"))
        return std::nullopt;
    return markedItems(dm, levelType, treeId, kind, QStringLiteral("ICOM_B_RADIO_LEVEL_TABLE"), false,
                       [](pages::QuestionWriter &w, const Query &row, const Query &stem) {
                           // The option count comes from the stem's Answer_Count. When there is no
                           // open stem row, it falls back to 0.
                           w.bTypeItem(
                               row,
                               pages::bTypeOptions(!stem.active() || stem.eof()
                                                       ? 0
                                                       : stem.asInteger(QStringLiteral("Answer_Count"))),
                               true);
                       });
}

std::optional<QString> collectionPageBody(db::TDm_Sqlite &dm, qint64 levelType, qint64 treeId,
                                          MarkKind kind) {
    // Builders take the level type and tree id as strings, because they splice them straight into
    // SQL text.
    const QString type = QString::number(levelType);
    const QString tree = QString::number(treeId);
    switch (levelType) {
    case 1:
    case 2:
        return Single_Multi_Problem_Common(dm, type, tree, kind);
    case 3:
        // Search results list each marked case stem with all of its sub-questions. Other mark
        // kinds list the marked sub-questions, each under its stem.
        return kind == MarkKind::SearchResult ? CaseAnalyse_read(dm, type, tree, kind)
                                              : CaseAnalyse_common(dm, type, tree, kind);
    case 4:
        return Exercise_Common(dm, type, tree, kind);
    case 6:
        return Subjective_Common(dm, type, tree, kind);
    case 8:
        return B_Radio_Common(dm, type, tree, kind);
    // Level types with no builder, such as 5 or 7, give no page body.
    default:
        return std::nullopt;
    }
}

} // namespace quelvo::records
