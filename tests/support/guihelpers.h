#pragma once
// Helpers of the window tests: synthetic clicks, and dialog answers recorded instead of shown.
#include "ui/publicunit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline void click(QWidget *w, QPoint at = QPoint(-1, -1)) {
    const QPoint c = at == QPoint(-1, -1) ? w->rect().center() : at;
    QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void doubleClick(QWidget *w, QPoint at) {
    click(w, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Dialog answers and system boxes, recorded instead of shown.
struct Hooks {
    QStringList dialogs, systemBoxes;
    int answer = 2;
    // File dialogs: the next answers, in order (an empty answer cancels); each call is recorded.
    QStringList fileAnswers;
    Hooks() {
        quelvo::setDialogHook([this](int kind, const QString &text) {
            dialogs << QStringLiteral("%1:%2").arg(kind).arg(text);
            return kind == 0 ? 1 : answer;
        });
        quelvo::setSystemBoxHook([this](const QString &caption, const QString &text, quelvo::SystemIcon) {
            systemBoxes << caption + "|" + text;
        });
        quelvo::setShellHook([this](const QString &program, const QString &arg) {
            dialogs << "shell:" + program + " " + arg;
        });
        quelvo::setFileDialogHook([this](quelvo::FileDialogKind kind, const QString &caption,
                                         const QString &start, const QString &filter) {
            dialogs << QStringLiteral("file:%1:%2:%3:%4")
                           .arg(kind == quelvo::FileDialogKind::Open ? "open" : "save", caption, start,
                                filter);
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        });
    }
    ~Hooks() {
        quelvo::setDialogHook({});
        quelvo::setSystemBoxHook({});
        quelvo::setShellHook({});
        quelvo::setFileDialogHook({});
    }
};

} // namespace testsupport
