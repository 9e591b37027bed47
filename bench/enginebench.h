#pragma once
// Start-up of the bench programs that run the application and its browser engine.
#include "core/base/apppath.h"
#include "core/database/datamodule.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/pictures.h"
#include "gui/shell/application.h"
#include "gui/shell/mainwindow.h"
#include "support/toplevel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace bench {

// Offscreen (no GPU, quiet) unless there is a display, where the pages are drawn as the
// application chooses; the page scheme registered. Call before the QApplication exists.
inline void prepareEngine() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen")) {
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
    } else {
        quelvo::pages::PageBrowser::prepareProcess(); // on a display, run as the application runs
    }
    quelvo::pages::PageBrowser::registerSchemes();
}

// Makes `home` an installation folder whose bank `makeBank` writes (it is given the file's path),
// and starts the application on it the way the entry does (with a short splash), returning once
// the main window is shown. Null when no bank was made or it cannot be used.
inline std::unique_ptr<quelvo::Application>
startInstallation(const QTemporaryDir &home, const std::function<bool(const QString &)> &makeBank) {
    QDir(home.path()).mkpath(QStringLiteral("data"));
    const QString bank = home.path() + QStringLiteral("/data/Vx_Data.db3");
    if (!makeBank(bank))
        return nullptr;
    QFile ini(home.path() + QStringLiteral("/Quelvo.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Startup]\nSplashIntervalMs=1\n") < 0)
        return nullptr;
    ini.close();
    quelvo::setAppPathOverride(home.path() + '/');
    std::unique_ptr<quelvo::Application> app = quelvo::Application::start();
    if (!app)
        return nullptr;
    QElapsedTimer t;
    t.start();
    while (!app->mainWindow().isVisible() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return app;
}

using testsupport::find;
using testsupport::openedBy;

// Clicks picture button `name` of `window` through its click signal: the benches' installation
// has no folder pictures for the pressed state, whose absence a mouse press would report.
inline void clickPicture(QWidget *window, const char *name) {
    emit find<quelvo::PictureButton>(window, name)->clicked();
}

// The question page ("wb1") of a practice or exam window.
inline quelvo::pages::PageBrowser *questionPage(const QObject *window) {
    return find<quelvo::pages::PageBrowser>(window, "wb1");
}

// Where the first element `selector` names lies in `page`'s view, scrolled into it: the point a
// user clicks (none when there is no such element).
inline std::optional<QPoint> pagePoint(quelvo::pages::PageBrowser *page, const QString &selector) {
    const QVariantList at =
        page->evaluate(QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return null;"
                                      "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                                      "return [r.left+r.width/2,r.top+r.height/2];})()")
                           .arg(quelvo::pages::PageBrowser::jsString(selector)))
            .toList();
    if (at.size() != 2)
        return std::nullopt;
    return QPoint(qRound(at[0].toDouble() * page->zoom()), qRound(at[1].toDouble() * page->zoom()));
}

// A left click at `at` in `page`'s view, as the mouse gives it (a page acts on a command only
// after the user's input).
inline void clickPage(quelvo::pages::PageBrowser *page, QPoint at) {
    QWidget *target = page->view()->focusProxy();
    if (!target)
        return;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
}

} // namespace bench
