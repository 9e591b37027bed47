#pragma once
// The application as users start it: a temporary installation with a fixture bank, started
// through Application::start (the function the entry calls), dialog answers recorded instead of
// shown. Every window test runs on one of these, so the windows are made in the order users get.
#include "gui/browser/pagebrowser.h"
#include "gui/shell/application.h"
#include "gui/shell/mainwindow.h"
#include "support/guards.h"
#include "support/guihelpers.h"
#include "support/testbank.h"
#include "support/toplevel.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

    quelvo::MainWindow *main() const;
    quelvo::db::DataModule &dm() const;
    qint64 count(const QString &sql) const;
    void exec(const QString &sql) const;
};

// A phrase the search finds question `id` of `page` by: six characters of its text, after its
// number.
inline QString searchPhrase(quelvo::pages::PageBrowser *page, const QString &id) {
    return page->evaluate(QStringLiteral("document.getElementById('problem_%1').textContent").arg(id))
        .toString()
        .section(QStringLiteral("、"), 1)
        .trimmed()
        .left(6);
}

// A fixture whose tests each run on their own start of the application (a copy of the shipped
// bank unless the test starts it otherwise).
class AppTest : public ::testing::Test {
protected:
    std::unique_ptr<AppRun> run;
    quelvo::MainWindow *Frm_Main = nullptr;
    Hooks *hooks = nullptr;

    static RunOptions shippedBank() {
        RunOptions o;
        o.shippedBank = true;
        return o;
    }
    // Starts the application; the main window is shown when it returns (a failed assertion
    // otherwise).
    void startApp(RunOptions options = shippedBank()) {
        run = std::make_unique<AppRun>(std::move(options));
        ASSERT_TRUE(run->main() && run->main()->isVisible());
        Frm_Main = run->main();
        hooks = &run->hooks;
    }
    void TearDown() override { run.reset(); }
    qint64 count(const QString &sql) const { return run->count(sql); }
};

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
