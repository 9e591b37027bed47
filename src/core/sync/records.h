#pragma once
// The candidate's records as they travel between computers (through a sync server or a records
// file), and the one merge that takes them in.
//
//  - Answers (practice, review, 错题重练, sets, the exam), 加入复习 requests and exam attempts are
//    kept forever and named by a global id: the merge is their union. An answer replaced in the
//    visit it was given in travels again; the later one wins.
//  - The review queue does not travel: each side works it out again from the merged log.
//  - Favourites, notes, the error book and the exam date: the latest change wins, removals
//    included (a removed favourite does not come back).
//  - The chapters' latest answers follow from the log.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace quelvo::db {
class DataModule;
class Statement;
} // namespace quelvo::db

namespace quelvo::sync {

struct AnswerRow {
    QString id; // the global id
    qint64 session = 0;
    int source = 0;
    qint64 levelType = 0;
    qint64 levelId = 0;
    qint64 treeId = 0;
    qint64 number = 0;
    QString answer;
    bool right = false;
    QString answeredAt; // "yyyy-MM-dd hh:mm:ss"
    bool operator==(const AnswerRow &) const = default;
};

struct RequestRow { // 加入复习
    QString id;
    qint64 levelType = 0;
    qint64 levelId = 0;
    qint64 treeId = 0;
    QString requestedAt;
    bool operator==(const RequestRow &) const = default;
};

struct AttemptRow {
    QString id;
    QString handedIn;
    qint64 titleLevel = 0;
    QVariant points, possible, nominal, secondsUsed;
    QString parts; // its part rows, as a JSON array of arrays in the columns' order
    bool operator==(const AttemptRow &) const = default;
};

struct MarkRow { // a favourite, note or error-book mark, or its removal
    int kind = 0;
    qint64 levelId = 0;
    QVariant levelType, treeId;
    QVariant note; // NULL for marks without a text
    bool deleted = false;
    QString changedAt;
    bool operator==(const MarkRow &) const = default;
};

struct ExamDateRow {
    std::optional<QDate> day; // none: cleared
    QString changedAt;
    bool operator==(const ExamDateRow &) const = default;
};

struct Records {
    std::vector<AnswerRow> answers;
    std::vector<RequestRow> requests;
    std::vector<AttemptRow> attempts;
    std::vector<MarkRow> marks;
    std::optional<ExamDateRow> examDate;
    qint64 rows() const {
        return qint64(answers.size() + requests.size() + attempts.size() + marks.size()) + (examDate ? 1 : 0);
    }
};

// The rows as read by a statement that selects their columns in the order of their fields (the
// bank's tables and the records file's alike).
AnswerRow answerRowOf(const db::Statement &s);
RequestRow requestRowOf(const db::Statement &s);
MarkRow markRowOf(const db::Statement &s);

// What names the bank the records belong to (its subject's code): records of another subject
// name other questions and are refused.
QString bankKey(db::DataModule &dm);

// The records changed here since they were last sent (`all`: every record, for a records file).
Records localRecords(db::DataModule &dm, bool all = false);
// The records `sent` reached the other side: they are not sent again unless changed since.
void markSent(db::DataModule &dm, const Records &sent);

struct MergeReport {
    qint64 received = 0; // rows that came in
    qint64 added = 0;    // new answers, requests and attempts
    qint64 updated = 0;  // marks, exam date and replaced answers taken from the other side
    // Changes made here and not yet sent to the sync server that a later change from the other
    // side overrode (the other side reports the reverse when it takes this side's later change).
    // A records file says nothing of what the other side had seen: its import does not count them.
    qint64 conflicts = 0;
    qint64 rescheduled = 0; // queued questions whose plan changed
};
// Takes `incoming` in, in one transaction, by the rules above; the queue's plans are worked out
// on `today`.
MergeReport merge(db::DataModule &dm, const Records &incoming, const QDate &today = QDate::currentDate());

} // namespace quelvo::sync
