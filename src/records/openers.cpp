/*
 * Opens the note and error-report dialogs modally over the top-level window of a given widget. It
 * also builds MarkHooks whose callbacks do this: one shows a message box, and the other two open
 * the dialogs for a question id and its context.
 */
#include "records/openers.h"

#include "records/unterrorproblem.h"
#include "records/untnotes.h"
#include "ui/publicunit.h"

#include <QWidget>

namespace quelvo {

void openNotesWindow(db::TDm_Sqlite &dm, QWidget *over, qint64 id, const records::MarkContext &context) {
    // A null widget gives the dialog no parent; otherwise the dialog is parented to that widget's
    // top-level window, not to the widget itself.
    auto *w = new TFrm_Notes(dm, id, context.levelType, context.treeId, over ? over->window() : nullptr);
    w->exec(); // freed on closing
}

void openFeedbackWindow(db::TDm_Sqlite &dm, const RunValues &run, QWidget *over, qint64 id,
                        const records::MarkContext &context) {
    auto *w = new TFrm_Feedback(dm, run, id, context.levelType, over ? over->window() : nullptr);
    w->exec();
}

records::MarkHooks markHooks(db::TDm_Sqlite &dm, const RunValues &run, QWidget *over) {
    return records::MarkHooks{
        [](const QString &text) {
            SystemMessageBox(QStringLiteral("Quelvo"), text, SystemIcon::Information);
        },
        [&dm, &run, over](qint64 id, const records::MarkContext &c) {
            openFeedbackWindow(dm, run, over, id, c);
        },
        [&dm, over](qint64 id, const records::MarkContext &c) { openNotesWindow(dm, over, id, c); }};
}

} // namespace quelvo
