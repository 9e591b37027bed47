#pragma once
// The mark commands of question pages: "ctfk" (collect toggle), "ctsc" (error report) and
// "note" (the question's note). The practice window and the collection panel run them on their
// own page, each in its own context and with its own spelling of the statements.
#include "core/pages/pagecommand.h"
#include "core/records/marks.h"

#include <QString>
#include <functional>

namespace quelvo::db {
class DataModule;
}
namespace quelvo::pages {
class PageAccess;
}

namespace quelvo::records {

// Where a command's marks go: the type code and chapter of the page's questions (the practice
// window's chapter, or the collection panel's node on view).
struct MarkContext {
    qint64 levelType = 0;
    qint64 treeId = 0;
};

// What the commands need from the window around them.
struct MarkHooks {
    std::function<void(const QString &)> message; // a plain system message box
    // The error report and the note of question `id` (modal; the caller's context is passed on).
    std::function<void(qint64 id, const MarkContext &)> openFeedback;
    std::function<void(qint64 id, const MarkContext &)> openNotes;
};

class MarkCommands {
public:
    MarkCommands(db::DataModule &dm, pages::PageAccess &page, const RemoveWalkSql &walk, MarkHooks hooks);

    // Runs a "ctfk", "ctsc" or "note" command in `context`; false (nothing done) for any other
    // word. A command whose argument is not a question id does nothing. "ctfk" acts on the
    // caption its button had when the page sent it (the command's value).
    bool run(const pages::PageCommand &cmd, const MarkContext &context);

    // The question whose note or error report was last asked for from this page.
    QString reportedQuestion;

private:
    void collectToggle(qint64 id, const QString &idText, const QString &caption, const MarkContext &context);

    db::DataModule &dm_;
    pages::PageAccess &page_;
    const RemoveWalkSql &walk_;
    MarkHooks hooks_;
};

} // namespace quelvo::records
