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
void load(TWebBrowser *browser, const QString &body, Shell shell) {
    if (!browser)
        return;
    browser->LoadFromBytes(pageBytes(shell, AppPath(), body), CommandTargets::of(body));
}
} // namespace

void WBLoadHTML(TWebBrowser *browser, const QString &body) {
    load(browser, body, Shell::Standard);
}
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body) {
    load(browser, body, Shell::Answer);
}

} // namespace quelvo::pages
