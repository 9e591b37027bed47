#include "pages/loader.h"

#include "base/apppath.h"
#include "pages/browser.h"
#include "pages/pagecommand.h"
#include "pages/pageshell.h"

namespace quelvo::pages {

namespace {
// The page goes to the browser in one piece and replaces whatever it holds or is loading. This
// engine needs no blank document first: the served page starts a fresh document of its own, so
// the load costs one navigation, and no event loop runs inside the call.
void load(TWebBrowser *browser, const QString &body, Shell shell, const CommandTargets &targets) {
    if (!browser)
        return;
    browser->LoadFromBytes(pageBytes(shell, AppPath(), body), targets);
}
} // namespace

void WBLoadHTML(TWebBrowser *browser, const QString &body, const CommandTargets &targets) {
    load(browser, body, Shell::Standard, targets);
}
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body, const CommandTargets &targets) {
    load(browser, body, Shell::Answer, targets);
}

} // namespace quelvo::pages
