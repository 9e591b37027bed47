#pragma once
// Runs a sync without freezing a window: the rows to send are read and the rows received merged
// on the bank's thread, and the server's part runs on a worker thread. Also syncs by itself, when
// the candidate asked for it, once the main window is shown and after a study window closes.
#include "core/base/preferences.h"
#include "core/sync/server.h"

#include <QObject>
#include <QTimer>

namespace quelvo {

namespace db {
class DataModule;
}
class PasswordStore;

class SyncRunner : public QObject {
    Q_OBJECT
public:
    SyncRunner(db::DataModule &dm, QObject *parent = nullptr);
    ~SyncRunner() override;

    bool running() const { return running_; }
    // Starts a sync with `account`; false (nothing done) while one runs.
    bool start(const sync::ServerAccount &account);
    // The configured server and account (the password left empty).
    static sync::ServerAccount configuredAccount();
    PasswordStore &passwords() const { return *passwords_; }
    // A sync of the configured account when automatic sync is on: the password is read from
    // where it is kept first.
    void startAutomatic();
    // Watches the study windows (practice, review, 错题重练, sets, the exam, notes): each one closed
    // brings an automatic sync a moment later.
    void watchStudyWindows();

signals:
    void started();
    // What the sync is doing, while it runs.
    void progress(const QString &text);
    // `ok`: the sync completed, with `message` saying what happened (or why it failed);
    // `changed`: rows came in, so what the windows show of the records may have changed.
    void finished(bool ok, const QString &message, bool changed);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    db::DataModule &dm_;
    PasswordStore *passwords_;
    bool running_ = false;
    QTimer afterClose_;
};

} // namespace quelvo
