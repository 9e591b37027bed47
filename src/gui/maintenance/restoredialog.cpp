/*
 * Restore window. 确定 starts prepareRestore on a worker thread, which copies and checks the chosen
 * backup, while a window-modal progress dialog polls shared counters and can set a cancel flag.
 * When the worker ends, finished removes the progress dialog, calls finishRestore to swap the bank
 * and reports the outcome. busy_ blocks a second start and blocks closing until finished has run.
 */
#include "gui/maintenance/restoredialog.h"

#include "core/database/datamodule.h"
#include "core/maintenance/databackup.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/windowkit.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace quelvo {

RestoreDialog::RestoreDialog(db::DataModule &dm, QWidget *parent)
    : DataFileWindow(QStringLiteral("Frm_data_huiF"), QStringLiteral("数据还原"),
                     QStringLiteral("DataHuiFBg.png"), parent),
      dm_(dm) {}

RestoreDialog::~RestoreDialog() {
    // A copy still running ends at its next chunk; its thread holds what it needs.
    if (copying_)
        copying_->cancel = true;
}

void RestoreDialog::browseClicked() {
    const QString path = chooseFile(FileDialogKind::Open, QStringLiteral("数据还原"),
                                    startPath(lastChosen_, QString()), fileFilter());
    if (path.isEmpty())
        return;
    lastChosen_ = path;
    source_ = path;
    pathBox()->setText(path);
}

void RestoreDialog::okClicked() {
    // A second click while a copy is running is ignored.
    if (busy_)
        return;
    if (pathBox()->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请选择恢复路径！"));
        return;
    }
    busy_ = true;
    setButtonsEnabled(false);
    // The dialog, the lambdas and the worker each hold this state, and whichever lets go last
    // frees it. The worker's writes therefore land in live memory even if the window goes first.
    auto copying = copying_ = std::make_shared<Copying>();
    // The bank path and source are captured by value, so the worker reads nothing from the dialog
    // itself.
    const QString bank = dm_.connection.database();
    const QString source = source_;

    progress_ = new QProgressDialog(QStringLiteral("正在复制并检查备份文件，请稍候……"),
                                    QStringLiteral("取消"), 0, 1000, this);
    progress_->setObjectName(QStringLiteral("RestoreProgress"));
    progress_->setWindowTitle(QStringLiteral("数据还原"));
    progress_->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work lasts over 300 ms. Auto close and auto reset are off, so
    // only finished removes it.
    progress_->setMinimumDuration(300);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // Cancel only sets the flag; the worker stops when its next progress callback returns false.
    connect(progress_, &QProgressDialog::canceled, this, [copying] { copying->cancel = true; });
    auto *poll = new QTimer(progress_);
    // With progress_ as the context, the slot stops with the dialog. total stays 0 until the first
    // callback, and the test skips the division until then.
    connect(poll, &QTimer::timeout, progress_, [this, copying] {
        const qint64 total = copying->total;
        if (progress_ && total > 0)
            progress_->setValue(int(copying->copied * 1000 / total));
    });
    poll->start(50);

    auto *watcher = new QFutureWatcher<maintenance::PreparedRestore>(this);
    connect(watcher, &QFutureWatcher<maintenance::PreparedRestore>::finished, this, [this, watcher, copying] {
        watcher->deleteLater();
        maintenance::PreparedRestore prepared{{maintenance::RestoreResult::Failed, QString(), QString()},
                                              QString()};
        try {
            prepared = watcher->result();
        } catch (...) {
            // The worker failed: reported as a failed restore, the bank as it was.
        }
        // Cancelled after the copy was checked: the checked copy goes, the bank stays.
        if (copying->cancel && prepared.result.outcome == maintenance::RestoreResult::Restored) {
            QFile::remove(prepared.copy);
            prepared = {{maintenance::RestoreResult::Cancelled, QString(), QString()}, QString()};
        }
        // Errors raised by finished, including those from finishRestore, go to the general error
        // display instead of escaping the slot.
        runGuarded([&] { finished(prepared); });
    });
    watcher->setFuture(QtConcurrent::run([bank, source, copying] {
        return maintenance::prepareRestore(bank, source, [copying](qint64 copied, qint64 total) {
            copying->copied = copied;
            copying->total = total;
            return !copying->cancel;
        });
    }));
}

void RestoreDialog::finished(const maintenance::PreparedRestore &prepared) {
    // The dialog may be inside its own update right now: it goes from the event loop.
    if (progress_) {
        for (QTimer *poll : progress_->findChildren<QTimer *>())
            poll->stop();
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    copying_.reset();
    // Cleared before finishRestore, so a message or error raised there leaves the window closable
    // and its buttons usable.
    busy_ = false;
    setButtonsEnabled(true);
    const maintenance::RestoreResult r = maintenance::finishRestore(dm_, prepared);
    switch (r.outcome) {
    case maintenance::RestoreResult::Restored:
        renewInstallationLock();
        emit restored();
        showInfo(QStringLiteral("成功恢复数据！\r原来的数据已保存为：") + QDir::toNativeSeparators(r.kept));
        accept();
        break;
    case maintenance::RestoreResult::NotABank:
        showInfo(QStringLiteral("请恢复您备份的文件！\r") + r.reason);
        break;
    case maintenance::RestoreResult::Failed:
        showInfo(QStringLiteral("恢复失败，请重试!"));
        break;
    case maintenance::RestoreResult::Cancelled:
        break; // the user stopped it: the bank is as it was
    }
}

void RestoreDialog::reject() {
    // While busy, Esc, the close button and 取消 all do nothing; the progress dialog's own 取消 is the
    // way out.
    if (!busy_) // a running restore ends through its own dialog
        DataFileWindow::reject();
}

} // namespace quelvo
