#pragma once
// Checks on the files the application and the bank tool write whole or read whole.
#include <QString>

namespace quelvo {

enum class TargetProblem {
    None,
    NotARegularFile, // it exists and is a device, a FIFO, a socket or a folder: replacing it is never meant
    Companion,       // the name SQLite gives a database's companion (-journal, -wal, -shm), which it
                     // deletes or replays when that database is next opened
};
// Whether `path` may be replaced by a new file written whole.
TargetProblem targetProblem(const QString &path);

enum class InputProblem {
    None,
    Missing,
    NotARegularFile, // a device, a FIFO or a folder: reading it may never end
    TooLarge,
};
// Whether `path` may be read as an input of at most `maxBytes`.
InputProblem inputProblem(const QString &path, qint64 maxBytes);

// True when the bank file and its folder can be written (SQLite also writes its journal
// beside the file).
bool bankWritable(const QString &bankFile);

} // namespace quelvo
