/*
 * Counts questions per chapter in the level table that `levelTable` names for a question-type
 * code. Every statement goes through the Store's cache, so each distinct text is prepared once per
 * store. A chapter's count is its highest LEVEL_CODE; the answer card is that count bounded by the
 * chapter's row count; and the total sums the counts over every row of the question tree.
 */
#include "core/database/counts.h"

#include "core/database/datamodule.h"
#include "core/database/questiontype.h"

#include <algorithm>

namespace quelvo::db {

QString questionCountSql(qint64 levelType) {
    const QString table = levelTable(levelType);
    if (table.isEmpty())
        return QString();
    // Subjective chapters count their items, not the stems that share the numbering.
    const QString where = levelType == code(QuestionType::Subjective)
                              ? QStringLiteral(" where  UPPER_LEVEL_ID <> -1 and TREE_ID=?")
                              : QStringLiteral(" where TREE_ID=?");
    // For example, a chapter numbered 1 to 40 counts 40. A chapter without rows gives a NULL max.
    return QStringLiteral("select max(LEVEL_CODE) from ") + table + where;
}

qint64 chapterQuestionCount(Store &store, qint64 levelType, qint64 treeId) {
    const QString sql = questionCountSql(levelType);
    if (sql.isEmpty())
        return 0;
    return store.statement(sql).scalar({treeId});
}

qint64 chapterRowCount(Store &store, qint64 levelType, qint64 treeId) {
    const QString table = levelTable(levelType);
    if (table.isEmpty())
        return 0;
    return store
        .statement(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where TREE_ID=?"))
        .scalar({treeId});
}

// For example, a count of 50 over 48 rows gives a card of 48. A count of zero or less gives 0
// without any query.
qint64 answerCardSize(Store &store, qint64 levelType, qint64 treeId, qint64 questionCount) {
    if (questionCount <= 0)
        return 0;
    return std::min(questionCount, chapterRowCount(store, levelType, treeId));
}

qint64 totalQuestionCount(Store &store) {
    // Level types that repeat reuse one cached statement, because the store caches statements by
    // their text.
    qint64 total = 0;
    for (const Result::Row r :
         store.statement(QStringLiteral("select level_type, TREE_ID from ICOM_QUESTION_TREE_TABLE")).rows())
        total += chapterQuestionCount(store, r.asInteger(QStringLiteral("level_type")),
                                      r.asInteger(QStringLiteral("TREE_ID")));
    return total;
}

} // namespace quelvo::db
