/*
 * Builds the title bar of the framed windows: a stretched background, a title and three picture
 * buttons whose hover pictures follow the chosen Hover mode. Clicks are passed on as the bar's own
 * signals. layoutTo must be called with the window's width to place the parts, and setTint swaps
 * the background between a flat colour and the picture.
 */
#include "gui/kit/titlebar.h"

#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QEnterEvent>

namespace quelvo {

TitleBar::TitleBar(QWidget *window, Hover hover, const QString &titleName, int titleLeft)
    : QWidget(window), titleLeft_(titleLeft) {
    setObjectName(QStringLiteral("rzpnlTop"));
    background_ = new QLabel(this);
    background_->setObjectName(QStringLiteral("rzpnlTopBg"));
    background_->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    background_->setScaledContents(true);
    // The background and the title let mouse events through to the bar.
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title = new QLabel(this);
    title->setObjectName(titleName);
    title->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto image = [&](const char *name) {
        auto *b = new PictureButton(QLatin1String(name), this);
        b->resize(30, 26);
        b->setPicture(embeddedPicture(QLatin1String(name) + QStringLiteral("_1.png")));
        b->setCursor(Qt::PointingHandCursor);
        // The state pictures are named after the control: "imgMin" uses "imgMin_1.png",
        // "imgMin_2.jpg" and "imgMin_3.jpg".
        const QString n = b->objectName();
        // Maximise keeps the picture of its state unless the folder's states are used.
        const bool lights = n != QStringLiteral("imgMax");
        if (hover == Hover::FolderStates) {
            // Wrapped in guarded, so a failing folder picture reaches the general error display
            // and does not leave the slot.
            connect(b, &PictureButton::entered, b, guarded([b, n] { folderPicture(b, n + "_2.jpg"); }));
            connect(b, &PictureButton::left, b, guarded([b, n] { folderPicture(b, n + "_1.png"); }));
            connect(b, &PictureButton::pressed, b, guarded([b, n] { folderPicture(b, n + "_3.jpg"); }));
        } else if (lights) {
            // The press picture stays until the pointer leaves; a release does not restore any
            // picture.
            connect(b, &PictureButton::entered, b, [b, n] { b->setPicture(embeddedPicture(n + "_2.jpg")); });
            connect(b, &PictureButton::left, b, [b, n] { b->setPicture(embeddedPicture(n + "_1.png")); });
            connect(b, &PictureButton::pressed, b, [b, n] { b->setPicture(embeddedPicture(n + "_3.jpg")); });
        }
        return b;
    };
    imgMin = image("imgMin");
    imgMax = image("imgMax");
    imgClose = image("imgClose");
    connect(imgMin, &PictureButton::clicked, this, &TitleBar::minimiseClicked);
    connect(imgMax, &PictureButton::clicked, this, &TitleBar::maximiseClicked);
    connect(imgClose, &PictureButton::clicked, this, &TitleBar::closeClicked);
}

void TitleBar::layoutTo(int width) {
    setGeometry(0, 0, width, 34);
    background_->setGeometry(0, 0, width, 34);
    // The title ends 128 pixels before the right edge, leaving room for the three buttons.
    title->setGeometry(titleLeft_, 0, width - titleLeft_ - 128, 34);
    imgClose->move(width - 34, 4);
    imgMax->move(width - 66, 4);
    // The buttons sit 32 pixels apart from the right edge. For width 800: close at 766, maximise
    // at 734, minimise at 702, all 4 pixels down.
    imgMin->move(width - 98, 4);
}

void TitleBar::setTint(const QColor &tint) {
    if (!tint.isValid()) {
        background_->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
        return;
    }
    QPixmap fill(8, 8);
    // A small flat pixmap is enough, because the background label stretches it to the full bar.
    fill.fill(tint);
    background_->setPixmap(fill);
}

} // namespace quelvo
