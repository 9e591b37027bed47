/*
 * Fills tree widgets from key/parent rows, draws their 16-pixel node icons, and builds the panel
 * that puts a tree and a page browser side by side in a splitter. fillTree only builds the
 * hierarchy; setNodePicture and setCollectionNodePicture give a node its icons from its depth.
 * styleDataTree sets the common look, and buildTreeAndPage applies it before adding its own
 * borderless rule.
 */
#include "gui/kit/treeview.h"

#include "gui/browser/pagebrowser.h"

#include <QHBoxLayout>
#include <QSplitter>

#include <QHash>
#include <QPainter>
#include <vector>

namespace quelvo {

namespace {

// The trees' image list: 0 the default (subjects), 1 and 2 folders (sections), 3 the selected
// node of the subject tree (an open folder), and for the collection trees 3 a page (chapters)
// and 4 the selected node (a marked page).
QPixmap treeImage(int index, bool collection = false) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Collection indices 3 and 4 draw a page; any other index falls through to the book or the
    // folder below.
    if (collection && (index == 3 || index == 4)) { // a page, with a red mark when selected
        g.setPen(QColor("#546e7a"));
        g.setBrush(QColor(index == 4 ? "#fff3e0" : "#ffffff"));
        g.drawRect(QRectF(3.5, 1.5, 9, 13));
        g.setPen(QColor("#90a4ae"));
        for (int y = 5; y <= 11; y += 3)
            g.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        if (index == 4) {
            g.setPen(Qt::NoPen);
            g.setBrush(QColor("#e53935"));
            g.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        }
    } else if (index == 0) { // a closed book
        g.setBrush(QColor("#1565c0"));
        g.setPen(QColor("#0d3c78"));
        g.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
        g.setPen(QColor("#ffffff"));
        g.drawLine(QPointF(5, 5), QPointF(11, 5));
        g.drawLine(QPointF(5, 8), QPointF(11, 8));
    } else { // a folder, open and warm when selected
        // Outside collections, 3 and 4 both draw the open folder. Indices 1 and 2 draw the same
        // closed folder.
        const bool selected = index == 3 || index == 4;
        g.setPen(QColor(selected ? "#b45309" : "#8d6e1f"));
        g.setBrush(QColor(selected ? "#fb923c" : "#f4c542"));
        QPolygonF tab;
        tab << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(8, 5.5) << QPointF(14.5, 5.5)
            << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
        g.drawPolygon(tab);
        if (selected) {
            g.setBrush(QColor("#fdba74"));
            QPolygonF flap;
            flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
            g.drawPolygon(flap);
        }
    }
    return p;
}

} // namespace

void fillTree(QTreeWidget *tree, const std::vector<db::TreeRow> &rows) {
    // Any earlier items are removed first, so a tree can be refilled.
    tree->clear();
    QHash<qint64, QTreeWidgetItem *> byKey;
    std::vector<std::pair<qint64, QTreeWidgetItem *>> nodes;
    for (const db::TreeRow &row : rows) {
        auto *item = new QTreeWidgetItem({row.caption});
        item->setData(0, kTreeKeyRole, row.key);
        item->setToolTip(0, item->text(0));
        // When keys repeat, only the first row with that key can be a parent. Later rows with the
        // same key still appear, but nothing can hang under them.
        if (!byKey.contains(row.key))
            byKey.insert(row.key, item);
        // Items are linked only after all are made, so a row may name a parent that comes later in
        // the list.
        nodes.emplace_back(row.parent, item);
    }
    for (auto &[parent, item] : nodes) {
        // A parent of −1, or a key that no row has, makes the node top-level.
        QTreeWidgetItem *p = parent == -1 ? nullptr : byKey.value(parent);
        // A node is never its own ancestor: a cycle in the rows makes the later node top-level.
        for (QTreeWidgetItem *up = p; up; up = up->parent())
            if (up == item)
                p = nullptr;
        if (p)
            p->addChild(item);
        else
            tree->addTopLevelItem(item);
    }
}

void setNodePicture(QTreeWidgetItem *node) {
    int depth = 0;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++depth;
    QIcon icon;
    // Depth 0 shows a book, depths 1 and 2 a folder, and anything deeper a book again.
    icon.addPixmap(treeImage(depth == 1 || depth == 2 ? 2 : 0), QIcon::Normal);
    // Every selected node shows the open folder, at any depth.
    icon.addPixmap(treeImage(3), QIcon::Selected);
    node->setIcon(0, icon);
}

void setCollectionNodePicture(QTreeWidgetItem *node, int depth) {
    QIcon icon;
    // Depths 1 and 2 show folders and depth 3 a page; depth 0 and depths past 3 show the book.
    icon.addPixmap(treeImage(depth >= 1 && depth <= 3 ? depth : 0, true), QIcon::Normal);
    icon.addPixmap(treeImage(4, true), QIcon::Selected);
    node->setIcon(0, icon);
}

TreeAndPage buildTreeAndPage(QWidget *panel, const QString &panelName, const QString &treeName,
                             const QString &browserName, int treeWidth) {
    panel->setObjectName(panelName);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The rule is scoped by object name, so the background stays on the panel and does not pass to
    // the tree or the browser.
    panel->setStyleSheet(QStringLiteral("#%1{background:#eef4fa;}").arg(panelName));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, panel);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(5);
    layout->addWidget(splitter);
    auto *tree = new QTreeWidget(splitter);
    tree->setObjectName(treeName);
    styleDataTree(tree);
    tree->setFrameShape(QFrame::NoFrame);
    // Added after styleDataTree's sheet, so this border rule overrides its 1-pixel border.
    tree->setStyleSheet(tree->styleSheet() + QStringLiteral("QTreeWidget{border:none;}"));
    auto *browser = new pages::PageBrowser(splitter);
    browser->setObjectName(browserName);
    // Only the browser stretches, so when the panel grows, the extra width goes to the page.
    splitter->setStretchFactor(1, 1);
    // The tree starts at `treeWidth` out of 1000 and the page takes the rest; for example, 250
    // leaves 750.
    splitter->setSizes({treeWidth, 1000 - treeWidth});
    return {splitter, tree, browser};
}

void styleDataTree(QTreeWidget *tree) {
    tree->setHeaderHidden(true);
    // Items cannot be edited in place by any trigger.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMouseTracking(true);
    tree->setIconSize(QSize(16, 16));
    QFont song(QStringLiteral("Noto Serif CJK SC"));
    // When that font is not installed, the serif style hint lets the system pick another serif
    // font.
    song.setStyleHint(QFont::Serif);
    song.setPixelSize(16);
    tree->setFont(song);
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget{background:white; color:black; border:1px solid #b7cde3;}"
        "QTreeWidget::item{height:26px;} QTreeWidget::item:hover{background:#e3effa; color:#0d47a1;}"
        "QTreeWidget::item:selected{background:#cfe3f7; color:black;}"));
}

} // namespace quelvo
