#pragma once
#include "gui/exam/scoretablemodel.h"

#include <QDialog>
#include <memory>

namespace quelvo::exam {
struct HandInResult;
}

namespace Ui {
class ScoreDialog;
}

namespace quelvo {

namespace db {
class DataModule;
}

// The score window "考试成绩": the score table of a hand-in, one row per part, and the way on to
// reviewing the paper. Borderless, shown modally by the hand-in over the exam window; made once
// and kept. It is left by "查看试卷答题情况", by the close image or by Escape.
// Under the part rows it shows the total and the pass line (60% of the paper's points); "考试记录"
// opens the exam history. Its widgets are those of its form (scoredialog.ui): "lblTitle",
// "imgClose", "RzDBGrid1", "lblTotal", "btnHistory", "SpeedButton1".
class ScoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScoreDialog(db::DataModule &dm, QWidget *parent = nullptr);
    ~ScoreDialog() override;

    // Shows `result` over `over` (centred on it) and returns when the window has been left.
    void showResult(const exam::HandInResult &result, QWidget *over);

signals:
    // "考试记录": the exam history, over this window.
    void historyRequested();

private:
    void fill(const exam::HandInResult &result);
    db::DataModule &dm_;
    ScoreTableModel rows_;
    std::unique_ptr<Ui::ScoreDialog> ui_;
};

} // namespace quelvo
