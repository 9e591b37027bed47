#pragma once
// The exam outline (考试大纲): its tree and the text of its entries.
#include "core/database/treerows.h"

#include <optional>

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// Every outline entry, in table order.
std::vector<db::TreeRow> outlineTree(db::DataModule &dm);
// The text of entry `outlineId`; empty when it has none.
QString outlineText(db::DataModule &dm, qint64 outlineId);

// Where the outline meets the question bank: an outline entry is tied to the node of the question
// tree with the same path of titles from the top (blanks around a title ignored); an entry
// without such a node takes its nearest ancestor's tie. The node's chapters (itself when it is a
// chapter) that a practice set can draw from are the entry's chapters. None when no entry on the
// way up matches.
struct OutlineTie {
    QString title; // the question-tree node's title
    std::vector<qint64> chapters;
};
std::optional<OutlineTie> outlineTie(db::DataModule &dm, qint64 outlineId);

} // namespace quelvo::practice
