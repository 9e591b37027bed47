#pragma once
// Start-up of the bench programs that run the browser engine: offscreen unless a display is
// asked for, no GPU, quiet, and the page scheme registered. Call before the QApplication exists.
#include "pages/browser.h"

#include <QtGlobal>

namespace bench {

inline void prepareEngine() {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quelvo::pages::TWebBrowser::registerSchemes();
}

} // namespace bench
