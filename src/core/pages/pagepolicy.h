#pragma once
// What a question page may run and reach, as the Content-Security-Policy the browser layer puts
// on it. Question texts are content: only the page shell's own script runs, allowed by its hash;
// no inline event handler runs (the browser layer carries out the markup's own handler forms
// itself), so a script or handler a question's text brings never runs, nor can it add a policy.
#include <QByteArray>
#include <QString>

namespace quelvo::pages {

// The policy of a page with no script at all (a blank document).
QString blankPagePolicy();

// The policy of the served page `bytes` (UTF-8, as pageBytes makes it): the script element of its
// head (the shell's) may run, allowed by its SHA-256 hash; nothing else runs as script, and the
// page reaches nothing but its pictures.
QString pagePolicy(const QByteArray &bytes);

} // namespace quelvo::pages
