#pragma once
// The update check of the main window: once per run after the window is shown, silently, and on
// the toolbar button 软件升级, which fetches the description itself and says what it found.
#include "core/maintenance/updatecheck.h"

#include <QObject>

namespace quelvo {

class SoftwareUpdate : public QObject {
public:
    explicit SoftwareUpdate(QObject *parent = nullptr);
    ~SoftwareUpdate() override;

    // Fetches `address` into "tmp.ini" without blocking the window (giving up after the
    // configured time-out); when the server's version is newer, says so in the system's message
    // box and then starts the updater. Every failure is silent.
    void automaticCheck(const QString &address);
    // The button: "请检查网络连接" without a connection; otherwise fetches `address` (a busy
    // cursor meanwhile, the window responsive) and then says "软件需要更新" and starts the
    // updater when the server's version is newer, "已经是最新版本" when it is not, and that the
    // server could not be reached when the fetch failed. A second press while fetching does
    // nothing.
    void buttonCheck(const QString &address);
    bool checking() const { return checking_; }

    maintenance::UpdateDownload download;

private:
    bool checking_ = false;
};

// The updater program of the settings, found in the installation folder when its name is
// relative; started with no arguments (a program that cannot be started is reported).
void startUpdater();

} // namespace quelvo
