#pragma once
// Handing the exam paper in: one score row per part (TBL_KNOWLEDGE_SCORE) and every wrongly
// answered question into the error book (marks of kind 3 with their chapter path). Answers were
// judged while the exam ran (IF_TRUE); scoring only counts.
#include "core/exam/answersheet.h"

#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// Points per question of a part in hundredths: single choice 1, multiple choice 2, shared stem
// 24 ÷ questions, case 36 ÷ questions (associate-senior paper) or 50 ÷ questions (full-senior),
// rounded to two decimals with halves upward. A part of any other kind takes `previous`, the
// points of the part before it.
qint64 pointsHundredths(qint64 subjectTypeId, qint64 questions, TitleLevel level, qint64 previous);

// Whole percent of right answers: right ÷ questions rounded to two decimals, halves to the even
// neighbour, times 100 (1 of 8 gives 12, 3 of 8 gives 38).
qint64 accuracyPercent(qint64 right, qint64 questions);

// One row of the score table.
struct ScoreRow {
    qint64 subjectTypeId = 0;
    QString title;
    qint64 problemTotal = 0, rightTotal = 0;
    double scoreTotal = 0, score = 0; // points, to the hundredth
    qint64 accuracy = 0;              // percent
    // The part's points as the paper states them (1 a single choice, 2 a multiple choice, 24 the
    // shared-stem part, 36 or 50 the case part), before each question's points are rounded.
    double nominal = 0;
};

// A part's nominal points in hundredths (see ScoreRow::nominal): a part of `questions` of kind
// `subjectTypeId` in a paper of `level`, whose questions score `perQuestion` hundredths each.
qint64 nominalHundredths(qint64 subjectTypeId, qint64 questions, TitleLevel level, qint64 perQuestion);

// Replaces the score table by the parts of the paper now in the scratch tables, adds the
// wrongly answered questions to the error book and the answered ones to the study records, and
// keeps the hand-in in the exam history, all in one transaction: a failing statement
// rolls everything back and the error propagates. The walk stops at the first part without
// question rows (it and the parts after it get no row). Returns the rows written.
// `secondsUsed` is the time the candidate took, kept with the attempt.
std::vector<ScoreRow> scorePaper(db::DataModule &dm, const std::vector<PartListRow> &parts, TitleLevel level,
                                 qint64 secondsUsed = 0);

// Puts a wrongly answered question into the error book, stored under the part's kind, unless
// it is there already; either way its chapter and up to two ancestors become nodes of the
// error-book tree.
void addToErrorBook(db::DataModule &dm, qint64 levelId, qint64 partKind, qint64 treeId);

} // namespace quelvo::exam
