// Vx_Pc: the entry of the application.
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/guardedapplication.h"
#include "gui/shell/application.h"

#include <QCoreApplication>

using namespace quelvo;

int main(int argc, char **argv) {
    // The name the user's folders are made of, before the lock looks for the bank in use.
    QCoreApplication::setApplicationName(QStringLiteral("Quelvo"));
    // A second start shows the running instance and ends: nothing else shown, nothing logged.
    if (!isOnlyInstance()) {
        QCoreApplication ask(argc, argv);
        showRunningInstance();
        return 0;
    }
    pages::PageBrowser::prepareProcess();
    pages::PageBrowser::registerSchemes();
    GuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const std::unique_ptr<Application> run = Application::start();
    if (!run)
        return 1; // a bank that cannot be used: its one message has been shown
    return app.exec();
}
