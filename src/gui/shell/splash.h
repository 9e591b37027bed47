#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;

namespace quelvo {

// The splash window that covers start-up: one stretched picture, 523 x 285, centred 60 pixels
// above the screen's centre. Its timer runs from the moment it is shown; when it fires (or the
// splash is closed before), the splash hides and hands over (`finished`) to the main window.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();
    QLabel *picture;
    QTimer timer;

signals:
    void finished();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void build();
    void timeUp();
};

} // namespace quelvo
