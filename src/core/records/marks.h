#pragma once
#include "core/database/treerows.h"
// The user's marks on questions (tbl_collect) and the collection tree of each mark kind
// (COLLECT_TREE): a marked question's chapter and its ancestors, at most three levels.
#include <QString>
#include <QVariant>
#include <vector>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::records {

// Mark kinds (FUNCTION_TYPE); each makes up one of the user's collections.
enum class MarkKind {
    Favourite = 1,
    Note = 2,
    WrongInExam = 3, // the error book, written by the exam's hand-in
    SearchResult = 4,
};
inline QString kindText(MarkKind k) {
    return QString::number(int(k));
}

// The statements of the emptied-node walk. Callers keep the texts of their own feature, so each
// holds its own spelling; each binds the kind, then the node.
struct RemoveWalkSql {
    QString heldMarks;  // marks left in the chapter (pass 1)
    QString heldNodes;  // child nodes left (passes 2 and 3)
    QString deleteNode; // removes the node
};
// The nodes of the collection tree of `kind` (COLLECT_TREE), each with the question-type code of
// its page (LEVEL_TYPE) as its kind; search results in TREE_ID order.
std::vector<db::TreeRow> collectionTree(db::DataModule &dm, MarkKind kind);

// The practice window's spelling.
const RemoveWalkSql &practiceRemoveWalk();
// The collection panel's spelling.
const RemoveWalkSql &panelRemoveWalk();

// Appends a mark of `kind` for the question, stored under the chapter's type and tree id, with
// an optional note text.
void addMark(db::DataModule &dm, MarkKind kind, qint64 levelId, qint64 levelType, qint64 treeId,
             const QString &noteText = QString());
// Removes every mark of `kind` of the question, whatever type it was stored under.
void removeMarks(db::DataModule &dm, MarkKind kind, qint64 levelId);
// Number of marks of `kind` of the question (any type).
qint64 markCount(db::DataModule &dm, MarkKind kind, qint64 levelId);
// Removes every collection-tree node and every mark of `kind`.
void removeAllOfKind(db::DataModule &dm, MarkKind kind);
// The question's note: its one note mark edited when there is exactly one, else a new one,
// stored under the chapter's type and tree id.
// The text of the question's note mark; empty when it has none.
QString noteMarkText(db::DataModule &dm, qint64 levelId);
void writeNoteMark(db::DataModule &dm, qint64 levelId, qint64 levelType, qint64 treeId, const QString &text);

// Takes a change of a mark made on another computer (it won over this computer's last change of
// the mark): the marks of the kind for the question are made to match — removed, or present with
// the note's text — the collection tree follows, and the change is kept with its own time as
// one the other side already has.
struct MarkChange {
    MarkKind kind = MarkKind::Favourite;
    qint64 levelId = 0;
    QVariant levelType, treeId;
    QVariant note;
    bool deleted = false;
    QString changedAt;
};
void applyMarkChange(db::DataModule &dm, const MarkChange &change);

// Makes sure the chapter and its ancestors (up to three levels) are nodes of the kind's
// collection tree; a level already present ends the walk.
void addTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId);
// The same for many chapters, walked in turn: the tree and the kind's present nodes are read
// once and the new nodes written through one prepared statement, in the order the walks find them.
void addTreeNodes(db::DataModule &dm, MarkKind kind, const std::vector<qint64> &chapterIds);
// Removes the chapter's node when no mark of the kind is left in it, then each ancestor that
// has no child node left; the first level still in use ends the walk.
void removeEmptyTreeNodes(db::DataModule &dm, MarkKind kind, qint64 chapterId,
                          const RemoveWalkSql &sql = practiceRemoveWalk());

} // namespace quelvo::records
