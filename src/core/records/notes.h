#pragma once
// The user's note on a question: one mark of kind 2 per question, its text in `notes`.
#include <QString>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// The text of the question's note; empty when it has none.
QString loadNote(db::DataModule &dm, qint64 id);

// Stores the note (also an empty one) of question `id` of chapter `chapter` (type `type`): the
// one existing note is edited, otherwise a note is added; the chapter and its ancestors become
// nodes of the notes' tree. One transaction.
void saveNote(db::DataModule &dm, qint64 id, qint64 type, qint64 chapter, const QString &text);

} // namespace quelvo::records
