/*
 * Shows subjects and their sections in a tree on the left and the chosen section's chapters in a
 * table on the right. Clicking a section with no children rebuilds the chapter list for that
 * node's key and fills in each chapter's progress. Double-clicking a chapter opens a non-modal
 * PracticeWindow on it, and progress is read again once that window is destroyed. open() loads the
 * tree and makes the first selection, so it has to run before the panel is useful. The shared run_
 * values get the chapter title just before each window is built.
 */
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

    subjectTree = new QTreeWidget(this);
    subjectTree->setObjectName(QStringLiteral("dxDBTreeView2"));
    subjectTree->setFixedWidth(260);
    styleDataTree(subjectTree);
    connect(subjectTree, &QTreeWidget::itemClicked, this, guarded([this] { sectionClicked(); }));
    layout->addWidget(subjectTree);

    chapters_ = new practice::ChapterTableModel(this);
    chapterGrid = new QTableView(this);
    chapterGrid->setObjectName(QStringLiteral("CRDBGrid1"));
    chapterGrid->setModel(chapters_);
    chapterGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    chapterGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    chapterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chapterGrid->setSortingEnabled(false);
    chapterGrid->verticalHeader()->setVisible(false);
    chapterGrid->verticalHeader()->setDefaultSectionSize(28);
    // The title takes the room the figures leave.
    chapterGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    chapterGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    chapterGrid->horizontalHeader()->setStretchLastSection(false);
    chapterGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    chapterGrid->setColumnWidth(0, 100);
    chapterGrid->setColumnWidth(2, 80);
    chapterGrid->setColumnWidth(3, 90);
    chapterGrid->setColumnWidth(4, 80);
    chapterGrid->setStyleSheet(QStringLiteral(
        "QTableView{background:white; border:1px solid #b7cde3; font-size:15px; gridline-color:#dde7f0;"
        " selection-background-color:#cfe3f7; selection-color:black;}"
        "QHeaderView::section{background:#dbe9f6; border:none; border-right:1px solid #b7cde3; padding:5px;"
        " font-size:15px; font-weight:bold; color:#263238;}"));
    connect(chapterGrid, &QTableView::doubleClicked, this, guarded([this] { openCurrentChapter(); }));
    layout->addWidget(chapterGrid, 1);
}

void QuestionBankPanel::open() {
    loadSubjectTree();
    // The first subject's first section is selected and its chapters are listed at once.
    QTreeWidgetItem *subject = subjectTree->topLevelItem(0);
    if (!subject)
        return;
    // loadSubjectTree has just expanded every node, so this collapses only the first subject
    // again.
    subject->setExpanded(false);
    // If the first subject has sections, its first section is chosen; if it has none, the second
    // root is chosen instead. Given roots A (no sections) and B, B is selected, and if B has
    // sections, sectionClicked leaves the list as it is.
    QTreeWidgetItem *second = subject->childCount() > 0 ? subject->child(0) : subjectTree->topLevelItem(1);
    if (!second)
        return;
    subjectTree->setCurrentItem(second);
    subjectTree->scrollToItem(second);
    sectionClicked();
}

void QuestionBankPanel::loadSubjectTree() {
    // Subjects (parent -1) are roots, their sections below them; chapters are not part of it.
    fillTree(subjectTree, practice::subjectTree(dm_));
    // The iterator visits every item, roots and sections alike, so each node gets its picture.
    for (QTreeWidgetItemIterator it(subjectTree); *it; ++it)
        refreshSectionNode(*it);
    subjectTree->expandAll();
}

void QuestionBankPanel::refreshSectionNode(QTreeWidgetItem *node) {
    setNodePicture(node);
}

void QuestionBankPanel::sectionClicked() {
    // The tree shows its new selection before the list is rebuilt.
    QApplication::processEvents();
    QTreeWidgetItem *node = subjectTree->currentItem();
    // Only a childless node has chapters to list, whether it is a section or a subject without
    // sections.
    if (!node || node->childCount() > 0)
        return; // a subject with sections: nothing changes
    try {
        chapters_->setChapters(practice::rebuildChapterList(dm_, node->data(0, kTreeKeyRole).toLongLong()));
    } catch (...) {
        // The list was emptied: the grid must not keep showing rows that no longer exist.
        chapters_->setChapters({});
        // The error is rethrown once the list is cleared, so the caller still receives it.
        throw;
    }
    showChapterList();
}

void QuestionBankPanel::showChapterList() {
    showProgress();
    // With no rows there is no current index, so a later double-click does nothing in
    // openCurrentChapter.
    if (chapters_->rowCount() > 0)
        chapterGrid->setCurrentIndex(chapters_->index(0, practice::ChapterTableModel::Title));
}

void QuestionBankPanel::showProgress() {
    // Progress is read for the tree ids the model holds now, so it follows whichever section was
    // listed last.
    chapters_->setProgress(records::chapterProgress(dm_, chapters_->treeIds()));
}

void QuestionBankPanel::openCurrentChapter() {
    const int row = chapterGrid->currentIndex().row();
    // The row is -1 when the grid has no current index.
    if (row < 0 || row >= chapters_->rowCount())
        return; // no chapter to open
    const practice::ChapterRow &chapter = chapters_->chapters()[size_t(row)];
    practice::PracticeContext ctx;
    ctx.treeId = chapter.treeId;
    ctx.treeTitle = chapter.title;
    ctx.levelType = chapter.levelType;
    ctx.problemCount = chapter.questions;
    // The window reads run_, so the title has to be written before it is constructed.
    run_.first_Row1 = chapter.title;
    // An unset statusText callback passes an empty string, which leaves the status bar's standard
    // text in place.
    auto *w = new PracticeWindow(dm_, run_, ctx, statusText ? statusText() : QString());
    // The chapter's answers show in its progress once the window is closed.
    connect(w, &QObject::destroyed, this, guarded([this] { showProgress(); }));
    w->show();
}

} // namespace quelvo
