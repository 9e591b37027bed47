#pragma once
// The practice page's commands. The mark commands ("ctfk", "ctsc", "note") are shared with the
// collection panel (records/markcommands); the practice window adds "stat", which colours the
// answer card.
#include "pages/pagecommand.h"
#include "practice/context.h"
#include "records/markcommands.h"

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
    PracticeCommands(db::TDm_Sqlite &dm, const PracticeContext &ctx, pages::PageAccess &page,
                     AnswerCard &card, records::MarkHooks hooks);

    // Runs a recognised command. A malformed argument does nothing.
    void run(const pages::PageCommand &cmd);

    // The question whose notes or error report was last asked for.
    const QString &Error_Problem_Id() const { return marks_.Error_Problem_Id; }

private:
    void recordAnswer(const pages::PageCommand &cmd);

    PracticeContext ctx_;
    AnswerCard &card_;
    records::MarkCommands marks_;
};

} // namespace quelvo::practice
