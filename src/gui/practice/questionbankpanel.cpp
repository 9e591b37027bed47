#include "gui/practice/questionbankpanel.h"

#include "core/database/datamodule.h"
#include "core/practice/chapterlist.h"
#include "core/records/study.h"
#include "gui/kit/treeview.h"
#include "gui/kit/windowkit.h"
#include "gui/practice/practicewindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <vector>

namespace quelvo {

QuestionBankPanel::QuestionBankPanel(db::DataModule &dm, RunValues &run, QWidget *parent)
    : QWidget(parent), dm_(dm), run_(run) {
    setObjectName(QStringLiteral("rzpnlKaoSProblem"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rzpnlKaoSProblem{background:#eef4fa;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    dxDBTreeView2 = new QTreeWidget(this);
    dxDBTreeView2->setObjectName(QStringLiteral("dxDBTreeView2"));
    dxDBTreeView2->setFixedWidth(260);
    styleDataTree(dxDBTreeView2);
    connect(dxDBTreeView2, &QTreeWidget::itemClicked, this, guarded([this] { dxDBTreeView2Click(); }));
    layout->addWidget(dxDBTreeView2);

    CRDBGrid1 = new QTableWidget(0, 5, this);
    CRDBGrid1->setObjectName(QStringLiteral("CRDBGrid1"));
    CRDBGrid1->setHorizontalHeaderLabels({QStringLiteral("章节"), QStringLiteral("标题"),
                                          QStringLiteral("总题数"), QStringLiteral("已做"),
                                          QStringLiteral("正确率")});
    CRDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    CRDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    CRDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CRDBGrid1->setSortingEnabled(false);
    CRDBGrid1->verticalHeader()->setVisible(false);
    CRDBGrid1->verticalHeader()->setDefaultSectionSize(28);
    // The title takes the room the figures leave.
    CRDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    CRDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    CRDBGrid1->horizontalHeader()->setStretchLastSection(false);
    CRDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    CRDBGrid1->setColumnWidth(0, 100);
    CRDBGrid1->setColumnWidth(2, 80);
    CRDBGrid1->setColumnWidth(3, 90);
    CRDBGrid1->setColumnWidth(4, 80);
    CRDBGrid1->setStyleSheet(QStringLiteral(
        "QTableWidget{background:white; border:1px solid #b7cde3; font-size:15px; gridline-color:#dde7f0;"
        " selection-background-color:#cfe3f7; selection-color:black;}"
        "QHeaderView::section{background:#dbe9f6; border:none; border-right:1px solid #b7cde3; padding:5px;"
        " font-size:15px; font-weight:bold; color:#263238;}"));
    connect(CRDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The grid's current row is the data's current row.
        db::Query &q = dm_.Qry_Three_Tree;
        if (q.active() && row >= 0)
            q.setRecNo(row + 1);
    });
    connect(CRDBGrid1, &QTableWidget::cellDoubleClicked, this, guarded([this] { CRDBGrid1DblClick(); }));
    layout->addWidget(CRDBGrid1, 1);
}

void QuestionBankPanel::open() {
    loadSubjectTree();
    // The first subject's first section is selected and its chapters are listed at once.
    QTreeWidgetItem *subject = dxDBTreeView2->topLevelItem(0);
    if (!subject)
        return;
    subject->setExpanded(false);
    QTreeWidgetItem *second = subject->childCount() > 0 ? subject->child(0) : dxDBTreeView2->topLevelItem(1);
    if (!second)
        return;
    dxDBTreeView2->setCurrentItem(second);
    dxDBTreeView2->scrollToItem(second);
    dxDBTreeView2Click();
}

void QuestionBankPanel::loadSubjectTree() {
    // Subjects (parent -1) are roots, their sections below them; chapters are not part of it.
    db::Query &q = dm_.Qry_Tree_KaoSProblem;
    q.open();
    fillTree(dxDBTreeView2, q,
             {QStringLiteral("TREE_ID"), QStringLiteral("ICO_TREE_ID"), QStringLiteral("TREE_TITLE")});
    for (QTreeWidgetItemIterator it(dxDBTreeView2); *it; ++it)
        dxDBTreeView2RefreshNode(*it);
    dxDBTreeView2->expandAll();
}

void QuestionBankPanel::dxDBTreeView2RefreshNode(QTreeWidgetItem *node) {
    setNodePicture(node);
}

void QuestionBankPanel::dxDBTreeView2Click() {
    // The tree shows its new selection before the list is rebuilt.
    QApplication::processEvents();
    QTreeWidgetItem *node = dxDBTreeView2->currentItem();
    if (!node || node->childCount() > 0)
        return; // a subject with sections: nothing changes
    try {
        practice::rebuildChapterList(dm_, node->data(0, kTreeKeyRole).toLongLong());
    } catch (...) {
        // The list was emptied: the grid must not keep showing rows that no longer exist.
        CRDBGrid1->setRowCount(0);
        throw;
    }
    showChapterList();
}

void QuestionBankPanel::showChapterList() {
    db::Query &q = dm_.Qry_Three_Tree;
    QSignalBlocker block(CRDBGrid1);
    CRDBGrid1->clearContents();
    CRDBGrid1->setRowCount(q.recordCount());
    chapters_.clear();
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        auto *chapter = new QTableWidgetItem(q.asString(QStringLiteral("chapters")));
        chapter->setTextAlignment(Qt::AlignCenter);
        CRDBGrid1->setItem(row, 0, chapter);
        CRDBGrid1->setItem(row, 1, new QTableWidgetItem(q.asString(QStringLiteral("TREE_TITLE"))));
        auto *count = new QTableWidgetItem(q.asString(QStringLiteral("problem_count")));
        count->setTextAlignment(Qt::AlignCenter);
        CRDBGrid1->setItem(row, 2, count);
        chapters_.push_back(
            {q.asInteger(QStringLiteral("TREE_ID")), q.asInteger(QStringLiteral("problem_count"))});
    }
    q.first();
    showProgress();
    if (q.recordCount() > 0)
        CRDBGrid1->setCurrentCell(0, 1);
}

void QuestionBankPanel::showProgress() {
    std::vector<qint64> ids;
    for (const auto &c : chapters_)
        ids.push_back(c.first);
    const auto progress = records::chapterProgress(dm_, ids);
    for (int row = 0; row < int(chapters_.size()) && row < CRDBGrid1->rowCount(); ++row) {
        const auto found = progress.find(chapters_[size_t(row)].first);
        const records::Progress p = found == progress.end() ? records::Progress{} : found->second;
        auto *done =
            new QTableWidgetItem(QStringLiteral("%1/%2").arg(p.answered).arg(chapters_[size_t(row)].second));
        auto *accuracy = new QTableWidgetItem(p.accuracyText());
        for (QTableWidgetItem *item : {done, accuracy})
            item->setTextAlignment(Qt::AlignCenter);
        CRDBGrid1->setItem(row, 3, done);
        CRDBGrid1->setItem(row, 4, accuracy);
    }
}

void QuestionBankPanel::CRDBGrid1DblClick() {
    db::Query &q = dm_.Qry_Three_Tree;
    if (!q.active() || q.recordCount() == 0 || CRDBGrid1->rowCount() == 0)
        return; // no chapter to open
    if (CRDBGrid1->currentRow() >= 0)
        q.setRecNo(CRDBGrid1->currentRow() + 1);
    practice::PracticeContext ctx;
    ctx.treeId = q.asInteger(QStringLiteral("TREE_ID"));
    ctx.treeTitle = q.asString(QStringLiteral("tree_title"));
    ctx.levelType = q.asInteger(QStringLiteral("level_type"));
    ctx.problemCount = q.asInteger(QStringLiteral("problem_count"));
    run_.first_Row1 = q.asString(QStringLiteral("TREE_TITLE"));
    auto *w = new PracticeWindow(dm_, run_, ctx, statusText ? statusText() : QString());
    // The chapter's answers show in its progress once the window is closed.
    connect(w, &QObject::destroyed, this, guarded([this] { showProgress(); }));
    w->show();
}

} // namespace quelvo
