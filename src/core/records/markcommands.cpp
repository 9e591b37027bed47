#include "core/records/markcommands.h"

#include "core/database/datamodule.h"
#include "core/pages/markup.h"
#include "core/pages/pageaccess.h"

namespace quelvo::records {

using pages::CommandWord;

MarkCommands::MarkCommands(db::DataModule &dm, pages::PageAccess &page, const RemoveWalkSql &walk,
                           MarkHooks hooks)
    : dm_(dm), page_(page), walk_(walk), hooks_(std::move(hooks)) {}

bool MarkCommands::run(const pages::PageCommand &cmd, const MarkContext &context) {
    if (cmd.word != CommandWord::Collect && cmd.word != CommandWord::Feedback &&
        cmd.word != CommandWord::Note)
        return false;
    if (!cmd.valid)
        return true;
    const QString &idText = cmd.idText;
    switch (cmd.word) {
    case CommandWord::Collect:
        collectToggle(cmd.id, idText, cmd.value(0), context);
        break;
    case CommandWord::Feedback:
        reportedQuestion = idText;
        if (hooks_.openFeedback)
            hooks_.openFeedback(cmd.id, context);
        break;
    case CommandWord::Note:
        reportedQuestion = idText;
        if (hooks_.openNotes)
            hooks_.openNotes(cmd.id, context);
        page_.setValue(pages::notesButtonId(idText),
                       pages::notesCaption(markCount(dm_, MarkKind::Note, cmd.id)));
        break;
    default:
        break;
    }
    return true;
}

void MarkCommands::collectToggle(qint64 id, const QString &idText, const QString &caption,
                                 const MarkContext &context) {
    const QString button = pages::collectButtonId(idText);
    // The mark and its tree nodes are written in one transaction, committed before anything
    // is shown: however the run ends, marks and nodes never disagree.
    if (caption == pages::collectCaption(0)) {
        // Two quick clicks both read "收藏本题": the question is a favourite once.
        db::Transaction t(dm_.connection);
        if (markCount(dm_, MarkKind::Favourite, id) == 0) {
            addMark(dm_, MarkKind::Favourite, id, context.levelType, context.treeId);
            addTreeNodes(dm_, MarkKind::Favourite, context.treeId);
        }
        t.commit();
        page_.setValue(button, pages::collectCaption(1));
        if (hooks_.message)
            hooks_.message(QStringLiteral("收藏成功"));
    } else if (caption == pages::collectCaption(1)) {
        // Only a button that reads "取消收藏" uncollects: an unreadable caption (no such button, or
        // a page that did not answer) must not delete the user's favourites.
        db::Transaction t(dm_.connection);
        removeMarks(dm_, MarkKind::Favourite, id);
        removeEmptyTreeNodes(dm_, MarkKind::Favourite, context.treeId, walk_);
        t.commit();
        if (hooks_.message)
            hooks_.message(QStringLiteral("取消收藏成功！"));
        page_.setValue(button, pages::collectCaption(0));
    }
}

} // namespace quelvo::records
