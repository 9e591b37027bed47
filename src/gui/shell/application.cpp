#include "gui/shell/application.h"

#include "gui/exam/examentry.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/windowkit.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash.h"
#include "gui/shell/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

namespace quelvo {

std::unique_ptr<Application> Application::start() {
    std::unique_ptr<Application> app(new Application);
    // Qt's own dialogs and buttons speak the application's language, from the first message on.
    installChineseTranslations();
    // The bank first: nothing is shown, and no timer runs, before it is known to be usable; only a
    // bank update, which takes a moment, puts the splash on screen before it starts.
    Application *self = app.get();
    if (!startDataModule(app->dm_, [self] {
            self->splash_ = std::make_unique<SplashScreen>();
            self->splash_->show();
            QCoreApplication::processEvents(); // drawn before the work begins
        }))
        return nullptr;
    app->exam_ = std::make_unique<ExamEntry>(app->dm_);
    app->main_ = std::make_unique<MainWindow>(app->dm_, app->run_, *app->exam_);
    if (!app->splash_)
        app->splash_ = std::make_unique<SplashScreen>();
    MainWindow *main = app->main_.get();
    QObject::connect(app->splash_.get(), &SplashScreen::finished, main, [main] { main->show(); });
    app->splash_->show();
    // A later start of the application brings this one to the front.
    const QPointer<SplashScreen> splash = app->splash_.get();
    listenForLaterStarts(main, [main, splash] {
        if (splash && splash->isVisible())
            return; // the main window follows in a moment
        if (main->isMinimized() || !main->isVisible())
            main->showNormal();
        main->raise();
        main->activateWindow();
        // A modal window open above it (a note, a notice) is what takes input: it comes first.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    });
    return app;
}

Application::~Application() {
    // Windows made per use (practice, exam, notes …) that are still open go first: their
    // browsers must not outlive the engine, nor their pages the data module.
    closePerUseWindows();
    splash_.reset();
    main_.reset();
    exam_.reset();
    dm_.close();
}

} // namespace quelvo
