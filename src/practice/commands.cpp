#include "practice/commands.h"

#include "pages/markup.h"
#include "pages/pageaccess.h"
#include "practice/answercard.h"
#include "records/marks.h"

#include <QRegularExpression>

namespace quelvo::practice {

namespace {
// A question id: digits only (it is appended to statements).
std::optional<qint64> questionId(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}
} // namespace

std::optional<PageCommand> parseCommand(const QString &url, const QStringList &words) {
    for (const QString &w : words) {
        if (url.contains(w))
            return PageCommand{w, url.size() > 12 ? url.mid(11, url.size() - 12) : QString()};
    }
    return std::nullopt;
}

std::optional<PageCommand> parsePracticeCommand(const QString &url) {
    static const QStringList words{QStringLiteral("ctfk"), QStringLiteral("ctsc"), QStringLiteral("note"),
                                   QStringLiteral("stat")};
    return parseCommand(url, words);
}

PracticeCommands::PracticeCommands(db::TDm_Sqlite &dm, const PracticeContext &ctx, pages::PageAccess &page,
                                   AnswerCard &card, CommandHooks hooks)
    : dm_(dm), ctx_(ctx), page_(page), card_(card), hooks_(std::move(hooks)) {}

void PracticeCommands::run(const PageCommand &cmd) {
    if (cmd.word == QStringLiteral("stat")) {
        recordAnswer(cmd.argument);
        return;
    }
    const auto id = questionId(cmd.argument);
    if (!id)
        return;
    if (cmd.word == QStringLiteral("ctfk")) {
        collectToggle(*id, cmd.argument);
    } else if (cmd.word == QStringLiteral("ctsc")) {
        Error_Problem_Id = cmd.argument;
        if (hooks_.openFeedback)
            hooks_.openFeedback(cmd.argument);
    } else if (cmd.word == QStringLiteral("note")) {
        Error_Problem_Id = cmd.argument;
        if (hooks_.openNotes)
            hooks_.openNotes(cmd.argument);
        page_.setValue(QStringLiteral("notes_") + cmd.argument,
                       pages::notesCaption(records::markCount(dm_, records::kNote, *id)));
    }
}

void PracticeCommands::collectToggle(qint64 id, const QString &idText) {
    const QString button = QStringLiteral("scbt_") + idText;
    const QString caption = page_.getValue(button);
    if (caption == pages::collectCaption(0)) {
        records::addMark(dm_, records::kFavourite, id, ctx_.levelType, ctx_.treeId);
        page_.setValue(button, pages::collectCaption(1));
        records::addTreeNodes(dm_, records::kFavourite, ctx_.treeId);
        if (hooks_.message)
            hooks_.message(QStringLiteral("收藏成功"));
    } else if (caption == pages::collectCaption(1)) {
        // Only a button that reads "取消收藏" uncollects: an unreadable caption (no such button, or
        // a page that did not answer) must not delete the user's favourites.
        records::removeMarks(dm_, records::kFavourite, id);
        if (hooks_.message)
            hooks_.message(QStringLiteral("取消收藏成功！"));
        page_.setValue(button, pages::collectCaption(0));
        records::removeEmptyTreeNodes(dm_, records::kFavourite, ctx_.treeId);
    }
}

void PracticeCommands::recordAnswer(const QString &argument) {
    const int cut = argument.indexOf('_');
    if (cut < 0)
        return;
    const auto number = questionId(argument.left(cut));
    const auto id = questionId(argument.mid(cut + 1));
    if (!number || !id || *number > card_.count())
        return; // no card button of that number: nothing changes
    const QString result = page_.getValue(QStringLiteral("result_") + argument.mid(cut + 1));
    if (result == QStringLiteral("right"))
        card_.mark(int(*number), true);
    else if (result == QStringLiteral("error"))
        card_.mark(int(*number), false);
}

} // namespace quelvo::practice
