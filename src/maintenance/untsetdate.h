#pragma once
#include <QDialog>

class QDateEdit;

namespace quelvo {

namespace db {
class TDm_Sqlite;
}

class TPictureButton;

// Sets the date of the real exam; the home panel counts the days down to it.
class TFrm_SetDate : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_SetDate(db::TDm_Sqlite &dm, QWidget *parent = nullptr);
    QDateEdit *Dk_SetDate;
    TPictureButton *AeroButton1, *AeroButton2;

    void AeroButton1Click();
    void AeroButton2Click();

signals:
    // A new exam date was stored.
    void examDateSaved(const QDateTime &exam);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    db::TDm_Sqlite &dm_;
    void FormShow();
};

} // namespace quelvo
