#pragma once
// The user's marks on questions (tbl_collect) and the collection tree of each mark kind
// (COLLECT_TREE): a marked question's chapter and its ancestors, at most three levels.
#include <QString>

namespace quelvo::db {
class TDm_Sqlite;
}

namespace quelvo::records {

// Mark kinds (FUNCTION_TYPE).
inline constexpr int kFavourite = 1;
inline constexpr int kNote = 2;

// Appends a mark of `kind` for the question, stored under the chapter's type and tree id.
void addMark(db::TDm_Sqlite &dm, int kind, qint64 levelId, qint64 levelType, qint64 treeId);
// Removes every mark of `kind` of the question, whatever type it was stored under.
void removeMarks(db::TDm_Sqlite &dm, int kind, qint64 levelId);
// Number of marks of `kind` of the question (any type).
qint64 markCount(db::TDm_Sqlite &dm, int kind, qint64 levelId);

// Makes sure the chapter and its ancestors (up to three levels) are nodes of the kind's
// collection tree; a level already present ends the walk.
void addTreeNodes(db::TDm_Sqlite &dm, int kind, qint64 chapterId);
// Removes the chapter's node when no mark of the kind is left in it, then each ancestor that
// has no child node left; the first level still in use ends the walk.
void removeEmptyTreeNodes(db::TDm_Sqlite &dm, int kind, qint64 chapterId);

} // namespace quelvo::records
