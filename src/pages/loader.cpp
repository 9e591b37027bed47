#include "pages/loader.h"

#include "base/apppath.h"
#include "pages/browser.h"
#include "pages/pageshell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace quelvo::pages {

namespace {
void load(TWebBrowser *browser, const QString &body, Shell shell) {
    if (!browser)
        return;
    QPointer<TWebBrowser> guard(browser);
    browser->Navigate(QStringLiteral("about:blank"));
    QElapsedTimer waited;
    waited.start();
    while (guard && guard->ReadyState() < 3) {
        // The engine now and then never reports a blank page that replaces a blank page. A
        // browser that already holds a document does not need the blank step: after a while the
        // page is loaded over whatever is pending (the pending load no longer counts).
        if (waited.elapsed() > 2000 && guard->HasDocument())
            break;
        // Sleep until something happens (the load ends, the browser goes, or 50 ms pass).
        QEventLoop wait;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(guard.data(), &TWebBrowser::DocumentComplete, &wait, &QEventLoop::quit);
        QObject::connect(guard.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
        // Posted events are delivered on every tick as well: this wait may run inside the
        // delivery of posted events, where the engine's queued work would not wake it.
        QObject::connect(&tick, &QTimer::timeout, [] { QCoreApplication::sendPostedEvents(); });
        tick.start(50);
        wait.exec();
    }
    if (!guard || !guard->HasDocument())
        return;
    guard->LoadFromBytes(pageBytes(pageText(shell, AppPath(), body)));
}
} // namespace

void WBLoadHTML(TWebBrowser *browser, const QString &body) {
    load(browser, body, Shell::Standard);
}
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body) {
    load(browser, body, Shell::Answer);
}

} // namespace quelvo::pages
