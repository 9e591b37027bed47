/*
 * Turns what a chapter, review or practice-set page sends into records and answer-card colours.
 * Mark commands go to the shared MarkCommands together with the type and chapter to store them
 * under. A stat command goes through recordAnswer, which counts it now, holds it for commit, or
 * only recolours the card. count is where an answer is marked on the card and recorded in the
 * study session. Once a question is in counted_, later answers to it only recolour the card.
 */
#include "core/practice/commands.h"

#include "core/practice/answercard.h"

namespace quelvo::practice {

using pages::CommandWord;

std::optional<pages::PageCommand> parsePracticeCommand(const QString &url) {
    return pages::parsePageCommand(
        url, {CommandWord::Collect, CommandWord::Feedback, CommandWord::Note, CommandWord::Stat});
}

PracticeCommands::PracticeCommands(db::DataModule &dm, const PracticeContext &ctx, pages::PageAccess &page,
                                   AnswerCard &card, records::MarkHooks hooks)
    : dm_(dm), ctx_(ctx), card_(card), marks_(dm, page, records::practiceRemoveWalk(), std::move(hooks)),
      study_(records::AnswerSource::Practice) {
    study_.expectChapter(dm, ctx.treeId);
}

PracticeCommands::PracticeCommands(db::DataModule &dm, std::vector<records::QuestionKey> numbered,
                                   pages::PageAccess &page, AnswerCard &card, records::MarkHooks hooks,
                                   records::AnswerSource source)
    : dm_(dm), numbered_(std::move(numbered)), card_(card),
      marks_(dm, page, records::practiceRemoveWalk(), std::move(hooks)), study_(source) {}

PracticeCommands::PracticeCommands(db::DataModule &dm, const std::vector<SetQuestion> &set,
                                   pages::PageAccess &page, AnswerCard &card, records::MarkHooks hooks)
    : dm_(dm), places_(set), card_(card), marks_(dm, page, records::practiceRemoveWalk(), std::move(hooks)),
      study_(records::AnswerSource::Set) {
    for (const SetQuestion &q : set)
        numbered_.push_back(q.key);
}

void PracticeCommands::run(const pages::PageCommand &cmd) {
    if (cmd.word == CommandWord::Stat) {
        recordAnswer(cmd);
        return;
    }
    // A mark of a review page's question is stored under its own type.
    records::MarkContext where{ctx_.levelType, ctx_.treeId};
    // On review and set pages the command's id is looked up among the page's questions; an id not
    // on the page leaves type and chapter 0.
    if (!numbered_.empty()) {
        where = records::MarkContext{0, 0};
        for (size_t i = 0; i < numbered_.size(); ++i)
            if (numbered_[i].levelId == cmd.id) {
                where.levelType = numbered_[i].levelType;
                // A set knows each question's chapter; a review page asks the question's review
                // state for it.
                if (i < places_.size())
                    where.treeId = places_[i].treeId;
                else if (const auto s = records::reviewState(dm_, numbered_[i]))
                    where.treeId = s->treeId;
                break;
            }
    }
    marks_.run(cmd, where);
}

void PracticeCommands::recordAnswer(const pages::PageCommand &cmd) {
    if (!cmd.valid || cmd.number > card_.count())
        return;                          // no card button of that number: nothing changes
    const QString result = cmd.value(0); // the page's grading of the question
    // Any grading other than these two words is ignored, so a malformed stat command changes
    // nothing.
    if (result != QStringLiteral("right") && result != QStringLiteral("error"))
        return;
    const bool right = result == QStringLiteral("right");
    records::GradedAnswer a;
    if (numbered_.empty()) {
        a.question = records::QuestionKey{ctx_.levelType, cmd.id};
        a.treeId = ctx_.treeId;
    } else {
        // The review page numbers its questions itself; a number that does not name the
        // question's id on it is no answer of the page.
        if (cmd.number < 1 || size_t(cmd.number) > numbered_.size() ||
            numbered_[size_t(cmd.number - 1)].levelId != cmd.id)
            return;
        a.question = numbered_[size_t(cmd.number - 1)];
        if (size_t(cmd.number) <= places_.size()) {
            a.treeId = places_[size_t(cmd.number - 1)].treeId;
            a.chapterNumber = places_[size_t(cmd.number - 1)].chapterNumber;
        }
    }
    a.number = cmd.number;
    a.answer = cmd.value(1);
    // emplace keeps the first answer stored under a number, which addToReview later uses;
    // lastAnswered_ moves on with every answer.
    answered_.emplace(int(cmd.number), a);
    lastAnswered_ = int(cmd.number);
    const bool shown = cmd.value(2) == QStringLiteral("1");
    const bool several = cmd.value(3) == QStringLiteral("checkbox");
    if (pending_ && !(pending_->answer.question == a.question))
        commit(); // moved on to another question
    if (counted_.count(a.question)) {
        card_.mark(int(cmd.number), right); // a later change: the card follows the page
        return;
    }
    // A radio answer graded "right" but sent with value(2) "1" counts as wrong: right && !shown is
    // false.
    if (!several) {
        count(a, right && !shown);
        return;
    }
    // Shown stays set while the same multiple-choice answer is pending, so ticks made after the
    // answer was shown still count as wrong even if that later command reports 0.
    const bool wasShown = shown || (pending_ && pending_->shown);
    pending_ = Pending{a, right, wasShown};
}

void PracticeCommands::count(records::GradedAnswer a, bool counted) {
    a.right = counted;
    // When the card does not take the mark, nothing is recorded and the question stays out of
    // counted_, so a later answer can still count.
    if (!card_.mark(int(a.number), a.right))
        return;
    counted_.emplace(a.question, a.right);
    study_.record(dm_, a);
}

QString PracticeCommands::addToReview(int number) {
    if (number == 0)
        number = lastAnswered_;
    const auto found = answered_.find(number);
    if (found == answered_.end())
        return number == 0 ? QStringLiteral("请先作答一道题，再把它加入复习。")
                           : QStringLiteral("请先作答第 %1 题，再把它加入复习。").arg(number);
    // Counts a pending multiple-choice answer before its question is queued; found stays valid
    // because commit does not change answered_.
    commit();
    const records::GradedAnswer &a = found->second;
    if (!records::addToReview(dm_, a.question, a.treeId))
        return QStringLiteral("第 %1 题已在复习队列中。").arg(number);
    return QStringLiteral("第 %1 题已加入复习。").arg(number);
}

void PracticeCommands::commit() {
    if (!pending_)
        return;
    // Copied and cleared before counting, so the pending answer is dropped even when the card
    // refuses the mark.
    const Pending p = *pending_;
    pending_.reset();
    count(p.answer, p.pageRight && !p.shown);
}

} // namespace quelvo::practice
