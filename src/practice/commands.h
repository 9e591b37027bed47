#pragma once
// The practice page's commands. Options and buttons of a practice page navigate to
// pseudo-addresses; the practice window hands each navigation to `parseCommand`, cancels every
// one it recognises and runs it here.
#include "practice/context.h"

#include <QString>
#include <functional>
#include <optional>

namespace quelvo::db {
class TDm_Sqlite;
}
namespace quelvo::pages {
class PageAccess;
}

namespace quelvo::practice {

class AnswerCard;

struct PageCommand {
    QString word;     // "ctfk", "ctsc", "note" or "stat"
    QString argument; // the address without "http://" + word and without the trailing "/"
};

// The command in a navigation address: the first of "ctfk", "ctsc", "note", "stat" found
// anywhere in it. Other addresses (card jumps, page loads) are no commands.
std::optional<PageCommand> parseCommand(const QString &url, const QStringList &words);
std::optional<PageCommand> parsePracticeCommand(const QString &url);

// What the commands need from the window around them.
struct CommandHooks {
    std::function<void(const QString &)> message;     // a plain system message box
    std::function<void(const QString &)> openFeedback; // error report of question id (modal)
    std::function<void(const QString &)> openNotes;    // notes of question id (modal)
};

class PracticeCommands {
public:
    PracticeCommands(db::TDm_Sqlite &dm, const PracticeContext &ctx, pages::PageAccess &page, AnswerCard &card,
                     CommandHooks hooks);

    // Runs a recognised command. An argument that is not a question id (or, for "stat", not
    // "number_id") does nothing: arguments go into statements, so only digits are accepted.
    void run(const PageCommand &cmd);

    // The question whose notes or error report was last asked for.
    QString Error_Problem_Id;

private:
    void collectToggle(qint64 id, const QString &idText);
    void recordAnswer(const QString &argument);

    db::TDm_Sqlite &dm_;
    PracticeContext ctx_;
    pages::PageAccess &page_;
    AnswerCard &card_;
    CommandHooks hooks_;
};

} // namespace quelvo::practice
