#include "core/database/counts.h"

#include "core/database/questiontype.h"

#include <algorithm>

namespace quelvo::db {

QString questionCountSql(qint64 levelType, const QString &treeId) {
    const QString table = levelTable(levelType);
    if (table.isEmpty())
        return QString();
    // Subjective chapters count their items, not the stems that share the numbering.
    const QString where = levelType == code(QuestionType::Subjective)
                              ? QStringLiteral(" where  UPPER_LEVEL_ID <> -1 and TREE_ID=")
                              : QStringLiteral(" where TREE_ID=");
    return QStringLiteral("select max(LEVEL_CODE) from ") + table + where + treeId;
}

qint64 chapterQuestionCount(Query &q, qint64 levelType, const QString &treeId) {
    const QString sql = questionCountSql(levelType, treeId);
    if (sql.isEmpty())
        return 0;
    return q.scalar(sql);
}

qint64 chapterRowCount(Query &q, qint64 levelType, const QString &treeId) {
    const QString table = levelTable(levelType);
    if (table.isEmpty())
        return 0;
    return q.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where TREE_ID=") +
                    treeId);
}

qint64 answerCardSize(Query &q, qint64 levelType, const QString &treeId, qint64 questionCount) {
    if (questionCount <= 0)
        return 0;
    return std::min(questionCount, chapterRowCount(q, levelType, treeId));
}

qint64 totalQuestionCount(Query &list, Query &detail) {
    list.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE"));
    qint64 total = 0;
    for (list.first(); !list.eof(); list.next())
        total += chapterQuestionCount(detail, list.asInteger(QStringLiteral("level_type")),
                                      list.asString(QStringLiteral("TREE_ID")));
    return total;
}

} // namespace quelvo::db
