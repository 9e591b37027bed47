#pragma once
// Start-up of the bench programs that run the application and its browser engine.
#include "base/apppath.h"
#include "database/dm_sqlite.h"
#include "pages/browser.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>

namespace bench {

// Offscreen unless a display is asked for, no GPU, quiet, and the page scheme registered. Call
// before the QApplication exists.
inline void prepareEngine() {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quelvo::pages::TWebBrowser::registerSchemes();
}

// Makes `home` an installation folder whose bank `makeBank` writes (it is given the file's path),
// and opens that bank as the application's data module. Returns false when no bank was made.
inline bool openInstallation(const QTemporaryDir &home, const std::function<bool(const QString &)> &makeBank) {
    QDir(home.path()).mkpath(QStringLiteral("data"));
    const QString bank = home.path() + QStringLiteral("/data/Vx_Data.db3");
    if (!makeBank(bank))
        return false;
    quelvo::setAppPathOverride(home.path() + '/');
    quelvo::db::Dm_Sqlite = new quelvo::db::TDm_Sqlite;
    quelvo::db::openBank(quelvo::db::Dm_Sqlite->UniConnection_Vx, bank);
    return true;
}

} // namespace bench
