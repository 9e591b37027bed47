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

// The question rows of the paper in serial order, and their number.
extern const QString kQuestionRowsSql;  // "select * … where level_type <>3 and level_type <>7 "
extern const QString kQuestionCountSql; // "select count(*) … "

// The page statement that reads `count` question rows from position `offset` (0-based).
QString pageStatement(qint64 offset, qint64 count);

// The body of the page of the first row `statement` selects. Questions (kinds 1, 2) and
// sub-questions (99, 88, shown under their stem or case text) have pages; any other row, and a
// statement that selects no row, give an empty body. Database errors propagate.
QString examPageBody(db::DataModule &dm, const QString &statement, bool handedIn);
// The page of the first row `statement` selects, with what review adds to it: its serial number
// and the explanation of its question.
struct ExamPage {
    QString body;
    QString serial;
    QString explain;
    // The answer fields placed: the page's answer command is taken for them only.
    pages::CommandTargets targets;
};
ExamPage examPage(db::DataModule &dm, const QString &statement, bool handedIn);
// The body of the page of serial number `serial`.
QString examPageBody(db::DataModule &dm, qint64 serial, bool handedIn);

} // namespace quelvo::exam
