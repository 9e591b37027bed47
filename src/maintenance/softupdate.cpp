/*
 * Runs the software update check in two ways. Both download the server's description file without
 * blocking, with the configured time-out converted to milliseconds.
 * maintenance::updateDueFromFiles then decides whether an update is due, and if it is,
 * startUpdater runs. The automatic path swallows every exception and speaks only when an update is
 * due. The button path needs a network connection first, allows one fetch at a time through
 * checking_, and shows a busy cursor that the completion callback or the destructor restores.
 */
#include "maintenance/softupdate.h"

#include "base/apppath.h"
#include "base/settings.h"
#include "ui/publicunit.h"
#include "ui/windowkit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace quelvo {

TSoftUpdate::TSoftUpdate(QObject *parent) : QObject(parent) {}

TSoftUpdate::~TSoftUpdate() {
    if (checking_) // a fetch of the button still running goes with this object: so does its cursor
        QApplication::restoreOverrideCursor();
}

void startUpdater() {
    const QString program = Settings::updater();
    // An absolute setting is used as it stands; a relative one goes through resolvePath first.
    openConfiguredProgram(QDir::isAbsolutePath(program) ? program : resolvePath(program),
                          QStringLiteral("[Programs] Updater"), QString());
}

void TSoftUpdate::automaticCheck(const QString &address) {
    // The setting is in seconds, so a value of 30 gives a 30000 ms time-out for the download.
    download.DownLoadFile(address, maintenance::downloadedDescriptionFile(),
                          Settings::updateTimeoutSeconds() * 1000, [](bool fetched) {
                              try {
                                  if (!fetched || !maintenance::updateDueFromFiles())
                                      return;
                                  SystemMessageBox(QStringLiteral("信息"), QStringLiteral("软件需要更新"),
                                                   SystemIcon::Information);
                                  startUpdater();
                              } catch (...) {
                                  // The automatic check never reports anything of its own.
                              }
                          });
}

void TSoftUpdate::buttonCheck(const QString &address) {
    // The connection test comes before the guard, so being offline never sets the busy cursor or
    // checking_.
    if (!maintenance::NetCheckMacAttachNet()) {
        InfoDlg(QStringLiteral("请检查网络连接"));
        return;
    }
    // A click while a fetch is running is ignored, so the override cursor is pushed once per fetch
    // and popped once.
    if (checking_)
        return;
    checking_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    download.DownLoadFile(address, maintenance::downloadedDescriptionFile(),
                          Settings::updateTimeoutSeconds() * 1000, [this](bool fetched) {
                              // The cursor and flag are reset before any dialog is shown, so an
                              // exception inside runGuarded cannot leave the window busy or the
                              // button dead.
                              QApplication::restoreOverrideCursor();
                              checking_ = false;
                              runGuarded([fetched] {
                                  if (!fetched) {
                                      InfoDlg(QStringLiteral("无法连接升级服务器，请检查网络后再试！"));
                                      return;
                                  }
                                  if (!maintenance::updateDueFromFiles()) {
                                      InfoDlg(QStringLiteral("已经是最新版本"));
                                      return;
                                  }
                                  InfoDlg(QStringLiteral("软件需要更新"));
                                  startUpdater();
                              });
                          });
}

} // namespace quelvo
