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
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 523, 285);
    Image1->setScaledContents(true);
    FormCreate();
    Timer1.setSingleShot(false);
    Timer1.setTimerType(Qt::PreciseTimer); // never sooner than the interval
    Timer1.setInterval(Settings::splashIntervalMs());
    connect(&Timer1, &QTimer::timeout, this, &SplashScreen::Timer1Timer);
}

void SplashScreen::FormCreate() {
    QPixmap p;
    if (loadPictureFile(QStringLiteral("Images\\Splash.jpg"), p)) {
        Image1->setPixmap(p);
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
        Timer1.start();
}

void SplashScreen::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    // Closed or hidden before its time: it hands over at once, so the run never goes on without
    // a window.
    if (Timer1.isActive()) {
        Timer1.stop();
        emit finished();
    }
}

void SplashScreen::Timer1Timer() {
    Timer1.stop();
    hide();
    emit finished();
}

} // namespace quelvo
