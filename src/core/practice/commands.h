#pragma once
#include "core/practice/practiceset.h"
// The practice page's commands. The mark commands ("ctfk", "ctsc", "note") are shared with the
// collection panel (records/markcommands); the practice window adds "stat", which colours the
// answer card.
#include "core/pages/pagecommand.h"
#include "core/practice/context.h"
#include "core/records/markcommands.h"
#include "core/records/study.h"

#include <QString>
#include <map>
#include <optional>
#include <set>

namespace quelvo::db {
class DataModule;
}
namespace quelvo::pages {
class PageAccess;
}

namespace quelvo::practice {

class AnswerCard;

// The commands a practice page sends, in dispatch order.
std::optional<pages::PageCommand> parsePracticeCommand(const QString &url);

class PracticeCommands {
public:
    // A chapter's page: each graded answer is kept as a practice answer of the chapter.
    PracticeCommands(db::DataModule &dm, const PracticeContext &ctx, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks);
    // The review page: question n of the page is `numbered[n - 1]`; each graded answer is kept
    // as an answer from `source` (a review, or 错题重练).
    PracticeCommands(db::DataModule &dm, std::vector<records::QuestionKey> numbered, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks,
                     records::AnswerSource source = records::AnswerSource::Review);

    // A practice set's page: question n of the page is `set[n - 1]`, and each answer also counts
    // for its chapter (source Set).
    PracticeCommands(db::DataModule &dm, const std::vector<SetQuestion> &set, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks);

    // Runs a recognised command. A malformed argument does nothing.
    //
    // The answer that counts (recorded, graded for 正确率 and rated for the review queue) is a
    // question's first committed answer in the visit: a one-answer question's (radio or choice
    // list) first choice; a multiple-choice question's ticks as they stand when the candidate
    // moves on (answers another question, jumps by the card, presses Enter, closes the window:
    // see commit). An answer given with the question's answer shown counts as wrong. Later changes
    // colour the card as the page grades them but never replace the counted answer.
    void run(const pages::PageCommand &cmd);
    // Counts the multiple-choice answer being given, if any.
    void commit();

    // 加入复习 for card button `number` (a question answered in this visit), or for the question
    // answered last when `number` is 0. The message to show.
    QString addToReview(int number = 0);

    // The answers that count so far, right or wrong, by question.
    const std::map<records::QuestionKey, bool> &counted() const { return counted_; }

    // The question whose notes or error report was last asked for.
    const QString &reportedQuestion() const { return marks_.reportedQuestion; }

private:
    void recordAnswer(const pages::PageCommand &cmd);
    // Records `a` as the question's counted answer, right when `counted`, and colours its card
    // button so.
    void count(records::GradedAnswer a, bool counted);

    db::DataModule &dm_;
    PracticeContext ctx_;
    std::vector<records::QuestionKey> numbered_;
    std::vector<SetQuestion> places_; // a set's questions in their chapters, by page number
    AnswerCard &card_;
    records::MarkCommands marks_;
    records::StudySession study_;
    // The multiple-choice answer being given: not counted until the candidate moves on.
    struct Pending {
        records::GradedAnswer answer;
        bool pageRight = false;
        bool shown = false; // its answer was shown while it was being given
    };
    std::optional<Pending> pending_;
    std::map<records::QuestionKey, bool> counted_;  // the questions whose answer counts already
    std::map<int, records::GradedAnswer> answered_; // by card number, as first answered
    int lastAnswered_ = 0;
};

} // namespace quelvo::practice
