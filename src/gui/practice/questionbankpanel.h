#pragma once
// The question-bank panel: the subject tree (subjects and their sections) on the left, the
// chapters of the selected section with their question counts and progress on the right. A double-click on
// a chapter opens a practice window on it.
#include "core/base/runvalues.h"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QTableView;

namespace quelvo {

namespace db {
class DataModule;
}
namespace practice {
class ChapterTableModel;
}

class QuestionBankPanel : public QWidget {
    Q_OBJECT
public:
    // A double-click records the chapter's title as the run's first_Row1.
    QuestionBankPanel(db::DataModule &dm, RunValues &run, QWidget *parent = nullptr);

    // The status text a new practice window shows in its first panel.
    std::function<QString()> statusText;

    // Loads the subject tree and lists the chapters of the first subject's first section.
    void open();

    void sectionClicked();
    void openCurrentChapter();
    void refreshSectionNode(QTreeWidgetItem *node);

    QTreeWidget *subjectTree;
    // The chapter list ("CRDBGrid1"), over `chapters()`.
    QTableView *chapterGrid;
    practice::ChapterTableModel &chapters() const { return *chapters_; }

private:
    void loadSubjectTree();
    void showChapterList();
    // 已做 (answered of total) and 正确率 of each listed chapter, from the study records.
    void showProgress();

public:
    // 已做 and 正确率 read again (after answers given elsewhere, in a practice set).
    void refreshProgress() { showProgress(); }

private:
    db::DataModule &dm_;
    practice::ChapterTableModel *chapters_;
    RunValues &run_;
};

} // namespace quelvo
