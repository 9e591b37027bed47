#pragma once
// The question-bank panel: the subject tree (subjects and their sections) on the left, the
// chapters of the selected section with their question counts on the right. A double-click on
// a chapter opens a practice window on it.
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QTableWidget;

namespace quelvo {

class TQuestionBankPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQuestionBankPanel(QWidget *parent = nullptr);

    // The status text a new practice window shows in its first panel.
    std::function<QString()> statusText;

    // Loads the subject tree and lists the chapters of the first subject's first section.
    void open();

    void dxDBTreeView2Click();
    void CRDBGrid1DblClick();
    void dxDBTreeView2RefreshNode(QTreeWidgetItem *node);

    QTreeWidget *dxDBTreeView2;
    QTableWidget *CRDBGrid1;

private:
    void loadSubjectTree();
    void showChapterList();
};

} // namespace quelvo
