#include "gui/shell/splash.h"

#include "core/base/processlog.h"
#include "core/base/settings.h"
#include "gui/kit/pictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

namespace quelvo {

SplashScreen::SplashScreen() {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Quelvo"));
    setFixedSize(523, 285);
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 523, 285);
    picture->setScaledContents(true);
    build();
    timer.setSingleShot(false);
    timer.setTimerType(Qt::PreciseTimer); // never sooner than the interval
    timer.setInterval(Settings::splashIntervalMs());
    connect(&timer, &QTimer::timeout, this, &SplashScreen::timeUp);
}

void SplashScreen::build() {
    QPixmap p;
    if (loadPictureFile(QStringLiteral("Images\\Splash.jpg"), p)) {
        picture->setPixmap(p);
        return;
    }
    try {
        ProcessLog(QStringLiteral("Load Image\\Splash.png failed!"));
    } catch (const std::exception &) {
        // Without a log folder the failure is recorded nowhere; start-up goes on.
    }
}

void SplashScreen::showEvent(QShowEvent *e) {
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2 - 60);
    }
    QWidget::showEvent(e);
    if (!e->spontaneous())
        timer.start();
}

void SplashScreen::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    // Closed or hidden before its time: it hands over at once, so the run never goes on without
    // a window.
    if (timer.isActive()) {
        timer.stop();
        emit finished();
    }
}

void SplashScreen::timeUp() {
    timer.stop();
    hide();
    emit finished();
}

} // namespace quelvo
