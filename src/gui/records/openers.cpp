/*
 * Opens the note and error-report windows modally and bundles them, with a message hook, into the
 * hooks that page mark commands call.
 */
#include "gui/records/openers.h"

#include "gui/kit/dialogs.h"
#include "gui/records/errorreportwindow.h"
#include "gui/records/notewindow.h"

#include <QWidget>

namespace quelvo {

void openNotesWindow(db::DataModule &dm, QWidget *over, qint64 id, const records::MarkContext &context) {
    // The window's parent is the top-level window of over, or none when over is null, and exec
    // blocks until the window closes.
    auto *w = new NoteWindow(dm, id, context.levelType, context.treeId, over ? over->window() : nullptr);
    w->exec(); // freed on closing
}

void openFeedbackWindow(db::DataModule &dm, const RunValues &run, QWidget *over, qint64 id,
                        const records::MarkContext &context) {
    auto *w = new ErrorReportWindow(dm, run, id, context.levelType, over ? over->window() : nullptr);
    w->exec();
}

records::MarkHooks markHooks(db::DataModule &dm, const RunValues &run, QWidget *over) {
    // dm and run are captured by reference, so both must outlive the returned hooks.
    return records::MarkHooks{
        [](const QString &text) {
            systemMessageBox(QStringLiteral("Quelvo"), text, SystemIcon::Information);
        },
        [&dm, &run, over](qint64 id, const records::MarkContext &c) {
            openFeedbackWindow(dm, run, over, id, c);
        },
        [&dm, over](qint64 id, const records::MarkContext &c) { openNotesWindow(dm, over, id, c); }};
}

} // namespace quelvo
