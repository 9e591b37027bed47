#pragma once
#include "core/database/query.h"

#include <QString>

namespace quelvo::db {

// The statement that counts the questions of chapter `treeId` of question-type `levelType`
// (the highest question number of the chapter); empty for codes that hold no questions.
QString questionCountSql(qint64 levelType, const QString &treeId);

// Runs the count on `q`; a chapter without rows, or a code without questions, counts 0.
qint64 chapterQuestionCount(Query &q, qint64 levelType, const QString &treeId);

// The number of rows of chapter `treeId` in its level table: no question number of a sound
// chapter exceeds it, so it bounds the answer card against a damaged number.
qint64 chapterRowCount(Query &q, qint64 levelType, const QString &treeId);

// The size of a chapter's answer card: its question count, bounded by its rows.
qint64 answerCardSize(Query &q, qint64 levelType, const QString &treeId, qint64 questionCount);

// The total over every node of the question tree: rows on `list`, counts on `detail`.
qint64 totalQuestionCount(Query &list, Query &detail);

} // namespace quelvo::db
