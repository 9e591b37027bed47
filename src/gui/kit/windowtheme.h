#pragma once
// The reading theme of a whole window, not only of its pages: the colours its chrome (title bar,
// answer card, status bar) takes under each page theme, and the one switch that changes both.
#include "core/base/preferences.h"

#include <QColor>
#include <QObject>

namespace quelvo {

struct WindowColours {
    QColor titleTint;  // the title bar's fill; invalid: the bar's own picture
    QColor card;       // the answer card's area
    QColor cardBorder; // its left border
    QColor bar;        // the status bar
    QColor barBorder;  // its top border
    QColor text;       // legends and status texts
    QColor done, open; // the card's counters of answered and open questions
};
WindowColours windowColours(prefs::PageTheme theme);

// Tells every window that the theme changed.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ThemeNotifier &instance();
signals:
    void changed(prefs::PageTheme theme);
};

// Sets the theme of every question page and every window that follows it, now and later.
void setReadingTheme(prefs::PageTheme theme);

} // namespace quelvo
