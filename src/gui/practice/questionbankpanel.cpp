#include "gui/practice/questionbankpanel.h"

#include "core/database/datamodule.h"
#include "core/practice/chapterlist.h"
#include "core/practice/chaptertable.h"
#include "core/records/study.h"
#include "gui/kit/treeview.h"
#include "gui/kit/windowkit.h"
#include "gui/practice/practicewindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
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

    chapters_ = new practice::ChapterTableModel(this);
    CRDBGrid1 = new QTableView(this);
    CRDBGrid1->setObjectName(QStringLiteral("CRDBGrid1"));
    CRDBGrid1->setModel(chapters_);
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
        "QTableView{background:white; border:1px solid #b7cde3; font-size:15px; gridline-color:#dde7f0;"
        " selection-background-color:#cfe3f7; selection-color:black;}"
        "QHeaderView::section{background:#dbe9f6; border:none; border-right:1px solid #b7cde3; padding:5px;"
        " font-size:15px; font-weight:bold; color:#263238;}"));
    connect(CRDBGrid1, &QTableView::doubleClicked, this, guarded([this] { CRDBGrid1DblClick(); }));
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
    fillTree(dxDBTreeView2, practice::subjectTree(dm_));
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
        chapters_->setChapters(practice::rebuildChapterList(dm_, node->data(0, kTreeKeyRole).toLongLong()));
    } catch (...) {
        // The list was emptied: the grid must not keep showing rows that no longer exist.
        chapters_->setChapters({});
        throw;
    }
    showChapterList();
}

void QuestionBankPanel::showChapterList() {
    showProgress();
    if (chapters_->rowCount() > 0)
        CRDBGrid1->setCurrentIndex(chapters_->index(0, practice::ChapterTableModel::Title));
}

void QuestionBankPanel::showProgress() {
    chapters_->setProgress(records::chapterProgress(dm_, chapters_->treeIds()));
}

void QuestionBankPanel::CRDBGrid1DblClick() {
    const int row = CRDBGrid1->currentIndex().row();
    if (row < 0 || row >= chapters_->rowCount())
        return; // no chapter to open
    const practice::ChapterRow &chapter = chapters_->chapters()[size_t(row)];
    practice::PracticeContext ctx;
    ctx.treeId = chapter.treeId;
    ctx.treeTitle = chapter.title;
    ctx.levelType = chapter.levelType;
    ctx.problemCount = chapter.questions;
    run_.first_Row1 = chapter.title;
    auto *w = new PracticeWindow(dm_, run_, ctx, statusText ? statusText() : QString());
    // The chapter's answers show in its progress once the window is closed.
    connect(w, &QObject::destroyed, this, guarded([this] { showProgress(); }));
    w->show();
}

} // namespace quelvo
