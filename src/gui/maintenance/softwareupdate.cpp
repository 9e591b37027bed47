/*
 * Checks a server for a newer version in two ways. automaticCheck fetches the description file
 * silently and speaks up only when an update is due. buttonCheck first checks for a connection and
 * ignores a press while a fetch runs, then shows a busy cursor during the shared download and
 * reports every outcome. Both hand the fetch result to a callback that asks
 * maintenance::updateDueFromFiles and, on a yes, calls startUpdater. checking_ ties the busy
 * cursor to the fetch, so the destructor can pop a cursor that no callback will restore.
 */
#include "gui/maintenance/softwareupdate.h"

#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/windowkit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace quelvo {

SoftwareUpdate::SoftwareUpdate(QObject *parent) : QObject(parent) {}

SoftwareUpdate::~SoftwareUpdate() {
    if (checking_) // a fetch of the button still running goes with this object: so does its cursor
        QApplication::restoreOverrideCursor();
}

// A relative updater name from the settings is resolved by resolvePath before it is started; an
// absolute path is used as it stands. The settings entry's name is passed along with it.
void startUpdater() {
    const QString program = Settings::updater();
    openConfiguredProgram(QDir::isAbsolutePath(program) ? program : resolvePath(program),
                          QStringLiteral("[Programs] Updater"), QString());
}

void SoftwareUpdate::automaticCheck(const QString &address) {
    // The time-out is kept in seconds and the download takes milliseconds, so 15 configured
    // seconds become 15000.
    download.DownLoadFile(address, maintenance::downloadedDescriptionFile(),
                          Settings::updateTimeoutSeconds() * 1000, [](bool fetched) {
                              try {
                                  // A failed fetch and a version that is not newer both end here
                                  // without any message.
                                  if (!fetched || !maintenance::updateDueFromFiles())
                                      return;
                                  systemMessageBox(QStringLiteral("信息"), QStringLiteral("软件需要更新"),
                                                   SystemIcon::Information);
                                  startUpdater();
                              } catch (...) {
                                  // The automatic check never reports anything of its own.
                              }
                          });
}

void SoftwareUpdate::buttonCheck(const QString &address) {
    // The connection is checked before the busy flag, so a press without a network always gets its
    // message, even while a fetch runs.
    if (!maintenance::NetCheckMacAttachNet()) {
        showInfo(QStringLiteral("请检查网络连接"));
        return;
    }
    if (checking_)
        return;
    // The flag is set before the cursor is pushed, so the destructor's restore always matches
    // exactly one setOverrideCursor.
    checking_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    download.DownLoadFile(address, maintenance::downloadedDescriptionFile(),
                          Settings::updateTimeoutSeconds() * 1000, [this](bool fetched) {
                              // The cursor and the flag are reset before anything is shown. A
                              // message box opened below cannot leave the busy cursor on, and a
                              // failure inside runGuarded still leaves the button usable.
                              QApplication::restoreOverrideCursor();
                              checking_ = false;
                              runGuarded([fetched] {
                                  if (!fetched) {
                                      showInfo(QStringLiteral("无法连接升级服务器，请检查网络后再试！"));
                                      return;
                                  }
                                  if (!maintenance::updateDueFromFiles()) {
                                      showInfo(QStringLiteral("已经是最新版本"));
                                      return;
                                  }
                                  showInfo(QStringLiteral("软件需要更新"));
                                  startUpdater();
                              });
                          });
}

} // namespace quelvo
