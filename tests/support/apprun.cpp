/*
 * Prepares a temporary installation and starts the application on it. The bank is either a copy of
 * the shipped one or built from the options' source, then pictures are copied and a settings file
 * sets the splash interval. The optional prepare hook runs last, before Application::start. dm,
 * count and exec reach the database only through the started application, so they need a non-null
 * app, while main returns null instead.
 */
#include "support/apprun.h"

#include "core/base/preferences.h"

#include "core/database/datamodule.h"
#include "gui/shell/mainwindow.h"

#include <QFile>
#include <QSettings>

namespace testsupport {

AppRun::AppRun(RunOptions options) {
    // Every run starts as a first run for what the preferences remember of searches: a test's
    // results never depend on the families an earlier test searched.
    QSettings(quelvo::prefs::fileName(), QSettings::IniFormat).remove(QStringLiteral("Search"));
    if (options.shippedBank) {
        // QFile::copy does not overwrite an existing file, so the bank already there is removed
        // first.
        QFile::remove(install.bankFile());
        QFile::copy(QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3"), install.bankFile());
        QFile(install.bankFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        install.buildBank(options.source);
    }
    install.copyPictures();
    QFile ini(install.root() + QStringLiteral("Quelvo.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Startup]\nSplashIntervalMs=%1\n").arg(options.splashMs).toUtf8());
    ini.close();
    // Runs after the bank and settings file are written, so it can replace either before the
    // start.
    if (options.prepare)
        options.prepare(install);
    app = quelvo::Application::start();
    // A refused bank leaves app null, and then there is no main window to wait for.
    if (app && options.waitForMain)
        waitFor([this] { return app->mainWindow().isVisible(); });
}

AppRun::~AppRun() {
    app.reset();
}

quelvo::MainWindow *AppRun::main() const {
    return app ? &app->mainWindow() : nullptr;
}

quelvo::db::DataModule &AppRun::dm() const {
    return app->dataModule();
}

qint64 AppRun::count(const QString &sql) const {
    return dm().connection.scalar(sql);
}

void AppRun::exec(const QString &sql) const {
    dm().connection.execute(sql);
}

} // namespace testsupport
