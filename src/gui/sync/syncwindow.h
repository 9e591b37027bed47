#pragma once
// 同步: where the candidate's records are synced (the PostgreSQL server, its port and database,
// the account and its password), whether to sync by itself, and 立即同步 with what came of it.
// Its widgets are those of its form (syncwindow.ui): "leHost", "sbPort", "leDatabase", "leUser",
// "lePassword", "cbAutomatic", "btnSyncNow", "btnClose", "lblSyncResult".
#include <QDialog>
#include <memory>

namespace Ui {
class SyncWindow;
}

namespace quelvo {

class SyncRunner;

class SyncWindow : public QDialog {
    Q_OBJECT
public:
    SyncWindow(SyncRunner &runner, QWidget *parent = nullptr);
    ~SyncWindow() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void syncNowClicked();
    void showRunning(bool running);
    SyncRunner &runner_;
    std::unique_ptr<Ui::SyncWindow> ui_;
};

} // namespace quelvo
