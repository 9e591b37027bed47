#pragma once
// The data-bound tree views of the main window (subjects, collections, outline): nodes built
// from a query's key, parent and caption fields, and the node pictures they share.
#include <QIcon>
#include <QString>
#include <QTreeWidget>

class QSplitter;

#include "core/database/treerows.h"

namespace quelvo {

namespace pages {
class PageBrowser;
}

// The node's key is kept under this role.
inline constexpr int kTreeKeyRole = Qt::UserRole;

// Replaces the nodes of `tree` by `rows`: a row whose parent names no row is a top-level node,
// the others hang below their parent, in row order. Every node shows its caption as hint.
void fillTree(QTreeWidget *tree, const std::vector<db::TreeRow> &rows);

// The shared node pictures: image 2 (a folder) at depth 1 and 2, image 0 (a book) otherwise,
// image 3 (an open folder) when selected.
void setNodePicture(QTreeWidgetItem *node);

// The collection trees' node pictures: image 1, 2 or 3 at depth 1, 2 or 3, image 0 at the top,
// image 4 while selected.
void setCollectionNodePicture(QTreeWidgetItem *node, int depth);

// The look every data-bound tree shares: no header, hints, highlight under the pointer, a
// 16-pixel serif CJK font.
void styleDataTree(QTreeWidget *tree);

// A panel of a data tree beside a page: `panel` gets the light background, a splitter named
// "splitter" fills it, the tree (styled, borderless, named `treeName`) sits left at `treeWidth`,
// the browser (named `browserName`) takes the rest.
struct TreeAndPage {
    QSplitter *splitter;
    QTreeWidget *tree;
    pages::PageBrowser *browser;
};
TreeAndPage buildTreeAndPage(QWidget *panel, const QString &panelName, const QString &treeName,
                             const QString &browserName, int treeWidth);

} // namespace quelvo
