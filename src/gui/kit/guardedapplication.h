#pragma once
#include <QApplication>

namespace quelvo {

// The application object: an error that an event handler does not catch ends that handler and
// reaches the general error display; the application then goes on with the next event.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace quelvo
