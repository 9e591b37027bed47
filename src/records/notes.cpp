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
    const QString idText = QString::number(id);
    db::Transaction t(dm.UniConnection_Vx);
    Query q(dm.UniConnection_Vx, QStringLiteral("Note"));
    Query count(dm.UniConnection_Vx, QStringLiteral("NoteCount"));
    q.reopen(QStringLiteral("select *  from tbl_collect where level_id=") + idText +
             QStringLiteral(" and FUNCTION_TYPE=2"));
    if (count.scalar(QStringLiteral("select count(*) from tbl_collect where level_id=") + idText +
                     QStringLiteral(" and FUNCTION_TYPE=2")) == 1) {
        q.first();
        q.edit();
    } else {
        q.insert();
    }
    q.setValue(QStringLiteral("level_id"), id);
    q.setValue(QStringLiteral("LEVEL_TYPE"), type);
    q.setValue(QStringLiteral("tree_id"), chapter);
    q.setValue(QStringLiteral("notes"), text.isNull() ? QStringLiteral("") : text);
    q.setValue(QStringLiteral("FUNCTION_TYPE"), int(MarkKind::Note));
    q.post();
    q.close();
    addTreeNodes(dm, MarkKind::Note, chapter);
    t.commit();
}

} // namespace quelvo::records
