#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrm_SetDate;
}

namespace quelvo {

namespace db {
class TDm_Sqlite;
}

// Sets the date of the real exam; the home panel counts the days down to it. Its widgets are those
// of its form (untsetdate.ui): "Dk_SetDate" (calendar only), "AeroButton1" 确定, "AeroButton2" 取消,
// "btnClearDate" 清除考试日期.
class TFrm_SetDate : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_SetDate(db::TDm_Sqlite &dm, QWidget *parent = nullptr);
    ~TFrm_SetDate() override;

signals:
    // A new exam date was stored.
    void examDateSaved(const QDateTime &exam);
    // The exam date was cleared.
    void examDateCleared();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void AeroButton1Click();
    void AeroButton2Click();
    void FormShow();
    db::TDm_Sqlite &dm_;
    std::unique_ptr<Ui::TFrm_SetDate> ui_;
};

} // namespace quelvo
