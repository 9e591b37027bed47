/*
 * Helpers shared by the borderless windows: building close images and action buttons with their
 * hover pictures and styles, loading pictures from the installation folder, centring, filling a
 * window on its first showing, toggling maximise, and closing or minimising the top-level windows
 * in bulk. The only state kept is the set of missing picture files already reported.
 */
#include "gui/kit/windowkit.h"

#include "core/base/apppath.h"
#include "core/base/processlog.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <algorithm>

namespace quelvo {

PictureButton *closeImage(QWidget *band, const QString &name) {
    auto *b = new PictureButton(name, band);
    b->resize(30, 26);
    wireCloseImage(b);
    return b;
}

void wireCloseImage(PictureButton *b) {
    b->setPicture(embeddedPicture(QStringLiteral("imgClose_1.png")));
    b->setCursor(Qt::PointingHandCursor);
    // Each connection uses the button as its context, so it ends with the button; entered and left
    // switch between the two embedded pictures.
    QObject::connect(b, &PictureButton::entered, b,
                     [b] { b->setPicture(embeddedPicture(QStringLiteral("imgClose_2.jpg"))); });
    QObject::connect(b, &PictureButton::left, b,
                     [b] { b->setPicture(embeddedPicture(QStringLiteral("imgClose_1.png"))); });
}

void folderPicture(PictureButton *button, const QString &fileName) {
    QPixmap p;
    if (loadPictureFile(QStringLiteral("/images/") + fileName, p)) {
        button->setPicture(p);
        return;
    }
    // A missing picture is reported once per file and run; afterwards it is only logged, so a
    // button under the pointer cannot raise the same error at every enter and leave.
    static QSet<QString> reported;
    const QString path = resolvePath(QStringLiteral("images/") + fileName);
    const QString text = QStringLiteral("无法打开图片文件“%1”").arg(path);
    // Paths are compared in lower case, so paths that differ only in letter case count as one
    // file.
    if (reported.contains(path.toLower())) {
        try {
            ProcessLog(text);
        } catch (...) {
            // Without a log folder there is nowhere else to record it.
        }
        return;
    }
    reported.insert(path.toLower());
    throw std::runtime_error(text.toStdString());
}

QPushButton *actionButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    styleActionButton(b);
    return b;
}

void styleActionButton(QPushButton *b) {
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:#1e88e5; color:white; border:none; border-radius:3px;"
                       " font-size:15px;} QPushButton:hover{background:#1565c0;}"
                       " QPushButton:disabled{background:#90a4ae;}"));
}

void centreOnScreen(QWidget *window) {
    // A window without a screen stays where it is.
    if (const QScreen *s = window->screen()) {
        const QRect g = s->availableGeometry();
        // Example: a 1920 x 1040 area at (0, 0) and an 800 x 600 window give (560, 220).
        window->move(g.left() + (g.width() - window->width()) / 2,
                     g.top() + (g.height() - window->height()) / 2);
    }
}

void fillOnFirstShow(QWidget *window, bool &shown, const std::function<void()> &fill) {
    if (shown)
        return;
    // The flag is set before anything else, so any later showEvent, including one raised while
    // `fill` runs, returns at once.
    shown = true;
    centreOnScreen(window);
    // The QPointer becomes null if the window is deleted before the queued call runs; `fill` is
    // then skipped.
    QPointer<QWidget> alive(window);
    QMetaObject::invokeMethod(
        window,
        [alive, fill] {
            if (alive)
                runGuarded(fill);
        },
        Qt::QueuedConnection);
}

void toggleMaximised(QWidget *window, PictureButton *imgMax) {
    // Minimised and full-screen windows count as not normal, so the button restores them rather
    // than maximising them.
    const bool normal = !window->isMaximized() && !window->isMinimized() && !window->isFullScreen();
    if (normal)
        window->showMaximized();
    else
        window->showNormal();
    folderPicture(imgMax, normal ? QStringLiteral("max2.png") : QStringLiteral("max1.png"));
}

void closePerUseWindows() {
    // A window freed here may take others with it (a note window over its practice window).
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_DeleteOnClose))
            windows << w;
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

void minimiseAll() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            w->showMinimized();
}

} // namespace quelvo
