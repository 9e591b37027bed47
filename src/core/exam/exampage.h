#pragma once
// The exam window's question pages: one question row of the paper per page, read by position
// from the question rows (page n shows serial number n), with its options, the user's earlier
// answer pre-selected, and the answer block (hidden while answering, shown after the hand-in).
// The body goes into the answer shell; the bank tool's preview calls the same functions.
#include "core/pages/pagecommand.h"

#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::exam {

// The number of question rows of the paper (serial numbers 1 … n).
qint64 questionCount(db::DataModule &dm);

// A question's page, with what review adds to it: its serial number and the explanation of its
// question.
struct ExamPage {
    QString body;
    QString serial;
    QString explain;
    // The answer fields placed: the page's answer command is taken for them only.
    pages::CommandTargets targets;
};
// The page of serial number `serial` (the question row at position serial - 1). Questions (kinds
// 1, 2) and sub-questions (99, 88, shown under their stem or case text) have pages; any other row,
// and a serial number without a row, give an empty body. Database errors propagate.
ExamPage examPage(db::DataModule &dm, qint64 serial, bool handedIn);
// The body of the page of serial number `serial`.
QString examPageBody(db::DataModule &dm, qint64 serial, bool handedIn);

} // namespace quelvo::exam
