#pragma once
// What a question page may run and reach, as the Content-Security-Policy the browser layer puts
// on it. Question texts are content: only the page shell's own script and the application's own
// event handlers run, each allowed by its hash, so a script or handler a question's text brings
// (a `<script>` element, an `onerror` attribute, a policy element added by script) never runs.
#include <QByteArray>
#include <QString>

namespace quelvo::pages {

// The policy of a page with no script at all (a blank document).
QString blankPagePolicy();

// The policy of the served page `bytes` (UTF-8, as pageBytes makes it): the script element of its
// head (the shell's) and every event-handler attribute whose value is one of the application's
// own handler forms (showing an answer, grading an option, the command buttons, the body's
// selection guards) are allowed by their SHA-256 hashes; nothing else runs. A handler of those
// forms inside a question's text runs only what the application's own would.
QString pagePolicy(const QByteArray &bytes);

// Whether `value` is one of the application's handler forms (for tests and the scan above).
bool isApplicationHandler(QStringView value);

} // namespace quelvo::pages
