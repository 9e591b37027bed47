#pragma once
// The simulated exam's paper: drawn at random from the whole bank into the scratch tables
// ICOM_Person_Machine (one row per question, shared stem or case text) and
// ICOM_Person_Machine_Answer (the options of the question rows). The exam window's pages, answer
// card, answer recording and scoring all work on those two tables and on the part list.
//
// Kind codes in ICOM_Person_Machine.level_type: 1 single choice, 2 multiple choice, 3 shared-stem
// group (stem only), 7 case group (case text only), 99 sub-question of a shared stem, 88
// sub-question of a case. Kinds 3 and 7 are group rows; the others are question rows, whose lsid
// runs 1, 2, 3 … in insertion order and is the page and answer-card number.
#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// The title level chosen on the candidate card. The values are the item indexes of the card's
// radio group: item 1 is "副高级职称", item 0 "正高级职称".
enum class TitleLevel {
    FullSenior = 0,      // two parts: 21 multiple choice, 10 cases
    AssociateSenior = 1, // four parts: 20 single, 10 multiple, 8 shared-stem groups, 8 cases
};
// The card tests the index for equality with 1: anything else is the full-senior paper.
constexpr TitleLevel titleLevelOfItem(int itemIndex) {
    return itemIndex == 1 ? TitleLevel::AssociateSenior : TitleLevel::FullSenior;
}
QString titleLevelName(TitleLevel level);

// One row of the paper's part list (problem_type_config).
struct PartListRow {
    qint64 subjectTypeId = 0; // SUBJECT_TYPE_ID: 1, 2, 3 or 7
    QString title;            // SUBJECT_TYPE_TITLE
    qint64 realTypeId = 0;    // Real_Type_id: level_type of the part's question rows
    qint64 problemNo = 0;     // PROBLEM_NO
};
// The part list of a paper of `level`, in its order.
std::vector<PartListRow> partList(db::DataModule &dm, TitleLevel level);

// What the generation hands on to the exam session and the scoring besides the scratch tables.
struct Paper {
    TitleLevel level = TitleLevel::AssociateSenior;
    // S: the number of sub-questions of the drawn shared-stem groups (associate-senior paper; 0
    // in the full-senior paper). The case sub-questions start at serial number 31 + S.
    qint64 Common_Problem_Count = 0;
    // The paper's part list: the card and the hand-in walk it.
    std::vector<PartListRow> parts;
};

// What a paper of `level` draws, in its order: so many items of each kind (for kinds 3 and 7,
// groups with their sub-questions).
struct PaperDraw {
    int kind = 0;
    int items = 0;
};
const std::vector<PaperDraw> &paperDraws(TitleLevel level);

// Builds a fresh paper of `level`, with its part list.
// Refuses a bank that cannot fill the paper before anything is deleted: throws db::DbError with
// the message of paperShortfall(), and the previous paper stays as it was. A failing statement
// rolls its transaction back and the error propagates.
Paper buildPaper(db::DataModule &dm, TitleLevel level);

// Empty when the bank can fill a paper of `level`; otherwise the one message naming everything
// that is missing (too few questions or groups with sub-questions, or a part list that does not
// describe the paper).
QString paperShortfall(db::DataModule &dm, TitleLevel level);

// The steps of the generation; they run inside the transactions buildPaper opens.
// Draws `count` top-level items of `kind` (1, 2, 3 or 7) and numbers them from start + 1.
void drawItems(db::DataModule &dm, int kind, int count, int start);
// Copies the items of `kind` stored under `rowids` (in their source table, in this order) as rows
// of `kind` numbered from start + 1, with their options (kinds 1 and 2; group rows get none).
void copyItems(db::DataModule &dm, int kind, const std::vector<qint64> &rowids, int start);
// Copies the sub-questions of the paper's group rows of `groupKind` (3 or 7, in paper order) as
// rows of `kind` (99 or 88) numbered from start + 1, with their options; labels are "g.i".
void copySubQuestions(db::DataModule &dm, int groupKind, int kind, int start);

// One part of the drawn paper, for authors checking a bank.
struct PaperPart {
    QString title;        // SUBJECT_TYPE_TITLE
    qint64 kind = 0;      // SUBJECT_TYPE_ID: 1, 2, 3 or 7
    qint64 rowKind = 0;   // Real_Type_id: level_type of the part's question rows
    qint64 questions = 0; // question rows of the part
    qint64 groups = 0;    // group rows (shared-stem and case parts)
    qint64 first = 0;     // serial numbers of the part's question rows; 0 when it has none
    qint64 last = 0;
};
// The parts of the paper now in the scratch tables, in part-list order.
std::vector<PaperPart> paperParts(db::DataModule &dm, TitleLevel level);

} // namespace quelvo::exam
