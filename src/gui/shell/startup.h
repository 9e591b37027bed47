#pragma once
// Opening the bank at start-up.
#include "core/base/filecheck.h" // bankWritable

#include <QString>
#include <functional>

namespace quelvo::db {
class DataModule;
}

namespace quelvo {

// Opens the data module on the installation's bank. When the bank cannot be used (missing,
// not a bank, another key, damaged, a table missing) shows one message naming the file and the
// problem and returns false: the application then ends. A bank that opens but cannot be
// written (a read-only file or folder) is reported plainly, and the run goes on.
// A newer shipped bank for a user's own copy is taken over first; `beforeUpdate` is called just
// before that work starts (the splash goes on screen).
bool startDataModule(db::DataModule &dm, const std::function<void()> &beforeUpdate = {});

// Loads Qt's own Chinese translations (file dialogs, standard buttons), from the installation
// folder's translations/ when it has them, else from Qt's; once per process. False when none was
// found (the dialogs then stay in English).
bool installChineseTranslations();

} // namespace quelvo
