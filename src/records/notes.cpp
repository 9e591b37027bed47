/*
 * Reads and writes a question's note. loadNote uses a query of its own on UniConnection_Vx to read
 * the notes column of the question's kind-2 row and returns an empty string when there is none.
 * saveNote writes the note mark and adds the chapter's collection tree nodes, then commits both
 * together.
 */
#include "records/notes.h"

#include "database/dm_sqlite.h"
#include "records/marks.h"

namespace quelvo::records {

using db::Query;

QString loadNote(db::TDm_Sqlite &dm, qint64 id) {
    Query q(dm.UniConnection_Vx, QStringLiteral("Note"));
    q.reopen(QStringLiteral("select * from tbl_collect where level_id=") + QString::number(id) +
             QStringLiteral(" and FUNCTION_TYPE=2"));
    return q.eof() ? QString() : q.asString(QStringLiteral("notes"));
}

void saveNote(db::TDm_Sqlite &dm, qint64 id, qint64 type, qint64 chapter, const QString &text) {
    db::Transaction t(dm.UniConnection_Vx);
    writeNoteMark(dm, id, type, chapter, text);
    addTreeNodes(dm, MarkKind::Note, chapter);
    t.commit();
}

} // namespace quelvo::records
