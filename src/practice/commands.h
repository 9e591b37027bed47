#pragma once
// The practice page's commands. The mark commands ("ctfk", "ctsc", "note") are shared with the
// collection panel (records/markcommands); the practice window adds "stat", which colours the
// answer card.
#include "pages/pagecommand.h"
#include "practice/context.h"
#include "records/markcommands.h"
#include "records/study.h"

#include <QString>
#include <optional>

namespace quelvo::db {
class TDm_Sqlite;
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
    PracticeCommands(db::TDm_Sqlite &dm, const PracticeContext &ctx, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks);
    // The review page: question n of the page is `numbered[n - 1]`; each graded answer is kept
    // as an answer from `source` (a review, or 错题重练).
    PracticeCommands(db::TDm_Sqlite &dm, std::vector<records::QuestionKey> numbered, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks,
                     records::AnswerSource source = records::AnswerSource::Review);

    // Runs a recognised command. A malformed argument does nothing.
    void run(const pages::PageCommand &cmd);

    // The question whose notes or error report was last asked for.
    const QString &Error_Problem_Id() const { return marks_.Error_Problem_Id; }

private:
    void recordAnswer(const pages::PageCommand &cmd);

    db::TDm_Sqlite &dm_;
    PracticeContext ctx_;
    std::vector<records::QuestionKey> numbered_;
    AnswerCard &card_;
    records::MarkCommands marks_;
    records::StudySession study_;
};

} // namespace quelvo::practice
