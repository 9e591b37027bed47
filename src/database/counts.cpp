/*
 * Builds, for each question-type code, the query of a chapter's highest question number and adds
 * those numbers up over the whole question tree. totalQuestionCount walks the tree on one query
 * and runs each chapter's count on a second one, because reopening the list query would replace
 * the rows being walked.
 */
#include "database/counts.h"

namespace quelvo::db {

// treeId goes into the text as it is, so it must already be a plain number; for example, code 2
// and "15" give "...ICOM_CHECK_LEVEL_TABLE where TREE_ID=15". Code 7 and any unlisted code fall to
// the default.
QString questionCountSql(qint64 levelType, const QString &treeId) {
    switch (levelType) {
    case 1:
        return QStringLiteral("select max(LEVEL_CODE) from ICOM_RADIO_LEVEL_TABLE where TREE_ID=") + treeId;
    case 2:
        return QStringLiteral("select max(LEVEL_CODE) from ICOM_CHECK_LEVEL_TABLE where TREE_ID=") + treeId;
    case 3:
        return QStringLiteral("select max(LEVEL_CODE) from ICOM_ALL_LEVEL_TABLE where TREE_ID=") + treeId;
    case 4:
        return QStringLiteral("select max(LEVEL_CODE) from ICOM_EXERCISE_LEVEL_TABLE where TREE_ID=") +
               treeId;
    case 6:
        // For code 6, only nodes whose UPPER_LEVEL_ID is other than -1 are counted.
        return QStringLiteral(
                   "select max(LEVEL_CODE) from ICOM_MAIN_LEVEL_TABLE where  UPPER_LEVEL_ID <> -1 and "
                   "TREE_ID=") +
               treeId;
    case 8:
        return QStringLiteral("select max(LEVEL_CODE) from ICOM_B_RADIO_LEVEL_TABLE where TREE_ID=") + treeId;
    default:
        return QString();
    }
}

qint64 chapterQuestionCount(Query &q, qint64 levelType, const QString &treeId) {
    const QString sql = questionCountSql(levelType, treeId);
    // Codes without a table, such as 5 or 7, never touch the database.
    if (sql.isEmpty())
        return 0;
    q.reopen(sql);
    return q.field0Integer();
}

qint64 totalQuestionCount(Query &list, Query &detail) {
    list.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE"));
    qint64 total = 0;
    // first() rewinds the list, so the sum starts from the tree's first node even when the query
    // was already read.
    for (list.first(); !list.eof(); list.next())
        total += chapterQuestionCount(detail, list.asInteger(QStringLiteral("level_type")),
                                      list.asString(QStringLiteral("TREE_ID")));
    return total;
}

} // namespace quelvo::db
