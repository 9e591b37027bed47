/*
 * Sets up the application object so that any exception escaping an event handler goes to the
 * general error display instead of ending the program, and makes Chinese the default locale for
 * the whole run.
 */
#include "gui/kit/guardedapplication.h"

#include "gui/kit/dialogs.h"

#include <QLocale>

namespace quelvo {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quelvo"));
    // The application speaks Chinese whatever the system's locale (calendars, dates).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
    // An exception thrown while an event is delivered ends only that delivery. Exceptions not
    // derived from std::exception are shown as "Unknown error".
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showGeneralError(e);
    } catch (...) {
        showGeneralError(std::runtime_error("Unknown error"));
    }
    // Reached only after a caught error: the event counts as not handled, and the loop goes on
    // with the next event.
    return false;
}

} // namespace quelvo
