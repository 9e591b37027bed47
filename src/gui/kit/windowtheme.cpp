/*
 * Maps each page theme to a window's chrome colours and broadcasts theme switches. setReadingTheme
 * hands the theme to the page browsers first, then emits the notifier's signal. The signal carries
 * the value prefs::pageTheme() reads after that change, not the argument.
 */
#include "gui/kit/windowtheme.h"

#include "gui/browser/pagebrowser.h"

namespace quelvo {

WindowColours windowColours(prefs::PageTheme theme) {
    switch (theme) {
    case prefs::PageTheme::EyeCare:
        return {QColor("#8d7b4f"), QColor("#efe3c3"), QColor("#cbbd95"), QColor("#f3ead3"),
                QColor("#cbbd95"), QColor("#3e3a30"), QColor("#2e7d32"), QColor("#c62828")};
    case prefs::PageTheme::Night:
        return {QColor("#16181b"), QColor("#25282d"), QColor("#3d434d"), QColor("#1d1f23"),
                QColor("#3d434d"), QColor("#d5d7db"), QColor("#81c784"), QColor("#ef9a9a")};
    case prefs::PageTheme::Standard:
        break;
    }
    // Standard ends up here, as does any value that no case names.
    return {QColor(),          QColor("#e3eef8"), QColor("#b7cde3"), QColor("#e8f1fa"),
            QColor("#b7cde3"), QColor("#37474f"), QColor("#2e7d32"), QColor("#c62828")};
}

ThemeNotifier &ThemeNotifier::instance() {
    // Allocated once and never freed, so it outlives every window that may still connect to it or
    // emit through it at exit.
    static ThemeNotifier *n = new ThemeNotifier;
    return *n;
}

void setReadingTheme(prefs::PageTheme theme) {
    pages::PageBrowser::setPageTheme(theme);
    emit ThemeNotifier::instance().changed(prefs::pageTheme());
}

} // namespace quelvo
