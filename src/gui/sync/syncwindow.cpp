/*
 * Edits the sync server settings and starts a sync from them. The form is filled from the stored
 * settings each time the window is shown. 立即同步 saves the edited fields, gets the password and
 * hands the account to the runner. The window follows the runner through its started, progress and
 * finished signals, so it shows any sync the runner reports, and the button stays disabled while
 * one runs.
 */
#include "gui/sync/syncwindow.h"
#include "ui_syncwindow.h"

#include "core/base/preferences.h"
#include "gui/kit/keepalive.h"
#include "gui/sync/passwordstore.h"
#include "gui/sync/syncrunner.h"

#include <QPushButton>

namespace quelvo {

SyncWindow::SyncWindow(SyncRunner &runner, QWidget *parent)
    : QDialog(parent), runner_(runner), ui_(std::make_unique<Ui::SyncWindow>()) {
    ui_->setupUi(this);
    connect(ui_->btnSyncNow, &QPushButton::clicked, this, guarded([this] { syncNowClicked(); }));
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&runner_, &SyncRunner::started, this, [this] { showRunning(true); });
    connect(&runner_, &SyncRunner::progress, this,
            [this](const QString &text) { ui_->lblSyncResult->setText(text); });
    // The third argument, whether rows came in, is ignored here. The label's colour marks success
    // or failure before the message is set.
    connect(&runner_, &SyncRunner::finished, this, [this](bool ok, const QString &message, bool) {
        showRunning(false);
        ui_->lblSyncResult->setStyleSheet(ok ? QStringLiteral("color:#2e7d32;")
                                             : QStringLiteral("color:#c62828;"));
        ui_->lblSyncResult->setText(message);
    });
}

SyncWindow::~SyncWindow() = default;

void SyncWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    const prefs::SyncServer s = prefs::syncServer();
    ui_->leHost->setText(s.host);
    ui_->sbPort->setValue(s.port);
    ui_->leDatabase->setText(s.database);
    ui_->leUser->setText(s.user);
    ui_->cbAutomatic->setChecked(s.automatic);
    // The kept password is never shown: an empty field keeps it, a typed one replaces it.
    ui_->lePassword->clear();
    ui_->lePassword->setPlaceholderText(s.configured() ? QStringLiteral("不修改请留空") : QString());
    // A sync may already be running when the window opens, so the button's state is taken from the
    // runner rather than from a default.
    showRunning(runner_.running());
}

void SyncWindow::showRunning(bool running) {
    ui_->btnSyncNow->setEnabled(!running);
    if (running) {
        ui_->lblSyncResult->setStyleSheet(QStringLiteral("color:#37474f;"));
        ui_->lblSyncResult->setText(QStringLiteral("正在同步……"));
    }
}

void SyncWindow::syncNowClicked() {
    prefs::SyncServer s;
    s.host = ui_->leHost->text().trimmed();
    s.port = ui_->sbPort->value();
    s.database = ui_->leDatabase->text().trimmed();
    s.user = ui_->leUser->text().trimmed();
    s.automatic = ui_->cbAutomatic->isChecked();
    // configured() alone is not enough, so the database name is checked too. When either check
    // fails, nothing is saved.
    if (!s.configured() || s.database.isEmpty()) {
        ui_->lblSyncResult->setStyleSheet(QStringLiteral("color:#c62828;"));
        ui_->lblSyncResult->setText(QStringLiteral("请填写服务器、数据库和账号。"));
        return;
    }
    prefs::setSyncServer(s);
    // The account is read back from the preferences just saved, so it is what configuredAccount
    // gives. Its password is still empty here.
    sync::ServerAccount account = SyncRunner::configuredAccount();
    const QString typed = ui_->lePassword->text();
    ui_->lePassword->clear();
    showRunning(true);
    // The password arrives later through a store callback, so the account is captured by value and
    // completed with the password inside the callback.
    const auto go = [this, account](const QString &password) {
        sync::ServerAccount a = account;
        a.password = password;
        runGuarded([&] {
            if (!runner_.start(a))
                showRunning(true); // one is running already: its end is shown here
        });
    };
    // An empty field means the kept password, which is read from the store for the account's
    // place. A typed password is written first, and the sync then uses the typed text whether or
    // not the write succeeded, because the callback's flag is ignored.
    if (typed.isEmpty())
        runner_.passwords().read(account.place(), go);
    else
        runner_.passwords().write(account.place(), typed, [go, typed](bool) { go(typed); });
}

} // namespace quelvo
