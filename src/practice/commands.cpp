/*
 * Turns a practice page's command URL into a PageCommand, accepting only the four listed command
 * words, and dispatches it. A "stat" command colours one answer-card button from the page's
 * grading. Every other recognised command goes to the shared MarkCommands, together with the
 * chapter's level type and tree id from the practice context.
 */
#include "practice/commands.h"

#include "practice/answercard.h"

namespace quelvo::practice {

using pages::CommandWord;

std::optional<pages::PageCommand> parsePracticeCommand(const QString &url) {
    return pages::parsePageCommand(
        url, {CommandWord::Collect, CommandWord::Feedback, CommandWord::Note, CommandWord::Stat});
}

PracticeCommands::PracticeCommands(db::TDm_Sqlite &dm, const PracticeContext &ctx, pages::PageAccess &page,
                                   AnswerCard &card, records::MarkHooks hooks)
    : ctx_(ctx), card_(card), marks_(dm, page, records::practiceRemoveWalk(), std::move(hooks)) {}

void PracticeCommands::run(const pages::PageCommand &cmd) {
    if (cmd.word == CommandWord::Stat)
        recordAnswer(cmd);
    else
        marks_.run(cmd, records::MarkContext{ctx_.levelType, ctx_.treeId});
}

void PracticeCommands::recordAnswer(const pages::PageCommand &cmd) {
    // An invalid command, or a number beyond the card's button count, leaves the card untouched.
    // With 20 buttons, a "stat" for question 21 is ignored.
    if (!cmd.valid || cmd.number > card_.count())
        return;                          // no card button of that number: nothing changes
    const QString result = cmd.value(0); // the page's grading of the question
    // Only "right" and "error" change a button; any other grading value leaves it as it is.
    if (result == QStringLiteral("right"))
        card_.mark(int(cmd.number), true);
    else if (result == QStringLiteral("error"))
        card_.mark(int(cmd.number), false);
}

} // namespace quelvo::practice
