/*
 * Runs a sync with the server off the GUI thread and reports it through signals. start prepares a
 * plan on the calling thread and runs the network exchange through QtConcurrent. A QFutureWatcher
 * then merges the exchange into the bank back on this object's thread. running_ keeps a second
 * sync from starting in the meantime. startAutomatic reads the stored password and starts a sync
 * when automatic sync is set up. watchStudyWindows installs an application-wide filter, so closing
 * a study window schedules such a sync one second later.
 */
#include "gui/sync/syncrunner.h"

#include "core/database/datamodule.h"
#include "gui/kit/keepalive.h"
#include "gui/sync/passwordstore.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QWidget>
#include <QtConcurrent>

namespace quelvo {

namespace {
// What the worker gives back: the exchange, or why it failed.
struct WorkerResult {
    // Set only when the exchange succeeded; otherwise error holds the message.
    std::optional<sync::ServerExchange> exchange;
    QString error;
};
} // namespace

SyncRunner::SyncRunner(db::DataModule &dm, QObject *parent)
    : QObject(parent), dm_(dm), passwords_(new PasswordStore(this)) {
    // A close restarts the running timer, so several study windows closed within a second lead to
    // one sync.
    afterClose_.setSingleShot(true);
    afterClose_.setInterval(1000);
    connect(&afterClose_, &QTimer::timeout, this, [this] { startAutomatic(); });
}

SyncRunner::~SyncRunner() {
    // qApp may already be gone when the runner is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

sync::ServerAccount SyncRunner::configuredAccount() {
    const prefs::SyncServer s = prefs::syncServer();
    sync::ServerAccount a;
    a.host = s.host;
    a.port = s.port;
    a.database = s.database;
    a.user = s.user;
    return a;
}

// Returns false only while a sync is running. When the plan fails, it still returns true:
// finished(false, …) is emitted and started never is.
bool SyncRunner::start(const sync::ServerAccount &account) {
    if (running_)
        return false;
    sync::SyncPlan plan;
    try {
        plan = sync::prepareSync(dm_, account);
    } catch (const std::exception &e) {
        emit finished(false, QStringLiteral("同步没有开始：%1").arg(QString::fromUtf8(e.what())), false);
        return true;
    }
    running_ = true;
    emit started();
    auto *watcher = new QFutureWatcher<WorkerResult>(this);
    // account and plan are captured by value, because the worker and the merge run after start has
    // returned.
    connect(watcher, &QFutureWatcher<WorkerResult>::finished, this, [this, watcher, account, plan] {
        // deleteLater rather than delete, since the watcher is still emitting this signal.
        watcher->deleteLater();
        const WorkerResult r = watcher->result();
        if (!r.exchange) {
            running_ = false;
            emit finished(false, r.error, false);
            return;
        }
        // running_ is cleared before the merge, so a throw from finishSync leaves the runner free.
        // The third argument of finished says whether any record was added or updated.
        const auto finish = [this, account, plan, exchange = *r.exchange] {
            running_ = false;
            try {
                const sync::SyncOutcome o = sync::finishSync(dm_, account, plan, exchange);
                emit finished(true, o.text(), o.merge.added + o.merge.updated > 0);
            } catch (const sync::SyncError &e) {
                emit finished(false, e.message(), false);
            } catch (const std::exception &e) {
                emit finished(false,
                              QStringLiteral("同步的记录没能写入题库：%1").arg(QString::fromUtf8(e.what())),
                              false);
            }
        };
        // Many rows take the bank's thread a few seconds to merge (one transaction): say so first,
        // and merge once the words are on screen.
        const qint64 received = r.exchange->received.rows();
        // Example: 1500 received rows merge at once. With 2500, progress is emitted first and the
        // merge follows 50 ms later, once the event loop has had time to paint the text.
        if (received < 2000) {
            finish();
            return;
        }
        emit progress(QStringLiteral("正在写入收到的 %1 条记录……").arg(received));
        QTimer::singleShot(50, this, finish);
    });
    // Only the exchange runs on the worker; it is given the account and plan but not the data
    // module.
    watcher->setFuture(QtConcurrent::run([account, plan] {
        WorkerResult r;
        try {
            r.exchange = sync::exchange(account, plan);
        } catch (const sync::SyncError &e) {
            r.error = e.message();
        } catch (const std::exception &e) {
            r.error = QStringLiteral("同步中断：%1").arg(QString::fromUtf8(e.what()));
        }
        return r;
    }));
    return true;
}

void SyncRunner::startAutomatic() {
    const prefs::SyncServer s = prefs::syncServer();
    // Does nothing unless automatic sync is on, a server is configured and no sync is running.
    if (!s.automatic || !s.configured() || running_)
        return;
    sync::ServerAccount account = configuredAccount();
    // The password arrives later, from the event loop. The lambda's copy of account is mutable so
    // that it can take the password.
    passwords_->read(account.place(), [this, account](const QString &password) mutable {
        account.password = password;
        runGuarded([&] { start(account); });
    });
}

void SyncRunner::watchStudyWindows() {
    qApp->installEventFilter(this);
}

bool SyncRunner::eventFilter(QObject *o, QEvent *e) {
    // Only Close events of top-level widgets whose object name is one of the study windows
    // schedule a sync.
    if (e->type() == QEvent::Close && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) {
        static const QStringList study{"Frm_Problem",           "Frm_Review", "Frm_Mistakes", "Frm_Set",
                                       "Frm_PeopleMachineMain", "Frm_Notes"};
        if (study.contains(o->objectName()))
            afterClose_.start();
    }
    // The event is passed on unchanged, so the filter never stops a window from closing.
    return QObject::eventFilter(o, e);
}

} // namespace quelvo
