#include "gui/practice/outlinepanel.h"

#include "core/practice/outline.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/treeview.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quelvo {

OutlinePanel::OutlinePanel(db::DataModule &dm, QWidget *parent) : QWidget(parent), dm_(dm) {
    const TreeAndPage parts =
        buildTreeAndPage(this, QStringLiteral("rzpnlKaoSDG"), QStringLiteral("dxDBTreeView1"),
                         QStringLiteral("WebBrowser1"), 340);
    splitter = parts.splitter;
    outlineTree = parts.tree;
    browser = parts.browser;
    // Below the tree: 练习本节, when the entry chosen has chapters of its own in the bank.
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 6);
    columnLayout->setSpacing(6);
    splitter->insertWidget(0, column);
    columnLayout->addWidget(outlineTree, 1);
    practiceButton_ = new QPushButton(column);
    practiceButton_->setObjectName(QStringLiteral("btnOutlinePractice"));
    styleActionButton(practiceButton_);
    practiceButton_->setMinimumHeight(32);
    practiceButton_->setCursor(Qt::PointingHandCursor);
    practiceButton_->hide();
    columnLayout->addWidget(practiceButton_, 0, Qt::AlignHCenter);
    connect(practiceButton_, &QPushButton::clicked, this, guarded([this] {
                if (tie_)
                    emit practiceRequested(tie_->chapters, tie_->title);
            }));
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
    tie_ = node ? practice::outlineTie(dm_, node->data(0, kTreeKeyRole).toLongLong()) : std::nullopt;
    practiceButton_->setText(tie_ ? QStringLiteral("练习本节（%1 章）").arg(tie_->chapters.size())
                                  : QString());
    practiceButton_->setVisible(tie_.has_value());
    if (!node || node->childCount() > 0)
        return;
    // A leaf without a text shows an empty page.
    showText(practice::outlineText(dm_, node->data(0, kTreeKeyRole).toLongLong()));
}

void OutlinePanel::showText(const QString &body) {
    pages::loadQuestionPage(browser, body);
}

} // namespace quelvo
