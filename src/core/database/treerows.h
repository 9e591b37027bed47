#pragma once
// A node of a tree the windows show (subjects and sections, the outline, a collection), as read.
#include <QString>
#include <QVariant>
#include <vector>

namespace quelvo::db {

struct TreeRow {
    qint64 key = 0;
    qint64 parent = -1; // -1: a node at the top (also a NULL parent)
    QString caption;
    QVariant kind; // the question-type code of the node's page, where the tree has one
};

} // namespace quelvo::db
