#pragma once
#include "database/query.h"

#include <QString>

namespace quelvo::db {

// Question-type codes of tree nodes and exercise items.
enum LevelType { Single = 1, Multiple = 2, CaseAnalysis = 3, Exercise = 4, Subjective = 6, CaseMulti = 7, BType = 8 };

// The statement that counts the questions of chapter `treeId` of question-type `levelType`
// (the highest question number of the chapter); empty for codes that hold no questions.
QString questionCountSql(qint64 levelType, const QString &treeId);

// Runs the count on `q`; a chapter without rows, or a code without questions, counts 0.
qint64 chapterQuestionCount(Query &q, qint64 levelType, const QString &treeId);

// The total over every node of the question tree: rows on `list`, counts on `detail`.
qint64 totalQuestionCount(Query &list, Query &detail);

} // namespace quelvo::db
