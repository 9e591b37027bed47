#pragma once
// The search window: a phrase, three scopes; each search replaces the search results, which the
// collection panel shows once the window is closed. Its widgets are those of its form
// (unitproblemsearch.ui): "Edit1", "RadioProblem", "MultiProblem", "ReadProblem", "Button1"
// 查找试题 (also Enter), "Button3" 关闭查找.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrm_Problem_Search;
}

namespace quelvo {

namespace db {
class TDm_Sqlite;
}
class TitleBar;

class TFrm_Problem_Search : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Problem_Search(db::TDm_Sqlite &dm, QWidget *parent = nullptr);
    ~TFrm_Problem_Search() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Button1Click(); // 查找试题
    void Button3Click(); // 关闭查找
    TitleBar *titleBar_;
    db::TDm_Sqlite &dm_;
    std::unique_ptr<Ui::TFrm_Problem_Search> ui_;
};

} // namespace quelvo
