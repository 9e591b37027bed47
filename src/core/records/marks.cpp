#include "core/records/marks.h"

#include "core/database/datamodule.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace quelvo::records {

namespace {

// The marks' statements, each prepared once. The walks run from page commands, which can
// interleave with other work during a nested wait; a statement's rows are read whole and it is
// reset after every run, so no run leaves state for another.
class MarkStore : public db::Store {
public:
    explicit MarkStore(db::DataModule &dm)
        : db::Store(dm.connection),
          add(dm.connection,
              QStringLiteral("insert into tbl_collect (level_id, LEVEL_TYPE, tree_id, FUNCTION_TYPE, "
                             "notes) values (?,?,?,?,?)")),
          remove(dm.connection,
                 QStringLiteral("delete from tbl_collect where  FUNCTION_TYPE=? and LEVEL_ID=?")),
          count(dm.connection,
                QStringLiteral("select count(*) from tbl_collect where  FUNCTION_TYPE=? and LEVEL_ID=?")),
          removeNodesOfKind(dm.connection,
                            QStringLiteral("delete from  COLLECT_TREE where  FUNCTION_TYPE=?")),
          removeMarksOfKind(dm.connection, QStringLiteral("delete from  tbl_collect where  FUNCTION_TYPE=?")),
          noteCount(dm.connection,
                    QStringLiteral("select count(*) from tbl_collect where level_id=? and FUNCTION_TYPE=2")),
          noteText(
              dm.connection,
              QStringLiteral("select notes from tbl_collect where level_id=? and FUNCTION_TYPE=2 limit 1")),
          noteUpdate(
              dm.connection,
              QStringLiteral("update tbl_collect set level_id=?, LEVEL_TYPE=?, tree_id=?, notes=?, "
                             "FUNCTION_TYPE=? where rowid=(select rowid from tbl_collect where level_id=? "
                             "and FUNCTION_TYPE=2 limit 1)")),
          nodeCount(dm.connection,
                    QStringLiteral("select count(*) from COLLECT_TREE where  FUNCTION_TYPE=? and tree_id=?")),
          chapter(dm.connection, QStringLiteral("select ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE from "
                                                "ICOM_QUESTION_TREE_TABLE where tree_id=? limit 1")),
          addNode(dm.connection,
                  QStringLiteral("insert into COLLECT_TREE (TREE_ID, ICO_TREE_ID, SUBJECT_ID, "
                                 "TREE_TITLE, LEVEL_TYPE, FUNCTION_TYPE) values (?,?,?,?,?,?)")),
          nodesOfKind(dm.connection,
                      QStringLiteral("select TREE_ID from COLLECT_TREE where FUNCTION_TYPE=?")),
          wholeTree(dm.connection,
                    QStringLiteral("select TREE_ID, ICO_TREE_ID, SUBJECT_ID, TREE_TITLE, LEVEL_TYPE "
                                   "from ICOM_QUESTION_TREE_TABLE order by rowid")),
          tree(dm.connection, QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE from "
                                             "COLLECT_TREE where FUNCTION_TYPE=?")),
          searchTree(dm.connection, QStringLiteral("select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE from "
                                                   "COLLECT_TREE where FUNCTION_TYPE=4 order by tree_id")) {}
    db::Statement add, remove, count, removeNodesOfKind, removeMarksOfKind, noteCount, noteText, noteUpdate,
        nodeCount, chapter, addNode, nodesOfKind, wholeTree, tree, searchTree;
};

MarkStore &store(db::DataModule &dm) {
    return dm.store<MarkStore>();
}

} // namespace

const RemoveWalkSql &practiceRemoveWalk() {
    static const RemoveWalkSql sql{
        QStringLiteral(" select count(*) from tbl_collect where FUNCTION_TYPE=? and  tree_id=?"),
        QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=? and ICO_TREE_ID=?"),
        QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=? and  tree_id=?")};
    return sql;
}

const RemoveWalkSql &panelRemoveWalk() {
    static const RemoveWalkSql sql{
        QStringLiteral(" select count(*) from tbl_collect where  FUNCTION_TYPE=? and tree_id=?"),
        QStringLiteral(" select count(*) from COLLECT_TREE where  FUNCTION_TYPE=? and  ICO_TREE_ID=?"),
        QStringLiteral("delete from COLLECT_TREE where FUNCTION_TYPE=? and tree_id=?")};
    return sql;
}

std::vector<db::TreeRow> collectionTree(db::DataModule &dm, MarkKind kind) {
    MarkStore &st = store(dm);
    const db::Result rows = kind == MarkKind::SearchResult ? st.searchTree.rows() : st.tree.rows({int(kind)});
    std::vector<db::TreeRow> nodes;
    for (const db::Result::Row r : rows)
        nodes.push_back(
            {r.asInteger(QStringLiteral("TREE_ID")),
             r.isNull(QStringLiteral("ICO_TREE_ID")) ? -1 : r.asInteger(QStringLiteral("ICO_TREE_ID")),
             r.asString(QStringLiteral("TREE_TITLE")), r.value(QStringLiteral("LEVEL_TYPE"))});
    return nodes;
}

void addMark(db::DataModule &dm, MarkKind kind, qint64 levelId, qint64 levelType, qint64 treeId,
             const QString &noteText) {
    store(dm).add.run(
        {levelId, levelType, treeId, int(kind), noteText.isNull() ? QVariant() : QVariant(noteText)});
}

void removeMarks(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    store(dm).remove.run({int(kind), levelId});
}

qint64 markCount(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    return store(dm).count.scalar({int(kind), levelId});
}

void removeAllOfKind(db::DataModule &dm, MarkKind kind) {
    MarkStore &st = store(dm);
    st.removeNodesOfKind.run({int(kind)});
    st.removeMarksOfKind.run({int(kind)});
}

QString noteMarkText(db::DataModule &dm, qint64 levelId) {
    const db::Result r = store(dm).noteText.rows({levelId});
    return r.empty() ? QString() : r.front().asString(QStringLiteral("notes"));
}

void writeNoteMark(db::DataModule &dm, qint64 levelId, qint64 levelType, qint64 treeId, const QString &text) {
    MarkStore &st = store(dm);
    const QString note = text.isNull() ? QStringLiteral("") : text;
    if (st.noteCount.scalar({levelId}) == 1)
        st.noteUpdate.run({levelId, levelType, treeId, note, int(MarkKind::Note), levelId});
    else
        st.add.run({levelId, levelType, treeId, int(MarkKind::Note), note});
}

void addTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId) {
    MarkStore &st = store(dm);
    qint64 node = chapterId;
    for (int pass = 0; pass < 3; ++pass) {
        if (st.nodeCount.scalar({int(kind), node}) > 0)
            return; // this level and the ones above it are there already
        const db::Result found = st.chapter.rows({node});
        if (found.empty())
            return; // above the top of a shallower tree
        const db::Result::Row r = found.front();
        const QVariant parent = r.value(QStringLiteral("ICO_TREE_ID"));
        st.addNode.run({node, parent, r.value(QStringLiteral("SUBJECT_ID")),
                        r.value(QStringLiteral("TREE_TITLE")), r.value(QStringLiteral("LEVEL_TYPE")),
                        int(kind)});
        node = db::toInteger(parent, QStringLiteral("ICO_TREE_ID"));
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
    MarkStore &st = store(dm);
    QSet<qint64> present;
    for (const db::Result::Row r : st.nodesOfKind.rows({int(kind)}))
        if (qint64 id = 0; idOf(r.value(0), id))
            present.insert(id);
    struct Node {
        QVariant parent, subject, title, type;
    };
    QHash<qint64, Node> tree; // the first row of each id, as a lookup by id finds it
    for (const db::Result::Row r : st.wholeTree.rows())
        if (qint64 id = 0; idOf(r.value(0), id) && !tree.contains(id))
            tree.insert(id, {r.value(1), r.value(2), r.value(3), r.value(4)});
    for (const qint64 chapter : chapterIds) {
        qint64 node = chapter;
        for (int pass = 0; pass < 3 && !present.contains(node); ++pass) {
            const auto found = tree.constFind(node);
            if (found == tree.constEnd())
                break; // above the top of a shallower tree
            st.addNode.run({node, found->parent, found->subject, found->title, found->type, int(kind)});
            present.insert(node);
            node = db::toInteger(found->parent, QStringLiteral("ICO_TREE_ID"));
        }
    }
}

void removeEmptyTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId, const RemoveWalkSql &sql) {
    MarkStore &st = store(dm);
    qint64 node = chapterId;
    for (int pass = 1; pass <= 3; ++pass) {
        if (st.statement(pass == 1 ? sql.heldMarks : sql.heldNodes).scalar({int(kind), node}) > 0)
            return;
        st.statement(sql.deleteNode).run({int(kind), node});
        const db::Result found = st.chapter.rows({node});
        if (found.empty())
            return;
        node = found.front().asInteger(QStringLiteral("ICO_TREE_ID"));
    }
}

} // namespace quelvo::records
