#pragma once
// The records file (导出学习记录 / 导入学习记录): the candidate's records in a plain SQLite file
// that only its owner can read, the offline way between two computers. Importing merges by the
// same rules as a sync (see records.h).
#include "core/sync/records.h"

#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::sync {

// The records file's format; a file of another is refused.
inline constexpr int kRecordsFileFormat = 1;

// Writes every record of the bank to `path`, replacing the file whole once it is complete;
// returns how many rows it holds. Throws db::DbError with the reason when the file cannot be written.
qint64 exportRecords(db::DataModule &dm, const QString &path);
// The records of the file at `path`. Throws db::DbError when it is not a records file, is of another
// format, or belongs to another subject than the open bank's.
Records readRecordsFile(db::DataModule &dm, const QString &path);
// Reads the file and merges its records in.
MergeReport importRecords(db::DataModule &dm, const QString &path, const QDate &today = QDate::currentDate());

} // namespace quelvo::sync
