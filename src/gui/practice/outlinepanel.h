#pragma once
// The exam outline panel of the main window: the outline tree on the left, the outline text of
// the selected leaf on the right. Read-only; its page has no commands.
#include "core/practice/outline.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;
class QPushButton;

namespace quelvo {

namespace db {
class DataModule;
}
namespace pages {
class PageBrowser;
}

class OutlinePanel : public QWidget {
    Q_OBJECT
public:
    explicit OutlinePanel(db::DataModule &dm, QWidget *parent = nullptr);

    // Loads the whole outline into the tree; then the second node (the first top-level node's
    // first child) is selected and clicked, both first nodes collapsed. An empty outline leaves
    // an empty tree and a blank page.
    void open();

    // A leaf shows its outline text (an empty page when it has none); a node with children
    // changes nothing.
    void outlineEntryClicked();
    void refreshOutlineNode(QTreeWidgetItem *node);

    QTreeWidget *outlineTree;
    QSplitter *splitter;
    pages::PageBrowser *browser;

signals:
    // 练习本节: a practice set of `chapters`, those of the question-tree node `title` the entry
    // chosen is tied to (practice::outlineTie).
    void practiceRequested(const std::vector<qint64> &chapters, const QString &title);

private:
    void showText(const QString &body);
    db::DataModule &dm_;
    QPushButton *practiceButton_;
    std::optional<practice::OutlineTie> tie_;
};

} // namespace quelvo
