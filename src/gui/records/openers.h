#pragma once
// The note and error-report windows as page commands open them: modal over the window whose page
// sent the command, with the question and its context passed by that window (practice window or
// collection panel).
#include "core/base/runvalues.h"
#include "core/records/markcommands.h"

class QWidget;

namespace quelvo {

void openNotesWindow(db::DataModule &dm, QWidget *over, qint64 id, const records::MarkContext &context);
void openFeedbackWindow(db::DataModule &dm, const RunValues &run, QWidget *over, qint64 id,
                        const records::MarkContext &context);

// The hooks of a page's mark commands: their messages in the system's box, and the note and
// error-report windows over `over`.
records::MarkHooks markHooks(db::DataModule &dm, const RunValues &run, QWidget *over);

} // namespace quelvo
