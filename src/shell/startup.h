#pragma once
// Opening the bank at start-up.
#include <QString>

namespace quelvo::db {
class TDm_Sqlite;
}

namespace quelvo {

// Opens the data module on the installation's bank. When the bank cannot be used (missing,
// not a bank, another key, damaged, a table missing) shows one message naming the file and the
// problem and returns false: the application then ends. A bank that opens but cannot be
// written (a read-only file or folder) is reported plainly, and the run goes on.
bool startDataModule(db::TDm_Sqlite &dm);

// True when the bank file and its folder can be written (SQLite also writes its journal
// beside the file).
bool bankWritable(const QString &bankFile);

} // namespace quelvo
