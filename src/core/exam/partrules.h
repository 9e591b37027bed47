#pragma once
// The rule for leaving a part of the exam paper, and the instructions shown on first entering a
// part. Moves inside a part are free. While a part has an unanswered question the user cannot
// leave the single-choice part forward, cannot leave the multiple-choice or shared-stem part in
// either direction, and cannot leave the case part backward.
#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// Question rows per kind (N) and the unanswered ones among them (U, IF_TRUE 0).
struct PartCounts {
    qint64 u1 = 0, n1 = 0;   // single choice
    qint64 u2 = 0, n2 = 0;   // multiple choice
    qint64 u99 = 0, n99 = 0; // shared-stem sub-questions
    qint64 u88 = 0, n88 = 0; // case sub-questions
};
PartCounts readPartCounts(db::DataModule &dm);

// The instruction of a part, shown once per exam on first entering it from an earlier part.
enum class PartNotice { Multiple, SharedStem, Case };
// The message box text: the common first line, a carriage return, the part's instruction.
QString noticeText(PartNotice notice);

// Which instructions this exam has shown.
struct NoticesShown {
    bool multiple = false; // multi_problem
    bool shared = false;   // common_problem
    bool cases = false;    // read_problem
};

struct MoveVerdict {
    bool blocked = false;
    std::vector<PartNotice> notices; // to show, in this order
    NoticesShown shown;              // the flags after this move
};

// The verdict on a move from serial number `current` to `target`. Notices come with the move
// whether or not it is blocked; each is given once per exam (`shown`).
MoveVerdict answerStatus(qint64 current, qint64 target, const PartCounts &c, NoticesShown shown);

// Shown, and the move not made, when a part would be left with questions unanswered.
inline const QString kLeavePartMessage = QStringLiteral("请答完您所答的题型，才允许答下一个题型");

} // namespace quelvo::exam
