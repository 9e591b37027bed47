#pragma once
// One sitting of the simulated exam, without a display: the paper, the question on screen, the
// moves the part rules allow, the answers, the marks for later, the countdown and the hand-in.
// The exam window shows a session and passes the candidate's actions to it; tests drive it
// directly.
#include "core/exam/answersheet.h"
#include "core/exam/examclock.h"
#include "core/exam/exampage.h"
#include "core/exam/paper.h"
#include "core/exam/partrules.h"
#include "core/exam/scoring.h"

#include <QElapsedTimer>
#include <map>
#include <optional>
#include <set>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// How a question's card button shows. While the paper is answered: not answered, the one on screen
// (just arrived at, or answered and cleared again), answered, or marked for later (the mark
// shows over the others). After the hand-in: right, wrong or not answered.
enum class CardMark { Open, OnScreen, Answered, Marked, Right, Wrong };

// A move's outcome. The part instructions due come with the move whether or not it is made.
struct Move {
    bool blocked = false;            // the part rules keep the candidate on this question
    std::vector<PartNotice> notices; // to show first, in this order (none after the hand-in)
    std::optional<ExamPage> page;    // the page of the question now on screen; none when the
                                     // move was blocked or its page could not be read
};

// What the candidate is asked before handing in.
struct HandInCheck {
    qint64 open = 0;   // questions not answered
    int firstOpen = 0; // the first of them; 0 when all are answered
    qint64 marked = 0; // questions marked for later
    // "确定交卷吗？", or "还有 N 题未答、M 题已标记，确定交卷吗？" naming what is left.
    QString question;
    // Where 否 takes the candidate: the first open question, else the first marked one, else 0.
    int returnTo = 0;
};

// The hand-in's result, as the score window shows it.
struct HandInResult {
    std::vector<ScoreRow> rows; // one per part, in paper order
    double points = 0;          // the total scored
    double nominal = 0;         // the paper's nominal points, the pass line's base
    qint64 secondsUsed = 0;
    double passLine() const;
    bool passed() const;
};

class ExamSession {
public:
    static constexpr int kMinutes = 120;

    // Nothing is drawn yet; the countdown runs from here (a minute every `minuteMs`).
    ExamSession(db::DataModule &dm, TitleLevel level, int minuteMs = 60000);

    // Draws a fresh paper and puts question 1 on screen; throws when the bank cannot give one.
    // The page of question 1 is empty when it could not be read.
    std::optional<ExamPage> open();

    TitleLevel level() const { return level_; }
    const Paper &paper() const { return paper_; }
    const std::vector<PartListRow> &parts() const { return paper_.parts; }
    const std::vector<CardPart> &card() const { return card_; }
    qint64 total() const { return total_; }
    // Questions answered (right or wrong) so far.
    qint64 answered() const { return answered_; }
    // The serial number of the question on screen (1 … total).
    int current() const { return current_; }
    bool canGoBack() const { return current_ >= 2; }
    bool canGoForward() const { return current_ != total_; }
    bool handedIn() const { return handedIn_; }

    // Moves: to the next or previous question, or to `serial` (a card button). The part rules
    // apply until the hand-in; after it the candidate walks the paper freely.
    Move next();
    Move previous();
    Move moveTo(int serial);
    // The page of the question on screen read again (after the hand-in it shows the answer).
    std::optional<ExamPage> currentPage() const;

    // Records the answer `letters` the page graded `result` ("right", "error") for question
    // `serial`; nothing after the hand-in (an answer must never reach a scored paper).
    std::optional<Recorded> answer(int serial, const QString &letters, const QString &result);
    // 标记: marks the question on screen for later, or takes its mark away; false after the hand-in.
    bool toggleMark();
    const std::set<int> &marked() const { return marked_; }

    // Every card button's mark, by serial number.
    std::map<int, CardMark> cardMarks() const;

    HandInCheck checkHandIn() const;
    // Scores the paper (see scorePaper) and stops the countdown; throws when the scoring fails,
    // and the paper is then as it was. A second hand-in throws.
    HandInResult handIn();

    // The countdown; at 0 the paper is due to be handed in.
    ExamClock &clock() { return clock_; }
    const ExamClock &clock() const { return clock_; }

private:
    std::optional<ExamPage> pageOf(int serial) const;
    Move go(int serial);

    db::DataModule &dm_;
    const TitleLevel level_;
    Paper paper_;
    std::vector<CardPart> card_;
    qint64 total_ = 0;
    qint64 answered_ = 0;
    int current_ = 1;
    // True from arriving at a question until the candidate answers or marks it.
    bool arrived_ = true;
    bool handedIn_ = false;
    NoticesShown notices_;
    std::set<int> marked_;
    ExamClock clock_;
    QElapsedTimer time_; // from question 1 on screen to the hand-in
};

} // namespace quelvo::exam
