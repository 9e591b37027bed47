#pragma once
#include <QString>

namespace quelvo::pages {

class TWebBrowser;

// Wrap `body` in the page shell and load it into `browser`: navigate to a blank page, wait
// (processing events) until it is there, then hand over the whole page in one piece. A load
// that starts while another is waiting runs first; the waiting one then replaces its page.
void WBLoadHTML(TWebBrowser *browser, const QString &body);
// The same with the answer shell, whose scripts also record the user's answer in the page.
void WBLoadHTML_Answer(TWebBrowser *browser, const QString &body);

} // namespace quelvo::pages
