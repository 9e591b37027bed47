#pragma once
// Study records: every graded answer of a practice, review or exam question is kept in user
// tables of the bank (made by the user-table migration when the bank opens), and a
// question answered wrongly enters a review queue scheduled by the FSRS memory model up to the
// exam day. Plain functions over the data module; the windows only pass answers in and show
// what comes out.
//
// Tables:
//  - study_answer: one row per graded answer (a window's repeated grading of the same question,
//    such as ticking the boxes of a multiple-choice question one by one, replaces its row);
//  - study_latest: the latest practice answer of each question of a chapter, which the chapter's
//    page, its card and the progress figures are restored from;
//  - study_review: the queue — each question's memory (stability, difficulty), its last review,
//    the day it is due, and whether it is mastered for the exam.
#include "core/records/fsrs.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// Where an answer was given: a chapter's practice, 今日复习, the exam, 错题重练, a practice set.
enum class AnswerSource { Practice = 1, Review = 2, Exam = 3, Mistakes = 4, Set = 5 };

// A question as the study tables name it: its id and the type code of the table it lives in
// (1 single choice, 2 multiple choice, 3 case sub-question, 4 exercise item).
struct QuestionKey {
    qint64 levelType = 0;
    qint64 levelId = 0;
    auto operator<=>(const QuestionKey &) const = default;
};

struct GradedAnswer {
    QuestionKey question;
    qint64 treeId = 0; // the chapter
    qint64 number = 0; // the question's number on its page (its card button)
    QString answer;    // the letters chosen
    bool right = false;
    // Its number on its chapter's page, for an answer given on another page (a practice set).
    qint64 chapterNumber = 0;
};

// A question's place in the review queue.
struct ReviewState {
    fsrs::Memory memory;
    QDate lastReview;
    QDate due; // invalid once mastered
    int reps = 0;
    int lapses = 0;
    bool mastered = false;
    bool lastRight = false; // the last rating was Good (a question is never mastered after Again)
    qint64 treeId = 0;      // the chapter the question was last answered in
};

// The state after an answer given on `today` (`before`: the question's state, none when it is
// not in the queue). A wrong answer rates Again and brings the question into the queue; a right
// one rates Good for a question in it (mastered or not) and leaves any other out (none comes
// back). The plan then follows from the memory (see planReview).
std::optional<ReviewState> scheduleAnswer(const fsrs::Parameters &p, const std::optional<ReviewState> &before,
                                          bool right, const QDate &today,
                                          const std::optional<QDate> &examDay);

// The plan of a queued question, worked out on `today` from its memory and last review: the next
// review lies at the interval where predicted recall reaches the desired retention, at least a
// day after the last review; with an exam day ahead it never lies past it, and a question last
// answered right whose predicted recall on the exam day is at least the desired retention is
// mastered (no due day). Without an exam day ahead (none set, or passed) the plan is unbounded
// and nothing is mastered.
ReviewState planReview(const fsrs::Parameters &p, ReviewState s, const QDate &today,
                       const std::optional<QDate> &examDay);

// Works the plan of every queued question out again (the exam day was set, moved or cleared):
// what is mastered and when each is due follow the new day. Returns the questions whose plan changed.
qint64 replanQueue(db::DataModule &dm, const QDate &today);

// 加入复习: a question the candidate answered right but was unsure of enters the queue as if rated
// Hard at `at` (a first rating); the request is logged with its time. A question already queued, mastered or
// not, keeps its plan. False when it was in the queue already.
bool addToReview(db::DataModule &dm, const QuestionKey &q, qint64 treeId,
                 const QDateTime &at = QDateTime::currentDateTime());

// One event of a question's history as the queue sees it: a graded answer, or 加入复习.
struct QueueEvent {
    QDate day;
    bool right = false;
    bool requested = false; // 加入复习 (not an answer)
    qint64 treeId = 0;
};
// The queue state a question's events (in time order) lead to, planned on `today`: each answer is
// scheduled as it was given, a request enters the queue as 加入复习 does. The same events give the
// same state on every computer.
std::optional<ReviewState> replayQuestion(const std::vector<QueueEvent> &events, const QDate &today,
                                          const std::optional<QDate> &examDay);
// Works the queue state of each of `questions` out again from the answer log and the requests
// (after answers from another computer were merged in); returns how many states changed.
qint64 rebuildQueue(db::DataModule &dm, const std::vector<QuestionKey> &questions, const QDate &today);

// What the answer log says of one question: counted answers, right ones, and the first.
struct AnswerTally {
    qint64 answered = 0;
    qint64 right = 0;
    QDate firstDay, lastDay;
    bool firstRight = false;
};
// Every question answered at least once, with its tally (read from the log once per opening of
// the bank, then kept up to date by every answer).
std::vector<std::pair<QuestionKey, AnswerTally>> answerTallies(db::DataModule &dm);
// Every queued question's state (mastered or not).
std::vector<std::pair<QuestionKey, ReviewState>> queueStates(db::DataModule &dm);

// Which state of the records a figure worked out from them belongs to: it changes with every
// answer, queue or request written here and with every opening of the bank.
struct RecordsVersion {
    quint64 generation = 0;
    quint64 changes = 0;
    bool operator==(const RecordsVersion &) const = default;
};
RecordsVersion recordsVersion(db::DataModule &dm);

// Answers were written by other means than a StudySession (a merge): what was read of the log
// ahead of need is read again when next asked for.
void forgetAnswerHistory(db::DataModule &dm);

// The review state of a question, if it is in the queue (mastered or not).
std::optional<ReviewState> reviewState(db::DataModule &dm, const QuestionKey &q);

// The answers of one window's visit: a practice chapter, a review page, or one exam's hand-in.
class StudySession {
public:
    explicit StudySession(AnswerSource source);

    // A practice visit of chapter `treeId`: the queue's states of the chapter's questions are read
    // now, in one statement, so that an answer later costs no read.
    void expectChapter(db::DataModule &dm, qint64 treeId);

    // Keeps `a` and updates the question's schedule (an answer without a chapter, as on the
    // review page, keeps the chapter the queue knows). Graded again in the same visit, the answer
    // replaces the visit's earlier one and the schedule is worked out again from the state
    // before the visit. Every graded question is scheduled (the review page shows B-type items in
    // their own shape).
    void record(db::DataModule &dm, const GradedAnswer &a,
                const QDateTime &now = QDateTime::currentDateTime());
    // Many answers in one transaction (an exam's hand-in), each as `record` keeps it.
    void recordAll(db::DataModule &dm, const std::vector<GradedAnswer> &answers,
                   const QDateTime &now = QDateTime::currentDateTime());

private:
    void keep(db::DataModule &dm, const GradedAnswer &a, const QDateTime &now);

    AnswerSource source_;
    qint64 id_;
    std::map<QuestionKey, std::optional<ReviewState>> before_;
    // States read ahead for a chapter (expectChapter), valid while the queue has seen no write
    // but this visit's: `queueWrites_` is the queue's write count this visit expects.
    std::map<QuestionKey, ReviewState> readAhead_;
    bool readAheadValid_ = false;
    quint64 queueWrites_ = 0;
    bool started_ = false; // an answer kept already
};

// The latest practice answer of each question of chapter `treeId`.
std::vector<GradedAnswer> chapterAnswers(db::DataModule &dm, qint64 treeId);
// The question of chapter `treeId` answered last in practice, if any: where the candidate stopped.
std::optional<QuestionKey> lastAnswered(db::DataModule &dm, qint64 treeId);
// Forgets the chapter's latest answers (the page, card and progress start over); the answer log
// and the review queue keep theirs.
void clearChapterAnswers(db::DataModule &dm, qint64 treeId);

struct Progress {
    qint64 answered = 0;
    qint64 right = 0;
    // "正确率" as shown: right of answered, in whole percent; "—" before any answer.
    QString accuracyText() const;
};
// Progress of each chapter in `treeIds` that has answers (by latest answer).
std::map<qint64, Progress> chapterProgress(db::DataModule &dm, const std::vector<qint64> &treeIds);
// Progress over every chapter.
Progress totalProgress(db::DataModule &dm);

// The candidate's open mistakes: questions answered wrong (in practice, review, 错题重练 or the
// exam) that have not since been answered right on two different days, with the chapter each
// was last answered in, by chapter and then by question.
struct Mistake {
    QuestionKey question;
    qint64 treeId = 0;
};
std::vector<Mistake> openMistakes(db::DataModule &dm);

// The day's review: the questions due on `today` (not mastered, due on or before it), the most
// forgotten first (lowest predicted recall today), at most `limit` of them (the setting
// Review/DailyLimit when 0); the others wait for the next days.
std::vector<QuestionKey> dueQuestions(db::DataModule &dm, const QDate &today, int limit = 0);
// How many of them the day's review holds.
qint64 dueCount(db::DataModule &dm, const QDate &today, int limit = 0);
// When the next reviews fall, for a day with nothing due: tomorrow, and within the next seven days
// (tomorrow included).
struct UpcomingReviews {
    qint64 tomorrow = 0;
    qint64 withinWeek = 0;
    // "明天 N 题，七天内 M 题" — or that none is planned within the week.
    QString text() const;
};
UpcomingReviews upcomingReviews(db::DataModule &dm, const QDate &today);
qint64 masteredCount(db::DataModule &dm);

} // namespace quelvo::records
