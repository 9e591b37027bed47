#pragma once
// A newer shipped bank for a user who keeps their own copy: the user's records are carried over
// to a fresh copy of the new bank, question by question.
#include <QString>
#include <vector>

namespace quelvo::maintenance {

// The content version `qbank build` writes into a bank (SQLite's user_version); throws when the
// file cannot be opened as a bank.
qint64 contentVersion(const QString &bank, const QString &key = QString());

struct CarriedTable {
    QString table;
    qint64 carried = 0;  // rows now in the new copy
    qint64 orphaned = 0; // rows whose question or chapter the new bank no longer has
    QString what;        // what the rows are, in words for the user (tables naming questions)
};

struct BankUpdate {
    enum Outcome { NotNeeded, Updated, Failed } outcome = NotNeeded;
    std::vector<CarriedTable> tables;
    QString kept;   // the user's previous copy, kept beside the new one
    QString reason; // why it failed
    qint64 carried() const;
    qint64 orphaned() const;
    // The rows set aside, in words for the user ("答题记录 3 条、复习队列 1 条"); empty when none.
    QString orphanedText() const;
};

// When `shipped` has a newer content version than `userCopy`: makes a fresh copy of `shipped`,
// carries over every table of `userCopy` that is not a content table (the new bank's own copies
// of them are replaced, not merged), brings them to this build's user-table version and checks
// them, keeps the previous copy as "Vx_Data-before-update-<time>.db3" beside it and puts the new
// one in its place. Records follow their question by table and id, checked by fingerprint (see
// db::updateMap): a question moved to another id or chapter takes its records along; a record
// whose question is gone is kept in "orphaned_<table>" of the new copy and counted, never dropped.
// Content tables are never written. Any failure leaves `userCopy` as it was.
// Whether `shipped` may be newer than the bank `userCopy` was last checked against: false when it is
// the very file the last check recorded beside the copy (its size, time and file id), so that a
// start without an update opens no bank but the user's (each opening derives the key anew).
bool updateMayBeDue(const QString &shipped, const QString &userCopy);
// Records `shipped` as checked for `userCopy`.
void rememberShipped(const QString &shipped, const QString &userCopy);

BankUpdate updateUserBank(const QString &shipped, const QString &userCopy, const QString &key = QString());

} // namespace quelvo::maintenance
