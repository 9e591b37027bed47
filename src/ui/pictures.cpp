/*
 * Loads pictures from the embedded resources or from files under the installation folder. It also
 * provides a scaled label that turns left-button mouse events into button-like signals.
 */
#include "ui/pictures.h"

#include "base/apppath.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace quelvo {

QPixmap embeddedPicture(const QString &name) {
    return QPixmap(QStringLiteral(":/embedded/") + name);
}

bool loadPictureFile(const QString &relativePath, QPixmap &out) {
    const QString path = resolvePath(relativePath);
    // A missing path or a folder returns false before any load is tried.
    if (!QFileInfo(path).isFile())
        return false;
    QPixmap p;
    if (!p.load(path))
        return false;
    // out is assigned only after a successful load, so on failure the caller's previous pixmap
    // stays as it was.
    out = p;
    return true;
}

TPictureButton::TPictureButton(const QString &objectName, QWidget *parent) : QLabel(parent) {
    setObjectName(objectName);
    setScaledContents(true);
    setMouseTracking(true);
}

void TPictureButton::setPicture(const QPixmap &p) {
    setPixmap(p);
}

void TPictureButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    down_ = true;
    // With pressOffset_ set, the picture moves one pixel down and right while held and moves back
    // on release, which gives a pressed look.
    if (pressOffset_)
        move(pos() + QPoint(1, 1));
    emit pressed();
}

void TPictureButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !down_)
        return;
    down_ = false;
    if (pressOffset_)
        move(pos() - QPoint(1, 1));
    // clicked fires only when the release lands inside the button. A press dragged off and
    // released outside gives no click.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void TPictureButton::mouseMoveEvent(QMouseEvent *e) {
    emit mouseMoved();
    QLabel::mouseMoveEvent(e);
}

void TPictureButton::enterEvent(QEnterEvent *) {
    emit entered();
}
void TPictureButton::leaveEvent(QEvent *) {
    emit left();
}

} // namespace quelvo
