#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class ScoreDialog;
}

namespace quelvo {

namespace db {
class DataModule;
}

// The score window "考试成绩": the score table of the last hand-in, one row per part, and the
// way on to reviewing the paper. Borderless, shown modally by the hand-in; made once and kept.
// Leaving it, by "查看试卷答题情况", by the close image or by Escape, asks for the review first.
// Under the part rows it shows the total and the pass line (60% of the paper's points); "考试记录"
// opens the exam history. Its widgets are those of its form (untknowledge.ui): "lblTitle",
// "imgClose", "RzDBGrid1", "lblTotal", "btnHistory", "SpeedButton1".
class ScoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScoreDialog(db::DataModule &dm, QWidget *parent = nullptr);
    ~ScoreDialog() override;

signals:
    // The exam window colours its answer card right/wrong.
    void reviewRequested();
    // "考试记录": the exam history, over this window.
    void historyRequested();

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    // Re-reads the score table into the grid.
    void FormShow();
    // "查看试卷答题情况" and the close image: the review, then the window closes.
    void SpeedButton1Click();
    void imgCloseClick();
    void review();
    db::DataModule &dm_;
    std::unique_ptr<Ui::ScoreDialog> ui_;
};

} // namespace quelvo
