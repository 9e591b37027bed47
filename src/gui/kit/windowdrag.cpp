/*
 * Drags a frameless window by its handle widgets. A left press on a handle records that handle and
 * the pointer's offset from the window's frame corner. Each move from the same handle places the
 * corner at the pointer minus that offset, and a release ends the drag.
 */
#include "gui/kit/windowdrag.h"

#include <QMouseEvent>

namespace quelvo {

WindowDrag::WindowDrag(QWidget *window, std::initializer_list<QWidget *> handles)
    : QObject(window), window_(window) {
    for (QWidget *h : handles)
        h->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove &&
        e->type() != QEvent::MouseButtonRelease)
        return false;
    auto *m = static_cast<QMouseEvent *>(e);
    // A press while the window is maximised is not consumed and starts no drag.
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && !window_->isMaximized()) {
        source_ = o;
        // Example: a pointer at (500, 300) with the corner at (400, 250) gives offset (100, 50),
        // so a move to (600, 320) puts the corner at (500, 270).
        offset_ = m->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }
    if (e->type() == QEvent::MouseMove && source_ == o) {
        window_->move(m->globalPosition().toPoint() - offset_);
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && source_ == o) {
        source_ = nullptr;
        return true;
    }
    return false;
}

} // namespace quelvo
