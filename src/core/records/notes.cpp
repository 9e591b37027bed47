/*
 * Loads and saves a question's note through the note-mark helpers of marks.h.
 */
#include "core/records/notes.h"

#include "core/database/datamodule.h"
#include "core/records/marks.h"

namespace quelvo::records {

QString loadNote(db::DataModule &dm, qint64 id) {
    return noteMarkText(dm, id);
}

void saveNote(db::DataModule &dm, qint64 id, qint64 type, qint64 chapter, const QString &text) {
    db::Transaction t(dm.connection);
    writeNoteMark(dm, id, type, chapter, text);
    // The chapter and its ancestors join the notes' tree within the same transaction as the note
    // mark.
    addTreeNodes(dm, MarkKind::Note, chapter);
    t.commit();
}

} // namespace quelvo::records
