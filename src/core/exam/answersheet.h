#pragma once
// What the exam window keeps in the paper's scratch tables while the user answers: the part
// list it walks, the answer card's buttons, the recorded answers and the state of each question.
#include "core/exam/paper.h"

#include <QString>
#include <vector>

namespace quelvo::db {
class DataModule;
} // namespace quelvo::db

namespace quelvo::exam {

// The answer card: per part its title and its buttons, numbered 1 … total in paper order.
struct CardButton {
    int number = 0;  // serial number
    QString caption; // serino: "12", or "31.2" for a sub-question
};
struct CardPart {
    QString title;
    std::vector<CardButton> buttons;
};
// A shared-stem or case part has as many buttons as the paper has sub-questions of its kind; a
// single- or multiple-choice part PROBLEM_NO in the associate-senior paper and 21 in the
// full-senior one.
std::vector<CardPart> answerCard(db::DataModule &dm, const std::vector<PartListRow> &parts, TitleLevel level);

// Card places: six buttons 30 × 28 to a row, 34 pixels apart, the first 14 from the left edge.
inline constexpr int kCardButtonWidth = 30, kCardButtonHeight = 28, kCardPitch = 34, kCardLeft = 14,
                     kCardPerRow = 6;

// IF_TRUE of a question row.
enum AnswerState { Unanswered = 0, Right = 1, Wrong = 2 };

struct Recorded {
    AnswerState state = Unanswered;
    qint64 answered = 0; // question rows answered (right or wrong) in the whole paper
};
// Records the answer `letters` of question `serial` as judged by the page (`result` "right",
// "error", anything else leaves it unanswered; so does an answer without letters, every box
// unticked again). The last answer given counts.
Recorded recordAnswer(db::DataModule &dm, qint64 serial, const QString &result, const QString &letters);

// The state of every question row, in paper order.
struct QuestionState {
    int serial = 0;
    AnswerState state = Unanswered;
};
std::vector<QuestionState> questionStates(db::DataModule &dm);

} // namespace quelvo::exam
