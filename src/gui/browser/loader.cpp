#include "gui/browser/loader.h"

#include "core/base/apppath.h"
#include "core/pages/pagecommand.h"
#include "core/pages/pageshell.h"
#include "gui/browser/pagebrowser.h"

namespace quelvo::pages {

namespace {
// The page goes to the browser in one piece and replaces whatever it holds or is loading. This
// engine needs no blank document first: the served page starts a fresh document of its own, so
// the load costs one navigation, and no event loop runs inside the call.
void load(PageBrowser *browser, const QString &body, Shell shell, const CommandTargets &targets) {
    if (!browser)
        return;
    browser->loadBytes(pageBytes(shell, AppPath(), body), targets);
}
} // namespace

void loadQuestionPage(PageBrowser *browser, const QString &body, const CommandTargets &targets) {
    load(browser, body, Shell::Standard, targets);
}
void loadAnswerPage(PageBrowser *browser, const QString &body, const CommandTargets &targets) {
    load(browser, body, Shell::Answer, targets);
}

} // namespace quelvo::pages
