#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class ExamDateDialog;
}

namespace quelvo {

namespace db {
class DataModule;
}

// Sets the date of the real exam; the home panel counts the days down to it. Its widgets are those
// of its form (examdatedialog.ui): "Dk_SetDate" (calendar only), "AeroButton1" 确定, "AeroButton2" 取消,
// "btnClearDate" 清除考试日期.
class ExamDateDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExamDateDialog(db::DataModule &dm, QWidget *parent = nullptr);
    ~ExamDateDialog() override;

signals:
    // A new exam date was stored.
    void examDateSaved(const QDateTime &exam);
    // The exam date was cleared.
    void examDateCleared();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void saveClicked();
    void cancelClicked();
    void firstShown();
    db::DataModule &dm_;
    std::unique_ptr<Ui::ExamDateDialog> ui_;
};

} // namespace quelvo
