#pragma once
// The search window: a phrase, three scopes; each search replaces the search results, which the
// collection panel shows once the window is closed. Its widgets are those of its form
// (searchwindow.ui): "Edit1", "RadioProblem", "MultiProblem", "ReadProblem", "Button1"
// 查找试题 (also Enter), "Button3" 关闭查找.
#include <QDialog>
#include <QFutureWatcher>
#include <memory>

namespace Ui {
class SearchWindow;
}

class QCheckBox;

namespace quelvo {

namespace db {
class DataModule;
}
class TitleBar;
namespace records {
class SearchText;
}

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    explicit SearchWindow(db::DataModule &dm, QWidget *parent = nullptr);
    ~SearchWindow() override;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // The family boxes in the search's family order.
    QList<QCheckBox *> families() const;
    void Button1Click(); // 查找试题
    void Button3Click(); // 关闭查找
    TitleBar *titleBar_;
    db::DataModule &dm_;
    std::unique_ptr<Ui::SearchWindow> ui_;
    // The bank's searched text, read into memory on a worker thread while the window is open (a
    // search before it is ready scans the tables); released when the window closes, and read
    // afresh at the next opening, so a restored bank is searched as it is.
    QFutureWatcher<std::shared_ptr<const records::SearchText>> *loading_ = nullptr;
    std::shared_ptr<const records::SearchText> text_;
};

} // namespace quelvo
