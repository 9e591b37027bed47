#include "records/openers.h"

#include "records/unterrorproblem.h"
#include "records/untnotes.h"

namespace quelvo {

void openNotesWindow(qint64 id, const records::MarkContext &context) {
    auto *w = new TFrm_Notes(id, context.levelType, context.treeId);
    w->exec(); // freed on closing
}

void openFeedbackWindow(qint64 id, const records::MarkContext &context) {
    auto *w = new TFrm_Feedback(id, context.levelType);
    w->exec();
}

} // namespace quelvo
