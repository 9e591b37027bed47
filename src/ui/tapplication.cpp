/*
 * Sets the application's name and the default locale at construction. It also wraps every event
 * dispatch in notify, so an exception thrown by any handler becomes an error box and that event
 * counts as not handled.
 */
#include "ui/tapplication.h"

#include "ui/publicunit.h"

#include <QLocale>

namespace quelvo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quelvo"));
    // The application speaks Chinese whatever the system's locale (calendars, dates).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowGeneralError(e);
    } catch (...) {
        ShowGeneralError(std::runtime_error("Unknown error"));
    }
    return false;
}

} // namespace quelvo
