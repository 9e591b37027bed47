#pragma once
#include "pages/pagecommand.h"

#include <QString>

namespace quelvo::pages {

class TWebBrowser;

// Wrap `body` in the page shell and load it into `browser` in one piece. The call returns at
// once; the browser reports DocumentComplete when the page is there. A later load replaces an
// earlier one that has not finished. The page's commands are those of `targets`, the elements
// its builder placed (none by default).
void WBLoadHTML(TWebBrowser *browser, const QString &body, const CommandTargets &targets = {});
// The same with the answer shell, whose scripts also record the user's answer in the page.
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body, const CommandTargets &targets = {});

} // namespace quelvo::pages
