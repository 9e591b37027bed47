/*
 * Sets the application's name and routes every event through notify. An exception that escapes a
 * handler there is shown as an error box instead of ending the run.
 */
#include "shell/tapplication.h"

#include "shell/publicunit.h"

namespace quelvo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quelvo"));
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
