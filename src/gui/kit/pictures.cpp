/*
 * Loads pictures, choosing a double-density "@2x" file on dense screens, from the embedded
 * resources or from the installation folder. It also provides PictureButton, a label that turns
 * left-button presses and releases into press and click signals.
 */
#include "gui/kit/pictures.h"

#include "core/base/apppath.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>

namespace quelvo {

QPixmap pictureFor(const QString &path, qreal ratio) {
    if (ratio > 1.0) {
        const int dot = int(path.lastIndexOf(QLatin1Char('.')));
        const QString dense =
            dot < 0 ? path + QStringLiteral("@2x") : path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
        QPixmap p;
        if (QFileInfo(dense).isFile() && p.load(dense)) {
            // A ratio of 2 makes the picture draw at half its pixel size, so layout sizes stay the
            // same as for the plain file.
            p.setDevicePixelRatio(2.0);
            return p;
        }
    }
    QPixmap p;
    p.load(path);
    return p;
}

namespace {
qreal screenRatio() {
    // Without an application object, plain pictures are always used.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}
} // namespace

QPixmap embeddedPicture(const QString &name) {
    return pictureFor(QStringLiteral(":/embedded/") + name, screenRatio());
}

// `out` is left untouched when the file is missing or cannot be read, so the caller's earlier
// picture stays.
bool loadPictureFile(const QString &relativePath, QPixmap &out) {
    const QString path = resolvePath(relativePath);
    if (!QFileInfo(path).isFile())
        return false;
    QPixmap p = pictureFor(path, screenRatio());
    if (p.isNull())
        return false;
    out = p;
    return true;
}

PictureButton::PictureButton(const QString &objectName, QWidget *parent) : QLabel(parent) {
    setObjectName(objectName);
    setScaledContents(true);
    setMouseTracking(true);
}

void PictureButton::setPicture(const QPixmap &p) {
    setPixmap(p);
}

void PictureButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    // down_ makes sure a release is counted only after a press on this button.
    down_ = true;
    if (pressOffset_)
        move(pos() + QPoint(1, 1));
    emit pressed();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !down_)
        return;
    down_ = false;
    if (pressOffset_)
        move(pos() - QPoint(1, 1));
    // A click needs the release to fall inside the button; dragging off it and releasing gives no
    // click.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent *e) {
    emit mouseMoved();
    QLabel::mouseMoveEvent(e);
}

void PictureButton::enterEvent(QEnterEvent *) {
    emit entered();
}
void PictureButton::leaveEvent(QEvent *) {
    emit left();
}

} // namespace quelvo
