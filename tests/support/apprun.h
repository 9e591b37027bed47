#pragma once
// The application as users start it: a temporary installation with a fixture bank, started
// through Application::start (the function the entry calls), dialog answers recorded instead of
// shown. Every window test runs on one of these, so the windows are made in the order users get.
#include "shell/application.h"
#include "support/guards.h"
#include "support/guihelpers.h"
#include "support/testbank.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

namespace quelvo {
class TFrm_Main;
}

namespace testsupport {

struct RunOptions {
    // The bank: the shipped sample bank (a copy), or a bank built from `source`.
    bool shippedBank = false;
    QString source = tinySource();
    // Runs before the start, on the installation (a broken bank, a settings file …).
    std::function<void(const Install &)> prepare;
    // The splash's interval (the settings file's Startup/SplashIntervalMs).
    int splashMs = 1;
    // Waits until the splash has handed over to the main window.
    bool waitForMain = true;
};

class AppRun {
public:
    explicit AppRun(RunOptions options = {});
    ~AppRun();
    AppRun(const AppRun &) = delete;
    AppRun &operator=(const AppRun &) = delete;

    Install install;
    AppPathGuard path{install.root()};
    Hooks hooks;
    std::unique_ptr<quelvo::Application> app; // null when the start refused the bank

    quelvo::TFrm_Main *main() const;
    quelvo::db::TDm_Sqlite &dm() const;
    qint64 count(const QString &sql) const;
    void exec(const QString &sql) const;
};

// The top-level window of type T that `action` opened, or null.
template <class T> T *openedBy(const std::function<void()> &action) {
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        before.insert(w);
    action();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            if (T *t = qobject_cast<T *>(w))
                return t;
    return nullptr;
}

// The visible top-level window of type T, if any.
template <class T> T *shownWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (T *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Runs `open`, which shows a window of type W modally, and `inside` on that window once it is
// shown (and `ready`, when given) from within its modal loop. True when `inside` ran and the
// window was closed again.
template <class W>
bool whileShown(const std::function<void()> &open, const std::function<void(W *)> &inside,
                const std::function<bool(W *)> &ready = {}, int ms = 30000) {
    QPointer<W> window;
    bool done = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            return;
        if (!window)
            window = shownWindow<W>();
        if (!window || !window->isVisible() || (ready && !ready(window)))
            return;
        done = true;
        inside(window);
    });
    poll.start();
    open();
    return waitFor([&] { return done && (window.isNull() || !window->isVisible()); }, ms);
}

} // namespace testsupport
