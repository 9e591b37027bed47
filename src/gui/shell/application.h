#pragma once
// The owner of a run: it opens the data module first, then makes the long-lived windows, each
// given what it needs (the data module, the run's values, the windows it leads to), and shows
// the splash, which hands over to the main window. Its members go in the reverse order: the
// windows made per use first, then the main window, the exam entry, and the data module last.
#include "core/base/runvalues.h"
#include "core/database/datamodule.h"

#include <memory>

namespace quelvo {

class ExamEntry;
class MainWindow;
class SplashScreen;

class Application {
public:
    // The start of a run, for the entry and for the tests alike. Opens the installation's bank;
    // when it cannot be used, shows its one message and returns null (the run then ends with
    // a non-zero status). Otherwise makes the windows and shows the splash; its timer shows the
    // main window, and the run goes on until the user leaves it (the application's quit).
    static std::unique_ptr<Application> start();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    db::DataModule &dataModule() { return dm_; }
    RunValues &runValues() { return run_; }
    SplashScreen &splash() const { return *splash_; }
    MainWindow &mainWindow() const { return *main_; }
    ExamEntry &exam() const { return *exam_; }

private:
    Application() = default;

    db::DataModule dm_;
    RunValues run_;
    std::unique_ptr<ExamEntry> exam_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<SplashScreen> splash_;
};

} // namespace quelvo
