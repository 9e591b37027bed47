#include "gui/practice/outlinepanel.h"

#include "core/practice/outline.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/treeview.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTreeWidget>

namespace quelvo {

OutlinePanel::OutlinePanel(db::DataModule &dm, QWidget *parent) : QWidget(parent), dm_(dm) {
    const TreeAndPage parts =
        buildTreeAndPage(this, QStringLiteral("rzpnlKaoSDG"), QStringLiteral("dxDBTreeView1"),
                         QStringLiteral("WebBrowser1"), 340);
    splitter = parts.splitter;
    outlineTree = parts.tree;
    browser = parts.browser;
    connect(outlineTree, &QTreeWidget::itemClicked, this, guarded([this] { outlineEntryClicked(); }));
}

void OutlinePanel::open() {
    fillTree(outlineTree, practice::outlineTree(dm_));
    for (QTreeWidgetItemIterator it(outlineTree); *it; ++it)
        refreshOutlineNode(*it);
    outlineTree->expandAll();

    // The first two nodes in tree order: the first top-level node and its first child (or the
    // next top-level node when it has none).
    QTreeWidgetItem *first = outlineTree->topLevelItem(0);
    QTreeWidgetItem *second = !first                    ? nullptr
                              : first->childCount() > 0 ? first->child(0)
                                                        : outlineTree->topLevelItem(1);
    if (!second) {
        // Nothing to select (no rows, or a single node): the page is blank, not the last text.
        if (first)
            first->setExpanded(false);
        showText(QString());
        return;
    }
    first->setExpanded(false);
    second->setExpanded(false);
    outlineTree->setCurrentItem(second);
    outlineTree->scrollToItem(second); // shows it, opening its parent
    if (second->childCount() > 0)
        showText(QString()); // no leaf chosen: no text from an earlier visit stays on view
    outlineEntryClicked();
}

void OutlinePanel::refreshOutlineNode(QTreeWidgetItem *node) {
    setNodePicture(node);
}

void OutlinePanel::outlineEntryClicked() {
    // The tree shows its new selection before the page is loaded.
    QApplication::processEvents();
    QTreeWidgetItem *node = outlineTree->currentItem();
    if (!node || node->childCount() > 0)
        return;
    // A leaf without a text shows an empty page.
    showText(practice::outlineText(dm_, node->data(0, kTreeKeyRole).toLongLong()));
}

void OutlinePanel::showText(const QString &body) {
    pages::loadQuestionPage(browser, body);
}

} // namespace quelvo
