#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quelvo {

namespace db {
class TDm_Sqlite;
}

class TPictureButton;

// The score window "考试成绩": the score table of the last hand-in, one row per part, and the
// way on to reviewing the paper. Borderless, shown modally by the hand-in; made once and kept.
// Leaving it, by "查看试卷答题情况", by the close image or by Escape, asks for the review first.
class TFrm_Knowledge : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Knowledge(db::TDm_Sqlite &dm, QWidget *parent = nullptr);

    // Re-reads the score table into the grid.
    void FormShow();
    // "查看试卷答题情况" and the close image: the review, then the window closes.
    void SpeedButton1Click();
    void imgCloseClick();

    QWidget *rzpnlTop;
    QLabel *lblTitle;
    TPictureButton *imgClose;
    QTableWidget *RzDBGrid1;
    QPushButton *SpeedButton1;

signals:
    // The exam window colours its answer card right/wrong.
    void reviewRequested();

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    void review();
    db::TDm_Sqlite &dm_;
};

} // namespace quelvo
