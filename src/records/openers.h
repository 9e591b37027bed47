#pragma once
// The note and error-report windows as page commands open them: modal, with the question and
// its context passed by the page's window (practice window or collection panel).
#include "records/markcommands.h"

namespace quelvo {

void openNotesWindow(qint64 id, const records::MarkContext &context);
void openFeedbackWindow(qint64 id, const records::MarkContext &context);

} // namespace quelvo
