/*
 * Keeps the user's marks in tbl_collect and, for each mark kind, a matching tree in COLLECT_TREE.
 * Single marks are appended, counted or deleted by kind and question id. addTreeNodes climbs from
 * a chapter through ICOM_QUESTION_TREE_TABLE parents and copies missing levels into COLLECT_TREE.
 * removeEmptyTreeNodes climbs the same path and deletes levels left without marks or child nodes.
 * The queries are shared members of the data module, so each function reopens the one it uses
 * before reading it.
 */
#include "records/marks.h"

#include "database/dm_sqlite.h"

namespace quelvo::records {

using db::Query;

namespace {
// Reopens the query with the counting SQL and returns the first field of its first row as an
// integer.
qint64 count(Query &q, const QString &sql) {
    q.reopen(sql);
    return q.field0Integer();
}
QString num(qint64 v) {
    return QString::number(v);
}
} // namespace

void addMark(db::TDm_Sqlite &dm, int kind, qint64 levelId, qint64 levelType, qint64 treeId) {
    Query &q = dm.Qry_Collect;
    // The select only positions the dataset; the new row is always appended, so calling this twice
    // for one question stores two rows, which markCount then counts as 2.
    q.reopen(QStringLiteral("select * from tbl_collect where FUNCTION_TYPE=") + num(kind) +
             QStringLiteral(" and LEVEL_ID=") + num(levelId));
    q.last();
    q.insert();
    q.setValue(QStringLiteral("level_id"), levelId);
    q.setValue(QStringLiteral("LEVEL_TYPE"), levelType);
    q.setValue(QStringLiteral("tree_id"), treeId);
    q.setValue(QStringLiteral("FUNCTION_TYPE"), kind);
    q.post();
    q.close();
}

void removeMarks(db::TDm_Sqlite &dm, int kind, qint64 levelId) {
    Query &q = dm.Qry_Temp_Detail;
    q.executeSql(QStringLiteral("delete from tbl_collect where  FUNCTION_TYPE=") + num(kind) +
                 QStringLiteral(" and LEVEL_ID=") + num(levelId));
}

qint64 markCount(db::TDm_Sqlite &dm, int kind, qint64 levelId) {
    return count(dm.Qry_Temp_Detail,
                 QStringLiteral("select count(*) from tbl_collect where  FUNCTION_TYPE=") + num(kind) +
                     QStringLiteral(" and LEVEL_ID=") + num(levelId));
}

void addTreeNodes(db::TDm_Sqlite &dm, int kind, qint64 chapterId) {
    Query &q = dm.Qry_Temp_Detail;
    qint64 node = chapterId;
    // Example: chapter 40 under section 12 under subject 3. Pass 0 finds 40 missing, copies it and
    // moves to 12; if 12 is already in COLLECT_TREE the walk stops there. At most three levels are
    // added.
    for (int pass = 0; pass < 3; ++pass) {
        if (count(q, QStringLiteral("select count(*) from COLLECT_TREE where  FUNCTION_TYPE=") + num(kind) +
                         QStringLiteral(" and tree_id=") + num(node)) > 0)
            return; // this level and the ones above it are there already
        q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") + num(node));
        if (q.eof())
            return; // above the top of a shallower tree
        const QVariant parent = q.value(QStringLiteral("ICO_TREE_ID"));
        const QVariant subject = q.value(QStringLiteral("SUBJECT_ID"));
        const QVariant title = q.value(QStringLiteral("TREE_TITLE"));
        const QVariant type = q.value(QStringLiteral("LEVEL_TYPE"));
        // The tree row's values were copied out above, so writing through a second query leaves
        // the walk's own query free for the next pass.
        Query &t = dm.Qry_Temp;
        t.reopen(QStringLiteral("select * from COLLECT_TREE where FUNCTION_TYPE=") + num(kind) +
                 QStringLiteral(" and tree_id=") + num(node));
        t.insert();
        t.setValue(QStringLiteral("TREE_ID"), node);
        t.setValue(QStringLiteral("ICO_TREE_ID"), parent);
        t.setValue(QStringLiteral("SUBJECT_ID"), subject);
        t.setValue(QStringLiteral("TREE_TITLE"), title);
        t.setValue(QStringLiteral("LEVEL_TYPE"), type);
        t.setValue(QStringLiteral("FUNCTION_TYPE"), kind);
        t.post();
        t.close();
        // The parent id read from the source tree becomes the next level to check.
        node = Query::toInteger(parent, QStringLiteral("ICO_TREE_ID"));
    }
}

void removeEmptyTreeNodes(db::TDm_Sqlite &dm, int kind, qint64 chapterId) {
    Query &q = dm.Qry_Temp_Detail;
    qint64 node = chapterId;
    // Pass 1 asks whether any mark of the kind still sits in the chapter; passes 2 and 3 ask
    // whether the level still has child nodes. Example: removing the last mark of chapter 40
    // deletes 40, then 12 if no other chapter remains under it, then 3 likewise.
    for (int pass = 1; pass <= 3; ++pass) {
        const QString held =
            pass == 1 ? QStringLiteral(" select count(*) from tbl_collect where FUNCTION_TYPE=") + num(kind) +
                            QStringLiteral(" and  tree_id=") + num(node)
                      : QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=") +
                            num(kind) + QStringLiteral(" and ICO_TREE_ID=") + num(node);
        if (count(q, held) > 0)
            return;
        // The level is deleted before its parent is checked, so the parent's child count on the
        // next pass no longer includes it.
        q.executeSql(QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=") + num(kind) +
                     QStringLiteral(" and  tree_id=") + num(node));
        // The parent is read from the source tree, because the COLLECT_TREE row that also held it
        // has just been deleted.
        q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") + num(node));
        if (q.eof())
            return;
        node = q.asInteger(QStringLiteral("ICO_TREE_ID"));
    }
}

} // namespace quelvo::records
