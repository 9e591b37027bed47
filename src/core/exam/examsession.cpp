/*
 * Runs one sitting of the exam. open() draws the paper, builds the answer card, counts the
 * question rows and puts question 1 on screen. Every move goes through go(), which applies the
 * part rules until the hand-in and changes the question on screen only when its page can be read.
 * Answers and marks update current_, arrived_ and marked_, which cardMarks() and checkHandIn()
 * read together with the question states in the database. handIn() scores the paper, stops the
 * clock and sets handedIn_, after which answers and marks are refused.
 */
#include "core/exam/examsession.h"

#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/exam/history.h"

#include <QStringList>
#include <cmath>

namespace quelvo::exam {

double HandInResult::passLine() const {
    return exam::passLine(nominal);
}

bool HandInResult::passed() const {
    return passes(points, nominal);
}

ExamSession::ExamSession(db::DataModule &dm, TitleLevel level, int minuteMs)
    : dm_(dm), level_(level), clock_(kMinutes, minuteMs) {}

std::optional<ExamPage> ExamSession::open() {
    // The seconds handIn() reports are measured from here.
    time_.start();
    paper_ = buildPaper(dm_, level_);
    card_ = answerCard(dm_, paper_.parts, paper_.level);
    total_ = questionCount(dm_);
    answered_ = 0;
    current_ = 1;
    // Question 1 starts as just arrived at, so its card button shows as on screen.
    arrived_ = true;
    return pageOf(1);
}

std::optional<ExamPage> ExamSession::pageOf(int serial) const {
    // A page that cannot be read leaves the candidate where they are.
    try {
        return examPage(dm_, serial, handedIn_);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<ExamPage> ExamSession::currentPage() const {
    return pageOf(current_);
}

Move ExamSession::go(int serial) {
    Move m;
    if (!handedIn_) {
        // The verdict's shown set replaces notices_, carrying forward which part notices have
        // already been shown.
        const MoveVerdict v = answerStatus(current_, serial, readPartCounts(dm_), notices_);
        notices_ = v.shown;
        m.notices = v.notices;
        m.blocked = v.blocked;
        if (m.blocked)
            return m;
    }
    // After the hand-in the part rules are skipped entirely and no notices come with the move.
    m.page = pageOf(serial);
    // An unreadable page leaves current_ and arrived_ as they were.
    if (m.page) {
        current_ = serial;
        arrived_ = true;
    }
    return m;
}

Move ExamSession::next() {
    return go(current_ + 1);
}

Move ExamSession::previous() {
    return go(current_ - 1);
}

Move ExamSession::moveTo(int serial) {
    return go(serial);
}

std::optional<Recorded> ExamSession::answer(int serial, const QString &letters, const QString &result) {
    if (handedIn_)
        return std::nullopt;
    const Recorded r = recordAnswer(dm_, serial, result, letters);
    answered_ = r.answered;
    // Only the question on screen changes arrived_. Clearing its answer (Unanswered) keeps it on
    // screen; any recorded answer makes it show as answered.
    if (serial == current_)
        arrived_ = r.state == Unanswered;
    return r;
}

bool ExamSession::toggleMark() {
    if (handedIn_)
        return false;
    // erase returns 0 when the question was not marked, so the same call both takes a mark away
    // and adds one.
    if (!marked_.erase(current_))
        marked_.insert(current_);
    arrived_ = false;
    return true;
}

std::map<int, CardMark> ExamSession::cardMarks() const {
    std::map<int, CardMark> marks;
    for (const QuestionState &q : questionStates(dm_)) {
        CardMark m;
        // Precedence: after the hand-in only the grade counts; before it a mark wins, then on
        // screen, then answered or open.
        if (handedIn_)
            m = q.state == Right ? CardMark::Right : q.state == Wrong ? CardMark::Wrong : CardMark::Open;
        else if (marked_.count(q.serial))
            m = CardMark::Marked;
        else if (q.serial == current_ && (arrived_ || q.state == Unanswered))
            m = CardMark::OnScreen;
        else
            m = q.state != Unanswered ? CardMark::Answered : CardMark::Open;
        marks[q.serial] = m;
    }
    return marks;
}

HandInCheck ExamSession::checkHandIn() const {
    HandInCheck c;
    for (const QuestionState &q : questionStates(dm_))
        if (q.state == Unanswered) {
            ++c.open;
            // A firstOpen of 0 means none has been found yet; min keeps the smallest whatever
            // order the states come in.
            c.firstOpen = c.firstOpen == 0 ? q.serial : std::min(c.firstOpen, q.serial);
        }
    c.marked = qint64(marked_.size());
    QStringList left;
    if (c.open > 0)
        left << QStringLiteral("%1 题未答").arg(c.open);
    if (c.marked > 0)
        left << QStringLiteral("%1 题已标记").arg(c.marked);
    c.question = left.isEmpty()
                     ? QStringLiteral("确定交卷吗？")
                     : QStringLiteral("还有 %1，确定交卷吗？").arg(left.join(QStringLiteral("、")));
    // The set is ordered, so begin() is the lowest marked serial number.
    c.returnTo = c.firstOpen != 0 ? c.firstOpen : marked_.empty() ? 0 : *marked_.begin();
    return c;
}

HandInResult ExamSession::handIn() {
    if (handedIn_)
        throw db::DbError(QStringLiteral("已交卷，不允许重复交卷！"), db::DbError::Usage);
    HandInResult r;
    r.secondsUsed = time_.elapsed() / 1000;
    // Scoring runs before handedIn_ is set and the clock stops, so when it throws the session can
    // still be answered.
    r.rows = scorePaper(dm_, paper_.parts, paper_.level, r.secondsUsed);
    clock_.stop(); // the time used ends with the hand-in
    handedIn_ = true;
    const Totals sum = totals(r.rows);
    r.points = sum.points;
    // Rows without nominal points fall back to the rounded possible total, e.g. 99.6 gives 100.
    r.nominal = sum.nominal > 0 ? sum.nominal : std::round(sum.possible);
    return r;
}

} // namespace quelvo::exam
