#pragma once
// 组卷练习: the scope (the whole subject, or the chapters ticked in the tree), the kinds, the
// source, the count, the order and a time limit of a practice set; 开始练习 draws it. Its widgets are
// those of its form (practicesetdialog.ui): "rbWholeSubject", "rbChapters", "treeChapters",
// "chkSingle", "chkMultiple", "chkCase", "chkBType", "chkExercise", "cmbSource", "spinCount",
// "cmbOrder", "spinMinutes", "lblHint", "btnStart" 开始练习 and "btnCancel" 取消.
#include "core/practice/practiceset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class PracticeSetDialog;
}

namespace quelvo {

namespace db {
class DataModule;
}

class PracticeSetDialog : public QDialog {
    Q_OBJECT
public:
    explicit PracticeSetDialog(db::DataModule &dm, QWidget *parent = nullptr);
    ~PracticeSetDialog() override;

    // The set as the dialog stands now.
    practice::SetRequest request() const;
    // The set drawn by 开始练习 (the dialog is accepted only with one that holds questions).
    const std::vector<practice::SetQuestion> &drawn() const { return drawn_; }

private:
    void start();
    db::DataModule &dm_;
    std::vector<practice::SetQuestion> drawn_;
    std::unique_ptr<Ui::PracticeSetDialog> ui_;
};

} // namespace quelvo
