/*
 * Keeps the user's marks in tbl_collect and the chapter tree that shows them in COLLECT_TREE. For
 * the kinds that travel (favourites, notes, the error book), it also keeps a change log in
 * mark_change, which is used when records are merged across computers. Each write of a mark also
 * writes its log row inside one transaction, either its own or the caller's. Tree nodes are copied
 * from ICOM_QUESTION_TREE_TABLE by walking up at most three levels from a chapter; the reverse
 * walk prunes a level once it holds no marks or child nodes. applyMarkChange replays a logged
 * change received from elsewhere and records it as already synced.
 */
#include "core/records/marks.h"

#include "core/base/changestamp.h"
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
    // `changed` binds eight values: kind, id, type, tree, note, stamp, then kind and id again for
    // the previous stamp. For example, when the stored stamp S sorts after the clock's C, max
    // picks S+ as text. `removed` binds nine values and copies the logged type and chapter;
    // without an earlier log row these are NULL. `allRemoved` writes one row per marked question,
    // with the largest type and tree among its marks.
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
                                                   "COLLECT_TREE where FUNCTION_TYPE=4 order by tree_id")),
          // A change here is later than the change of the mark it replaces, whatever this
          // computer's clock says: its time is the clock's, or just after the mark's last change
          // when that one is later ("+" sorts after the stamp it follows and before any later
          // one), so a clock running behind another computer's never undoes what the candidate did.
          changed(dm.connection,
                  QStringLiteral(
                      "insert or replace into mark_change (FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, "
                      "NOTES, DELETED, CHANGED_AT, SYNCED) values (?,?,?,?,?,0,max(?,coalesce((select "
                      "CHANGED_AT from mark_change where FUNCTION_TYPE=? and LEVEL_ID=?),'')||'+'),NULL)")),
          // A removal keeps the type and chapter the mark had.
          removed(dm.connection,
                  QStringLiteral(
                      "insert or replace into mark_change (FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, "
                      "NOTES, DELETED, CHANGED_AT, SYNCED) values (?,?,(select LEVEL_TYPE from "
                      "mark_change where FUNCTION_TYPE=? and LEVEL_ID=?),(select TREE_ID from "
                      "mark_change where FUNCTION_TYPE=? and LEVEL_ID=?),NULL,1,max(?,coalesce((select "
                      "CHANGED_AT from mark_change where FUNCTION_TYPE=? and LEVEL_ID=?),'')||'+'),NULL)")),
          applied(dm.connection,
                  QStringLiteral("insert or replace into mark_change (FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, "
                                 "TREE_ID, NOTES, DELETED, CHANGED_AT, SYNCED) values (?,?,?,?,?,?,?,1)")),
          chaptersOf(dm.connection, QStringLiteral("select distinct TREE_ID from tbl_collect where "
                                                   "FUNCTION_TYPE=? and LEVEL_ID=?")),
          allRemoved(
              dm.connection,
              QStringLiteral("insert or replace into mark_change (FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, "
                             "TREE_ID, NOTES, DELETED, CHANGED_AT, SYNCED) select FUNCTION_TYPE, LEVEL_ID, "
                             "max(LEVEL_TYPE), max(TREE_ID), NULL, 1, max(?, coalesce((select m.CHANGED_AT "
                             "from mark_change m where m.FUNCTION_TYPE=tbl_collect.FUNCTION_TYPE and "
                             "m.LEVEL_ID=tbl_collect.LEVEL_ID),'')||'+'), NULL from tbl_collect where "
                             "FUNCTION_TYPE=? group by LEVEL_ID")) {}
    // nodeCount, chapter and addNode serve the one-chapter walk. nodesOfKind and wholeTree serve
    // the walk over many chapters.
    db::Statement add, remove, count, removeNodesOfKind, removeMarksOfKind, noteCount, noteText, noteUpdate,
        nodeCount, chapter, addNode, nodesOfKind, wholeTree, tree, searchTree;
    // Every change of a mark that travels between computers (favourites, notes, the error book),
    // with its time: the latest change of a mark wins when records are merged.
    db::Statement changed, removed, applied, chaptersOf, allRemoved;
};

// A mark and its change-log row are written together: in a transaction of their own, unless the
// caller's (a hand-in writing many marks) already holds them together.
class Together {
public:
    // Opens a transaction only when none is open. Inside a caller's transaction, commit does
    // nothing, and the caller's commit covers both rows.
    explicit Together(db::Connection &c) {
        if (!c.inTransaction())
            t_.emplace(c);
    }
    void commit() {
        if (t_)
            t_->commit();
    }

private:
    std::optional<db::Transaction> t_;
};

// Only these three kinds get mark_change rows; other kinds change tbl_collect alone.
bool travels(MarkKind kind) {
    return kind == MarkKind::Favourite || kind == MarkKind::Note || kind == MarkKind::WrongInExam;
}

MarkStore &store(db::DataModule &dm) {
    return dm.store<MarkStore>();
}

} // namespace

// heldMarks counts a chapter's marks, heldNodes counts a node's child nodes, and deleteNode drops
// the node. Each binds the kind, then the tree id.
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

// Search results use their own statement, fixed to FUNCTION_TYPE 4 and ordered by tree id; other
// kinds use the unordered query. A NULL parent becomes -1.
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

// A null noteText is stored as SQL NULL; an empty, non-null text is stored as an empty string.
void addMark(db::DataModule &dm, MarkKind kind, qint64 levelId, qint64 levelType, qint64 treeId,
             const QString &noteText) {
    MarkStore &st = store(dm);
    Together t(dm.connection);
    const QVariant note = noteText.isNull() ? QVariant() : QVariant(noteText);
    st.add.run({levelId, levelType, treeId, int(kind), note});
    if (travels(kind))
        st.changed.run({int(kind), levelId, levelType, treeId, note, changeStamp(), int(kind), levelId});
    t.commit();
}

// Deletes every mark of this kind on the question, in any chapter, and logs a single removal for
// them.
void removeMarks(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    MarkStore &st = store(dm);
    Together t(dm.connection);
    st.remove.run({int(kind), levelId});
    if (travels(kind))
        st.removed.run(
            {int(kind), levelId, int(kind), levelId, int(kind), levelId, changeStamp(), int(kind), levelId});
    t.commit();
}

qint64 markCount(db::DataModule &dm, MarkKind kind, qint64 levelId) {
    return store(dm).count.scalar({int(kind), levelId});
}

// The log rows are written before the marks are deleted because allRemoved reads the marks from
// tbl_collect; in the other order, no removal would be logged.
void removeAllOfKind(db::DataModule &dm, MarkKind kind) {
    MarkStore &st = store(dm);
    Together t(dm.connection);
    if (travels(kind))
        st.allRemoved.run({changeStamp(), int(kind)});
    st.removeNodesOfKind.run({int(kind)});
    st.removeMarksOfKind.run({int(kind)});
    t.commit();
}

// Returns an empty QString when the question has no note. With several notes, it returns the first
// row the statement gives.
QString noteMarkText(db::DataModule &dm, qint64 levelId) {
    const db::Result r = store(dm).noteText.rows({levelId});
    return r.empty() ? QString() : r.front().asString(QStringLiteral("notes"));
}

// A null text is stored as an empty string. Exactly one note row is updated in place; otherwise a
// row is added. Every call logs the change, since notes travel.
void writeNoteMark(db::DataModule &dm, qint64 levelId, qint64 levelType, qint64 treeId, const QString &text) {
    MarkStore &st = store(dm);
    const QString note = text.isNull() ? QStringLiteral("") : text;
    Together t(dm.connection);
    if (st.noteCount.scalar({levelId}) == 1)
        st.noteUpdate.run({levelId, levelType, treeId, note, int(MarkKind::Note), levelId});
    else
        st.add.run({levelId, levelType, treeId, int(MarkKind::Note), note});
    st.changed.run(
        {int(MarkKind::Note), levelId, levelType, treeId, note, changeStamp(), int(MarkKind::Note), levelId});
    t.commit();
}

// Chapters are read before any delete so that each chapter the removed marks sat in can be pruned.
// An incoming note collapses any number of stored notes into one. Other kinds add a mark only when
// the question has none of that kind, so replaying a change adds nothing. The log keeps the
// incoming stamp as given, marked synced.
void applyMarkChange(db::DataModule &dm, const MarkChange &change) {
    MarkStore &st = store(dm);
    const int kind = int(change.kind);
    db::Transaction t(dm.connection);
    std::vector<qint64> chapters;
    for (const db::Result::Row r : st.chaptersOf.rows({kind, change.levelId}))
        chapters.push_back(r.asInteger(QStringLiteral("TREE_ID")));
    if (change.deleted) {
        st.remove.run({kind, change.levelId});
        for (const qint64 chapter : chapters)
            removeEmptyTreeNodes(dm, change.kind, chapter);
    } else {
        // A null or non-numeric tree id converts to 0, and then no tree nodes are added.
        const qint64 treeId = change.treeId.toLongLong();
        if (change.kind == MarkKind::Note) {
            const QVariant text = change.note.isNull() ? QVariant(QStringLiteral("")) : change.note;
            if (st.noteCount.scalar({change.levelId}) == 1) {
                st.noteUpdate.run(
                    {change.levelId, change.levelType, change.treeId, text, kind, change.levelId});
            } else { // none, or several: one note with the text
                st.remove.run({kind, change.levelId});
                st.add.run({change.levelId, change.levelType, change.treeId, kind, text});
            }
        } else if (chapters.empty()) {
            st.add.run({change.levelId, change.levelType, change.treeId, kind, change.note});
        }
        if (treeId != 0)
            addTreeNodes(dm, change.kind, treeId);
    }
    st.applied.run({kind, change.levelId, change.levelType, change.treeId,
                    change.deleted ? QVariant() : change.note, change.deleted ? 1 : 0, change.changedAt});
    t.commit();
}

// Walks up at most three levels: the chapter, its parent and its grandparent. It stops at the
// first level already present for this kind, or at an id missing from the question tree. For
// example, with chapter 30 under 20 under 10 and 20 already present, only 30 is added.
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

// Does the same walk for many chapters with two reads in total: the present node ids of this kind
// and the whole question tree are loaded into memory. Each added node joins `present`, so later
// chapters under the same parent stop there.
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
        // The bound keeps the cast within qint64. For example, 12.0 matches 12, while 12.5 or the
        // text "12" matches nothing.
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
        // A node already present ends the walk for this chapter, as the database check does in the
        // single-chapter walk.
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

// Pass 1 asks whether the chapter still holds marks; later passes ask whether a level still has
// child nodes. The first level still in use ends the walk, and each empty node is deleted before
// moving to its parent. For example, removing a chapter's last favourite deletes the chapter node,
// then its parent if no other node hangs under it.
void removeEmptyTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId, const RemoveWalkSql &sql) {
    MarkStore &st = store(dm);
    qint64 node = chapterId;
    for (int pass = 1; pass <= 3; ++pass) {
        if (st.statement(pass == 1 ? sql.heldMarks : sql.heldNodes).scalar({int(kind), node}) > 0)
            return;
        st.statement(sql.deleteNode).run({int(kind), node});
        // The parent is looked up in the question tree, not in COLLECT_TREE, so the walk goes on
        // even where this kind had no node.
        const db::Result found = st.chapter.rows({node});
        if (found.empty())
            return;
        node = found.front().asInteger(QStringLiteral("ICO_TREE_ID"));
    }
}

} // namespace quelvo::records
