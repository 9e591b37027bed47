#pragma once
#include <QtGlobal>

#include <QString>

namespace quelvo::db {

class Store;

// The statement that counts the questions of a chapter of question-type `levelType` (the highest
// question number of the chapter, its TREE_ID bound as the one parameter); empty for codes that
// hold no questions.
QString questionCountSql(qint64 levelType);

// Runs the count with the statements of `store`; a chapter without rows, or a code without
// questions, counts 0.
qint64 chapterQuestionCount(Store &store, qint64 levelType, qint64 treeId);

// The number of rows of chapter `treeId` in its level table: no question number of a sound
// chapter exceeds it, so it bounds the answer card against a damaged number.
qint64 chapterRowCount(Store &store, qint64 levelType, qint64 treeId);

// The size of a chapter's answer card: its question count, bounded by its rows.
qint64 answerCardSize(Store &store, qint64 levelType, qint64 treeId, qint64 questionCount);

// The total over every node of the question tree.
qint64 totalQuestionCount(Store &store);

} // namespace quelvo::db
