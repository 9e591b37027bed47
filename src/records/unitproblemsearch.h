#pragma once
// The search window: a phrase, three scopes; each search replaces the search results, which the
// collection panel shows once the window is closed.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quelvo {

namespace db {
class TDm_Sqlite;
}
class TitleBar;

class TFrm_Problem_Search : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Problem_Search(db::TDm_Sqlite &dm, QWidget *parent = nullptr);

    void Button1Click(); // 查找试题
    void Button3Click(); // 关闭查找

    QLineEdit *Edit1;
    QCheckBox *RadioProblem, *MultiProblem, *ReadProblem;
    QPushButton *Button1, *Button3;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TitleBar *titleBar_;
    db::TDm_Sqlite &dm_;
};

} // namespace quelvo
