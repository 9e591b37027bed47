#pragma once
// The update check of the main window: once per run after the window is shown, and on the
// toolbar button 软件升级, which compares again with the last fetched description but never
// fetches.
#include "maintenance/updatecheck.h"

#include <QObject>

namespace quelvo {

class TSoftUpdate : public QObject {
public:
    explicit TSoftUpdate(QObject *parent = nullptr);

    // Fetches `address` into "tmp.ini" without blocking the window (giving up after the
    // configured time-out); when the server's version is newer, says so in the system's message
    // box and then starts the updater. Every failure is silent.
    void automaticCheck(const QString &address);
    // The button: "请检查网络连接" without a connection; otherwise "软件需要更新" and the updater
    // when the last fetched description is newer, else "已经是最新版本".
    void buttonCheck();

    maintenance::UpdateDownload download;
};

// The updater program of the settings, found in the installation folder when its name is
// relative; started with no arguments (a missing program is not reported).
void startUpdater();

} // namespace quelvo
