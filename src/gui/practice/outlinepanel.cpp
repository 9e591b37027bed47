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
    dxDBTreeView1 = parts.tree;
    WebBrowser1 = parts.browser;
    connect(dxDBTreeView1, &QTreeWidget::itemClicked, this, guarded([this] { dxDBTreeView1Click(); }));
}

void OutlinePanel::open() {
    fillTree(dxDBTreeView1, practice::outlineTree(dm_));
    for (QTreeWidgetItemIterator it(dxDBTreeView1); *it; ++it)
        dxDBTreeView1RefreshNode(*it);
    dxDBTreeView1->expandAll();

    // The first two nodes in tree order: the first top-level node and its first child (or the
    // next top-level node when it has none).
    QTreeWidgetItem *first = dxDBTreeView1->topLevelItem(0);
    QTreeWidgetItem *second = !first                    ? nullptr
                              : first->childCount() > 0 ? first->child(0)
                                                        : dxDBTreeView1->topLevelItem(1);
    if (!second) {
        // Nothing to select (no rows, or a single node): the page is blank, not the last text.
        if (first)
            first->setExpanded(false);
        showText(QString());
        return;
    }
    first->setExpanded(false);
    second->setExpanded(false);
    dxDBTreeView1->setCurrentItem(second);
    dxDBTreeView1->scrollToItem(second); // shows it, opening its parent
    if (second->childCount() > 0)
        showText(QString()); // no leaf chosen: no text from an earlier visit stays on view
    dxDBTreeView1Click();
}

void OutlinePanel::dxDBTreeView1RefreshNode(QTreeWidgetItem *node) {
    setNodePicture(node);
}

void OutlinePanel::dxDBTreeView1Click() {
    // The tree shows its new selection before the page is loaded.
    QApplication::processEvents();
    QTreeWidgetItem *node = dxDBTreeView1->currentItem();
    if (!node || node->childCount() > 0)
        return;
    // A leaf without a text shows an empty page.
    showText(practice::outlineText(dm_, node->data(0, kTreeKeyRole).toLongLong()));
}

void OutlinePanel::showText(const QString &body) {
    pages::loadQuestionPage(WebBrowser1, body);
}

} // namespace quelvo
