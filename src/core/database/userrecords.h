#pragma once
// The user's records that name a question (marks, error reports, study records) kept on the
// questions of the bank they are in: after a bank update each record is moved to its question's
// place in the new bank, and a record whose question is gone (or that names no question at all)
// is set aside in "orphaned_<table>", never dropped and never left to point at another question.
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quelvo::db {

class Connection;
struct QuestionPrint;

// A question as records name it: the code of its level table and its LEVEL_ID.
struct QuestionRef {
    qint64 table = 0;
    qint64 id = 0;
    bool operator==(const QuestionRef &) const = default;
};
struct QuestionRefHash {
    size_t operator()(const QuestionRef &q) const noexcept {
        return std::hash<qint64>()(q.id * 16 + q.table);
    }
};
// Where a question of the records' bank now is: its id and its chapter.
struct QuestionPlace {
    qint64 id = 0;
    qint64 treeId = 0;
    qint64 fromTreeId = 0; // the chapter it was in: records naming that chapter follow it
    qint64 code = 0;       // its number on the chapter's page
    bool gone = false;
};
// Questions by the name records use now, and where each is now.
using QuestionMap = std::unordered_map<QuestionRef, QuestionPlace, QuestionRefHash>;
struct QuestionChanges {
    QuestionMap places;
    // True: `places` holds every question the records may name, and one not in it is gone. False:
    // it holds only the questions whose place or number changed (or that are gone), and every
    // other question stays where it is; the records are known to name questions of the old bank.
    bool complete = true;
};

// The map of a bank update: the old bank's questions (`before`) to the new one's (`after`).
// A question keeps its id when the new bank has that id with the same fingerprint, or with another
// one (a corrected text) unless that text is another old question's. An id gone, or reused for
// another question, is followed to the one new id that carries the old fingerprint and is not
// itself an old question of that content; otherwise the question is gone.
QuestionMap updateMap(const std::vector<QuestionPrint> &before, const std::vector<QuestionPrint> &after);
// The same rules for a bank update on `c` (the new bank as main, the old one attached as "old", both
// with fingerprint tables), worked out by the database for the questions that changed only.
QuestionChanges changedQuestions(Connection &c);
// Every question of one bank in its own place.
QuestionMap identityMap(const std::vector<QuestionPrint> &prints);

struct RecordCount {
    QString table;
    QString what;        // what the rows are, in words for the user
    qint64 kept = 0;     // rows in the table afterwards
    qint64 setAside = 0; // rows moved to orphaned_<table> now
};

// Moves each record of the main bank open on `c` to its question's place in `map`, sets aside
// those whose question is not in it (or whose new place another record of the same key already
// holds), then makes the collection tree fit: nodes that are no longer in the question tree set
// aside, the others refreshed from it, and the path of every marked chapter present. Runs inside
// the caller's transaction, if any.
std::vector<RecordCount> placeRecords(Connection &c, const QuestionChanges &changes);

// The consistency pass when a bank is opened: when the records have not been checked against this
// bank's questions since they or the questions last changed (the metadata keeps the content version
// they were checked at), those naming no question are set aside. Returns what was set aside.
std::vector<RecordCount> checkRecordsOnOpen(Connection &c);

} // namespace quelvo::db
