#pragma once
#include "core/pages/pagecommand.h"

#include <QString>

namespace quelvo::pages {

class PageBrowser;

// Wrap `body` in the page shell and load it into `browser` in one piece. The call returns at
// once; the browser reports DocumentComplete when the page is there. A later load replaces an
// earlier one that has not finished. The page's commands are those of `targets`, the elements
// its builder placed (none by default).
void loadQuestionPage(PageBrowser *browser, const QString &body, const CommandTargets &targets = {});
// The same with the answer shell, whose scripts also record the user's answer in the page.
void loadAnswerPage(PageBrowser *browser, const QString &body, const CommandTargets &targets = {});

} // namespace quelvo::pages
