#pragma once
// Backup and restore of the bank file: the user's records live in the same encrypted file as the
// questions, so both are whole-file copies. Neither ever leaves a half-written file under the
// final name, and a restore replaces the bank only with a file that opens as a bank.
#include <QDate>
#include <QString>
#include <functional>

namespace quelvo::db {
class Connection;
class DataModule;
} // namespace quelvo::db

namespace quelvo::maintenance {

// The fixed text of every backup name.
QString backupMark();
// The name proposed for a backup made on `day`: the fixed text and the date as yyyymmdd, with no
// extension.
QString backupFileName(const QDate &day);

enum class BackupOutcome {
    Done,
    Failed,     // nothing was replaced; an existing target keeps its content
    LiveTarget, // the target is the bank itself, or one of its companion files
    BadTarget,  // the target is not a regular file (a device, a FIFO, a folder) or is named as a
                // database's companion file: it is left alone
};
// Copies the bank file of `live` to `target`, replacing an existing regular file. The copy is written
// beside the target under a temporary name and renamed over it only when complete. It is taken
// while no transaction is open on `live`, under a read lock so that nothing writes meanwhile.
BackupOutcome backupDatabase(db::Connection &live, const QString &target);

struct RestoreResult {
    enum Outcome {
        Restored,
        NotABank,  // the source is not a usable bank (another key, not a bank, damaged, tables or
                   // columns missing, far too large)
        Failed,    // no source, a copy that failed, or a bank that would not reopen
        Cancelled, // the user stopped the copy
    } outcome;
    // For NotABank: what is wrong with the file, in words for the user.
    QString reason;
    // For Restored: where the replaced bank was kept (a dated file beside the bank).
    QString kept;
};

// The largest file a restore copies: ten times the live bank (at least 100 MB), and never more
// than 2 GB. Anything larger is refused before a byte is copied.
qint64 restoreSizeLimit(qint64 liveBankBytes);

// The slow half of a restore, safe on a worker thread: refuses a source far larger than a bank,
// copies `source` to a temporary file beside `bankFile` and checks the copy (it opens under the
// configured key, holds every table and column the application uses, passes an integrity check).
// `progress(copied, total)` is called as the copy goes on; when it returns false the copy stops
// and is removed (Cancelled). On success `copy` names the checked copy, for finishRestore.
struct PreparedRestore {
    RestoreResult result;
    QString copy;
};
using RestoreProgress = std::function<bool(qint64 copied, qint64 total)>;
PreparedRestore prepareRestore(const QString &bankFile, const QString &source,
                               const RestoreProgress &progress = {});

// The quick half, on the data module's thread: closes the connection, keeps the current bank under
// a dated name beside it (never deleted here), renames the checked copy over the bank and reopens
// the data module (the connection and the three tree queries). When reopening fails the previous
// bank is put back and reopened. On any outcome but Restored the bank file is unchanged, and the
// connection is left as it was.
RestoreResult finishRestore(db::DataModule &dm, const PreparedRestore &prepared);

// Both halves in one call.
RestoreResult restoreDatabase(db::DataModule &dm, const QString &source);

// Removes what an interrupted restore left beside `bankFile` (its temporary copies); the dated
// banks kept by finished restores stay.
void removeRestoreLeftovers(const QString &bankFile);

} // namespace quelvo::maintenance
