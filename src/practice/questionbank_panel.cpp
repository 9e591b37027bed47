// The main window's question-bank panel: the subject tree (subjects and their sections) on the
// left, the chapters of the selected section with their question counts on the right. A
// double-click on a chapter opens a practice window on it.
#include "database/dm_sqlite.h"
#include "pages/browser.h"
#include "practice/chapterlist.h"
#include "practice/untproblem.h"
#include "shell/untmain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QTreeWidget>

namespace quelvo {

namespace {

// The tree's image list: 0 the default (subjects), 2 sections, 3 the selected node.
QPixmap treeImage(int index) {
    // The transparent fill leaves only the drawn shape visible on any tree background.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Index 0 draws a book. Any other index draws a folder, and index 3 draws the selected folder
    // variant.
    if (index == 0) { // a closed book
        g.setBrush(QColor("#1565c0"));
        g.setPen(QColor("#0d3c78"));
        g.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
        g.setPen(QColor("#ffffff"));
        g.drawLine(QPointF(5, 5), QPointF(11, 5));
        g.drawLine(QPointF(5, 8), QPointF(11, 8));
    } else { // a folder, open and warm when selected
        const bool selected = index == 3;
        g.setPen(QColor(selected ? "#b45309" : "#8d6e1f"));
        g.setBrush(QColor(selected ? "#fb923c" : "#f4c542"));
        QPolygonF tab;
        tab << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(8, 5.5) << QPointF(14.5, 5.5)
            << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
        g.drawPolygon(tab);
        // The lighter front flap is drawn only for the selected image, so the folder looks open.
        if (selected) {
            g.setBrush(QColor("#fdba74"));
            QPolygonF flap;
            flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
            g.drawPolygon(flap);
        }
    }
    return p;
}

// Each tree item keeps its TREE_ID under this role; dxDBTreeView2Click reads it back to choose the
// chapters to list.
constexpr int kTreeIdRole = Qt::UserRole;

} // namespace

// Lays out the tree at a fixed 260 pixels on the left. The chapter grid takes the rest of the
// width, because it is added with stretch factor 1.
void TFrm_Main::buildQuestionBankPanel() {
    rzpnlKaoSProblem->setAttribute(Qt::WA_StyledBackground);
    rzpnlKaoSProblem->setStyleSheet(QStringLiteral("#rzpnlKaoSProblem{background:#eef4fa;}"));
    auto *layout = new QHBoxLayout(rzpnlKaoSProblem);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    dxDBTreeView2 = new QTreeWidget(rzpnlKaoSProblem);
    dxDBTreeView2->setObjectName(QStringLiteral("dxDBTreeView2"));
    dxDBTreeView2->setHeaderHidden(true);
    dxDBTreeView2->setFixedWidth(260);
    dxDBTreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBTreeView2->setMouseTracking(true);
    dxDBTreeView2->setIconSize(QSize(16, 16));
    QFont song(QStringLiteral("Noto Serif CJK SC"));
    song.setStyleHint(QFont::Serif);
    song.setPixelSize(16);
    dxDBTreeView2->setFont(song);
    dxDBTreeView2->setStyleSheet(QStringLiteral(
        "QTreeWidget{background:white; color:black; border:1px solid #b7cde3;}"
        "QTreeWidget::item{height:26px;} QTreeWidget::item:hover{background:#e3effa; color:#0d47a1;}"
        "QTreeWidget::item:selected{background:#cfe3f7; color:black;}"));
    // Any click on a tree item re-runs the chapter listing for the current item.
    connect(dxDBTreeView2, &QTreeWidget::itemClicked, this, [this] { dxDBTreeView2Click(); });
    layout->addWidget(dxDBTreeView2);

    // The three columns are chapter number, title and total question count, filled from
    // Qry_Three_Tree by showChapterList.
    CRDBGrid1 = new QTableWidget(0, 3, rzpnlKaoSProblem);
    CRDBGrid1->setObjectName(QStringLiteral("CRDBGrid1"));
    CRDBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("章节"), QStringLiteral("标题"), QStringLiteral("总题数")});
    CRDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    CRDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    CRDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CRDBGrid1->setSortingEnabled(false);
    CRDBGrid1->verticalHeader()->setVisible(false);
    CRDBGrid1->verticalHeader()->setDefaultSectionSize(28);
    CRDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    CRDBGrid1->horizontalHeader()->setStretchLastSection(true);
    CRDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    CRDBGrid1->setColumnWidth(0, 110);
    CRDBGrid1->setColumnWidth(1, 480);
    CRDBGrid1->setStyleSheet(QStringLiteral(
        "QTableWidget{background:white; border:1px solid #b7cde3; font-size:15px; gridline-color:#dde7f0;"
        " selection-background-color:#cfe3f7; selection-color:black;}"
        "QHeaderView::section{background:#dbe9f6; border:none; border-right:1px solid #b7cde3; padding:5px;"
        " font-size:15px; font-weight:bold; color:#263238;}"));
    // setRecNo is 1-based while grid rows start at 0, so grid row 0 selects record 1. The row is
    // ignored while the query is closed or no cell is current (row -1).
    connect(CRDBGrid1, &QTableWidget::currentCellChanged, this, [](int row) {
        // The grid's current row is the data's current row.
        db::Query &q = db::Dm_Sqlite->Qry_Three_Tree;
        if (q.active() && row >= 0)
            q.setRecNo(row + 1);
    });
    connect(CRDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { CRDBGrid1DblClick(); });
    layout->addWidget(CRDBGrid1, 1);
}

void TFrm_Main::Img_KaoSTKClick() {
    openQuestionBankPanel();
}
void TFrm_Main::Img_MnksClick() {
    openQuestionBankPanel();
}

// The panel is shown before the tree is loaded. The first leaf is then selected so the grid is
// never left empty on opening.
void TFrm_Main::openQuestionBankPanel() {
    initPanel();
    main_function_type = QStringLiteral("9");
    hideAllPanel();
    showPanel(rzpnlKaoSProblem);
    loadSubjectTree();
    // The first subject's first section is selected and its chapters are listed at once.
    QTreeWidgetItem *subject = dxDBTreeView2->topLevelItem(0);
    if (!subject)
        return;
    subject->setExpanded(false);
    // A first subject with no sections falls back to the second top-level item. If that does not
    // exist either, nothing is selected and the grid stays as it was.
    QTreeWidgetItem *second = subject->childCount() > 0 ? subject->child(0) : dxDBTreeView2->topLevelItem(1);
    if (!second)
        return;
    // setCurrentItem does not emit itemClicked, so the click handler is called directly to list
    // the chapters.
    dxDBTreeView2->setCurrentItem(second);
    dxDBTreeView2->scrollToItem(second);
    dxDBTreeView2Click();
}

// Builds the tree in two passes: every item is created and indexed by TREE_ID first, then
// attached. A section listed before its subject still finds its parent that way. For example, rows
// (id 7, parent 5) and (id 5, parent -1) put 7 under 5. A parent of -1, or a parent id not in the
// result, makes the item a root.
void TFrm_Main::loadSubjectTree() {
    // Subjects (parent -1) are roots, their sections below them; chapters are not part of it.
    db::Query &q = db::Dm_Sqlite->Qry_Tree_KaoSProblem;
    q.open();
    dxDBTreeView2->clear();
    QHash<qint64, QTreeWidgetItem *> byId;
    std::vector<std::pair<qint64, QTreeWidgetItem *>> children;
    for (q.first(); !q.eof(); q.next()) {
        auto *item = new QTreeWidgetItem({q.asString(QStringLiteral("TREE_TITLE"))});
        const qint64 id = q.asInteger(QStringLiteral("TREE_ID"));
        item->setData(0, kTreeIdRole, id);
        item->setToolTip(0, item->text(0));
        byId.insert(id, item);
        children.emplace_back(q.asInteger(QStringLiteral("ICO_TREE_ID")), item);
    }
    for (auto &[parent, item] : children) {
        if (QTreeWidgetItem *p = byId.value(parent); p && parent != -1)
            p->addChild(item);
        else
            dxDBTreeView2->addTopLevelItem(item);
    }
    // Icons are set only after every item is attached, because the icon depends on the item's
    // depth in the tree.
    for (auto &[parent, item] : children)
        dxDBTreeView2RefreshNode(item);
    dxDBTreeView2->expandAll();
}

// Depth counts ancestors: a root is depth 0 and gets the book. Depths 1 and 2 get the folder, and
// anything deeper gets the book again. In every case the selected state shows the open folder.
void TFrm_Main::dxDBTreeView2RefreshNode(QTreeWidgetItem *node) {
    int depth = 0;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++depth;
    QIcon icon;
    icon.addPixmap(treeImage(depth == 1 || depth == 2 ? 2 : 0), QIcon::Normal);
    icon.addPixmap(treeImage(3), QIcon::Selected);
    node->setIcon(0, icon);
}

void TFrm_Main::dxDBTreeView2Click() {
    // The tree shows its new selection before the list is rebuilt.
    QApplication::processEvents();
    QTreeWidgetItem *node = dxDBTreeView2->currentItem();
    // Only a node without children lists chapters: a section, or a subject that has no sections.
    if (!node || node->childCount() > 0)
        return; // a subject with sections: nothing changes
    try {
        practice::rebuildChapterList(*db::Dm_Sqlite, node->data(0, kTreeIdRole).toLongLong());
    } catch (...) {
        // The list was emptied: the grid must not keep showing rows that no longer exist.
        CRDBGrid1->setRowCount(0);
        // The exception is rethrown after clearing the grid, so the caller still sees the failure.
        throw;
    }
    showChapterList();
}

// Signals are blocked while filling, so currentCellChanged cannot move the query's record in the
// middle of the loop. After filling, the query is rewound to its first record. Selecting row 0
// then matches it without the signal firing.
void TFrm_Main::showChapterList() {
    db::Query &q = db::Dm_Sqlite->Qry_Three_Tree;
    QSignalBlocker block(CRDBGrid1);
    CRDBGrid1->clearContents();
    CRDBGrid1->setRowCount(q.recordCount());
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        auto *chapter = new QTableWidgetItem(q.asString(QStringLiteral("chapters")));
        chapter->setTextAlignment(Qt::AlignCenter);
        CRDBGrid1->setItem(row, 0, chapter);
        CRDBGrid1->setItem(row, 1, new QTableWidgetItem(q.asString(QStringLiteral("TREE_TITLE"))));
        auto *count = new QTableWidgetItem(q.asString(QStringLiteral("problem_count")));
        count->setTextAlignment(Qt::AlignCenter);
        CRDBGrid1->setItem(row, 2, count);
    }
    q.first();
    if (q.recordCount() > 0)
        CRDBGrid1->setCurrentCell(0, 1);
}

// Nothing opens if the chapter query is closed or empty, or if the grid has no rows.
void TFrm_Main::CRDBGrid1DblClick() {
    db::Query &q = db::Dm_Sqlite->Qry_Three_Tree;
    if (!q.active() || q.recordCount() == 0 || CRDBGrid1->rowCount() == 0)
        return; // no chapter to open
    // The query is moved to the grid's current row first, so the fields read below belong to the
    // chapter that was double-clicked.
    if (CRDBGrid1->currentRow() >= 0)
        q.setRecNo(CRDBGrid1->currentRow() + 1);
    practice::PracticeContext ctx;
    ctx.treeId = q.asInteger(QStringLiteral("TREE_ID"));
    ctx.treeTitle = q.asString(QStringLiteral("tree_title"));
    ctx.levelType = q.asInteger(QStringLiteral("level_type"));
    ctx.problemCount = q.asInteger(QStringLiteral("problem_count"));
    first_Row1 = q.asString(QStringLiteral("TREE_TITLE"));
    // The practice window gets the chapter's context and title, plus this window's first status
    // panel text. It is shown without blocking this window.
    auto *w = new TFrm_Problem(ctx);
    w->Lbl_Title->setText(ctx.treeTitle);
    w->statusPanels[0]->setText(statusPanels[0]->text());
    w->show();
}

} // namespace quelvo
