#pragma once
// Finding the application's top-level windows from outside, as a user sees them: the window an
// action opened, and the window of a kind that is on screen. Used by the tests and the benches.
#include <QApplication>
#include <QSet>
#include <QWidget>
#include <functional>

namespace testsupport {

// The top-level window of type T that `action` opened, or null.
template <class T> T *openedBy(const std::function<void()> &action) {
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        before.insert(w);
    action();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            if (T *t = qobject_cast<T *>(w))
                return t;
    return nullptr;
}

// The widget of type T named `name` in `window` (null when there is none): how tests reach a
// window's controls, by the object names the windows give them.
template <class T> T *find(const QObject *window, const QString &name) {
    return window ? window->findChild<T *>(name) : nullptr;
}

// The visible top-level window of type T, if any.
template <class T> T *shownWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (T *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

} // namespace testsupport
