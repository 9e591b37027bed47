#pragma once
// Backup and restore of the bank file: the user's records live in the same encrypted file as the
// questions, so both are whole-file copies. Neither ever leaves a half-written file under the
// final name, and a restore replaces the bank only with a file that opens as a bank.
#include <QDate>
#include <QString>

namespace quelvo::db {
class Connection;
class TDm_Sqlite;
} // namespace quelvo::db

namespace quelvo::maintenance {

// The fixed text of every backup name; restore accepts only paths that contain it.
QString backupMark();
// The name proposed for a backup made on `day`: the fixed text and the date as yyyymmdd, with no
// extension.
QString backupFileName(const QDate &day);
// True when `path` contains the fixed text anywhere (letter case counts), folders included.
bool carriesBackupMark(const QString &path);

enum class BackupOutcome {
    Done,
    Failed,     // nothing was replaced; an existing target keeps its content
    LiveTarget, // the target is the bank itself
};
// Copies the bank file of `live` to `target`, replacing an existing file. The copy is written
// beside the target under a temporary name and renamed over it only when complete. It is taken
// while no transaction is open on `live`, under a read lock so that nothing writes meanwhile.
BackupOutcome backupDatabase(db::Connection &live, const QString &target);

struct RestoreResult {
    enum Outcome {
        Restored,
        NotABank, // the source is not a usable bank (another key, not a bank, damaged, tables missing)
        Failed,   // no source, a copy that failed, or a bank that would not reopen
    } outcome;
    // For NotABank: what is wrong with the file, in words for the user.
    QString reason;
};
// Replaces the bank of `dm` by `source` and reopens the data module on it (the connection and the
// three tree queries). The source is first copied to a temporary file beside the bank and that
// copy is checked (opened under the configured key, the bank's tables present, an integrity
// check); only then is the connection closed and the copy renamed over the bank. When reopening
// fails the previous bank is put back and reopened. On any outcome but Restored the bank file is
// unchanged, and the connection is left as it was.
RestoreResult restoreDatabase(db::TDm_Sqlite &dm, const QString &source);

} // namespace quelvo::maintenance
