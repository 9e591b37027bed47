#include "core/records/marks.h"

#include "core/database/datamodule.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace quelvo::records {

using db::Query;

namespace {
QString num(qint64 v) {
    return QString::number(v);
}
// The walks run from page commands, which can interleave with other work during a nested wait;
// each call therefore reads through queries of its own, never the shared ones.
struct WalkQuery : Query {
    explicit WalkQuery(db::DataModule &dm) : Query(dm.connection, QStringLiteral("MarkWalk")) {}
};
QString fill(const QString &sql, MarkKind kind, qint64 node) {
    QString s = sql;
    return s.replace(QStringLiteral("%K"), kindText(kind)).replace(QStringLiteral("%N"), num(node));
}
} // namespace

const RemoveWalkSql &practiceRemoveWalk() {
    static const RemoveWalkSql sql{
        QStringLiteral(" select count(*) from tbl_collect where FUNCTION_TYPE=%K and  tree_id=%N"),
        QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=%K and ICO_TREE_ID=%N"),
        QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=%K and  tree_id=%N")};
    return sql;
}

const RemoveWalkSql &panelRemoveWalk() {
    static const RemoveWalkSql sql{
        QStringLiteral(" select count(*) from tbl_collect where  FUNCTION_TYPE=%K and tree_id=%N"),
        QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=%K and  ICO_TREE_ID=%N"),
        QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=%K and tree_id=%N")};
    return sql;
}

void addMark(db::DataModule &dm, MarkKind kind, qint64 levelId, qint64 levelType, qint64 treeId,
             const QString &noteText) {
    std::vector<std::pair<QString, QVariant>> fields{{QStringLiteral("level_id"), levelId},
                                                     {QStringLiteral("LEVEL_TYPE"), levelType},
                                                     {QStringLiteral("tree_id"), treeId},
                                                     {QStringLiteral("FUNCTION_TYPE"), int(kind)}};
    if (!noteText.isNull())
        fields.emplace_back(QStringLiteral("notes"), noteText);
    // Only the question's own marks are read: the table holds every mark of the user.
    WalkQuery(dm).insertRow(QStringLiteral("select * from tbl_collect where FUNCTION_TYPE=") +
                                kindText(kind) + QStringLiteral(" and LEVEL_ID=") + num(levelId),
                            fields);
}

void removeMarks(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    WalkQuery(dm).executeSql(QStringLiteral("delete from tbl_collect where  FUNCTION_TYPE=") +
                             kindText(kind) + QStringLiteral(" and LEVEL_ID=") + num(levelId));
}

qint64 markCount(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    return WalkQuery(dm).scalar(QStringLiteral("select count(*) from tbl_collect where  FUNCTION_TYPE=") +
                                kindText(kind) + QStringLiteral(" and LEVEL_ID=") + num(levelId));
}

void removeAllOfKind(db::DataModule &dm, MarkKind kind) {
    WalkQuery q(dm);
    q.executeSql(QStringLiteral("delete from  COLLECT_TREE where  FUNCTION_TYPE=") + kindText(kind));
    q.executeSql(QStringLiteral("delete from  tbl_collect where  FUNCTION_TYPE=") + kindText(kind));
}

void writeNoteMark(db::DataModule &dm, qint64 levelId, qint64 levelType, qint64 treeId, const QString &text) {
    const QString idText = num(levelId);
    Query q(dm.connection, QStringLiteral("Note"));
    Query count(dm.connection, QStringLiteral("NoteCount"));
    q.reopen(QStringLiteral("select *  from tbl_collect where level_id=") + idText +
             QStringLiteral(" and FUNCTION_TYPE=2"));
    if (count.scalar(QStringLiteral("select count(*) from tbl_collect where level_id=") + idText +
                     QStringLiteral(" and FUNCTION_TYPE=2")) == 1) {
        q.first();
        q.edit();
    } else {
        q.insert();
    }
    q.setValue(QStringLiteral("level_id"), levelId);
    q.setValue(QStringLiteral("LEVEL_TYPE"), levelType);
    q.setValue(QStringLiteral("tree_id"), treeId);
    q.setValue(QStringLiteral("notes"), text.isNull() ? QStringLiteral("") : text);
    q.setValue(QStringLiteral("FUNCTION_TYPE"), int(MarkKind::Note));
    q.post();
    q.close();
}

void addTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId) {
    WalkQuery q(dm);
    qint64 node = chapterId;
    for (int pass = 0; pass < 3; ++pass) {
        if (q.scalar(QStringLiteral("select count(*) from COLLECT_TREE where  FUNCTION_TYPE=") +
                     kindText(kind) + QStringLiteral(" and tree_id=") + num(node)) > 0)
            return; // this level and the ones above it are there already
        q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") + num(node));
        if (q.eof())
            return; // above the top of a shallower tree
        const QVariant parent = q.value(QStringLiteral("ICO_TREE_ID"));
        WalkQuery(dm).insertRow(QStringLiteral("select * from COLLECT_TREE where FUNCTION_TYPE=") +
                                    kindText(kind) + QStringLiteral(" and tree_id=") + num(node),
                                {{QStringLiteral("TREE_ID"), node},
                                 {QStringLiteral("ICO_TREE_ID"), parent},
                                 {QStringLiteral("SUBJECT_ID"), q.value(QStringLiteral("SUBJECT_ID"))},
                                 {QStringLiteral("TREE_TITLE"), q.value(QStringLiteral("TREE_TITLE"))},
                                 {QStringLiteral("LEVEL_TYPE"), q.value(QStringLiteral("LEVEL_TYPE"))},
                                 {QStringLiteral("FUNCTION_TYPE"), int(kind)}});
        node = Query::toInteger(parent, QStringLiteral("ICO_TREE_ID"));
    }
}

void addTreeNodes(db::DataModule &dm, MarkKind kind, const std::vector<qint64> &chapterIds) {
    if (chapterIds.empty())
        return;
    // A tree id as `tree_id=N` matches it: stored as an integer (or a whole real); others never match.
    const auto idOf = [](const QVariant &v, qint64 &id) {
        if (v.typeId() == QMetaType::LongLong) {
            id = v.toLongLong();
            return true;
        }
        const double d = v.toDouble();
        if (v.typeId() == QMetaType::Double && std::fabs(d) < 9e18 && d == std::trunc(d)) {
            id = qint64(d);
            return true;
        }
        return false;
    };
    WalkQuery q(dm);
    QSet<qint64> present;
    q.reopen(QStringLiteral("select TREE_ID from COLLECT_TREE where FUNCTION_TYPE=") + kindText(kind));
    for (int i = 0; i < q.recordCount(); ++i)
        if (qint64 id = 0; idOf(q.valueAt(i, 0), id))
            present.insert(id);
    struct Node {
        QVariant parent, subject, title, type;
    };
    QHash<qint64, Node> tree; // the first row of each id, as a lookup by id finds it
    q.reopen(QStringLiteral("select TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE from "
                            "ICOM_QUESTION_TREE_TABLE order by rowid"));
    for (int i = 0; i < q.recordCount(); ++i)
        if (qint64 id = 0; idOf(q.valueAt(i, 0), id) && !tree.contains(id))
            tree.insert(id, {q.valueAt(i, 1), q.valueAt(i, 2), q.valueAt(i, 3), q.valueAt(i, 4)});
    q.close();
    db::Statement add(
        dm.connection,
        QStringLiteral("insert into COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, "
                       "LEVEL_TYPE, FUNCTION_TYPE) values (?,?,?,?,?,?)"));
    for (const qint64 chapter : chapterIds) {
        qint64 node = chapter;
        for (int pass = 0; pass < 3 && !present.contains(node); ++pass) {
            const auto found = tree.constFind(node);
            if (found == tree.constEnd())
                break; // above the top of a shallower tree
            add.run({node, found->parent, found->subject, found->title, found->type, int(kind)});
            present.insert(node);
            node = Query::toInteger(found->parent, QStringLiteral("ICO_TREE_ID"));
        }
    }
}

void removeEmptyTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId, const RemoveWalkSql &sql) {
    WalkQuery q(dm);
    qint64 node = chapterId;
    for (int pass = 1; pass <= 3; ++pass) {
        if (q.scalar(fill(pass == 1 ? sql.heldMarks : sql.heldNodes, kind, node)) > 0)
            return;
        q.executeSql(fill(sql.deleteNode, kind, node));
        q.reopen(QStringLiteral("select * from ICOM_QUESTION_TREE_TABLE where tree_id=") + num(node));
        if (q.eof())
            return;
        node = q.asInteger(QStringLiteral("ICO_TREE_ID"));
    }
}

} // namespace quelvo::records
