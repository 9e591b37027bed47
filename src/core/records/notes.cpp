#include "core/records/notes.h"

#include "core/database/datamodule.h"
#include "core/records/marks.h"

namespace quelvo::records {

using db::Query;

QString loadNote(db::DataModule &dm, qint64 id) {
    Query q(dm.connection, QStringLiteral("Note"));
    q.reopen(QStringLiteral("select * from tbl_collect where level_id=") + QString::number(id) +
             QStringLiteral(" and FUNCTION_TYPE=2"));
    return q.eof() ? QString() : q.asString(QStringLiteral("notes"));
}

void saveNote(db::DataModule &dm, qint64 id, qint64 type, qint64 chapter, const QString &text) {
    db::Transaction t(dm.connection);
    writeNoteMark(dm, id, type, chapter, text);
    addTreeNodes(dm, MarkKind::Note, chapter);
    t.commit();
}

} // namespace quelvo::records
