#include "pages/loader.h"

#include "pages/browser.h"
#include "pages/pageshell.h"
#include "shell/apppath.h"

#include <QCoreApplication>
#include <QPointer>

namespace quelvo::pages {

namespace {
void load(TWebBrowser *browser, const QString &body, Shell shell) {
    if (!browser)
        return;
    const QString head = header(shell, AppPath());
    QPointer<TWebBrowser> guard(browser);
    browser->Navigate(QStringLiteral("about:blank"));
    while (guard && guard->ReadyState() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!guard || !guard->HasDocument())
        return;
    guard->LoadFromBytes(pageBytes(head + wrapBody(body)));
}
} // namespace

void WBLoadHTML(TWebBrowser *browser, const QString &body) { load(browser, body, Shell::Standard); }
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body) { load(browser, body, Shell::Answer); }

} // namespace quelvo::pages
