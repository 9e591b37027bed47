#pragma once
// The exam outline (考试大纲): its tree and the text of its entries.
#include "core/database/treerows.h"

namespace quelvo::db {
class DataModule;
}

namespace quelvo::practice {

// Every outline entry, in table order.
std::vector<db::TreeRow> outlineTree(db::DataModule &dm);
// The text of entry `outlineId`; empty when it has none.
QString outlineText(db::DataModule &dm, qint64 outlineId);

} // namespace quelvo::practice
