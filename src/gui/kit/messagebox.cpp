/*
 * Builds the application's skinned message window from stacked picture labels, a caption, an icon,
 * picture buttons and a thin border frame. The constructor creates every part once, and each
 * showEvent lays them out for the kind set by setTag. Each show also shrinks the text to fit,
 * centres the box and starts a fade-in. Every way of closing goes through done, which fades the
 * box out before QDialog::done, and closing_ stops a second close during the fade. Dragging on the
 * title strip moves the borderless window, through the event filter installed on rbg1.
 */
#include "gui/kit/messagebox.h"

#include "gui/kit/pictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace quelvo {

namespace {
// Shared by every box; at zero or below, boxes appear and close at once with no fade.
int gFadeMs = 300;

// A thin frame over everything, so the borderless box stands out from a white window behind it.
class Frame : public QWidget {
public:
    explicit Frame(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Sized once, from the parent's rect when the frame is made; the box has a fixed size, so
        // that rect stays correct.
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QColor(0x0d, 0x47, 0xa1));
        // The rect is shrunk by one pixel so that the right and bottom edges of the line fall
        // inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
} // namespace

void MessageBox::setFadeMs(int ms) {
    gFadeMs = ms;
}

MessageBox::MessageBox(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMessageBox"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing deletes the box, so a caller must not touch it after exec returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(477, 292);
    setWindowTitle(QStringLiteral("Quelvo"));

    auto picture = [this](const char *name, QRect r, const char *file) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        l->setScaledContents(true);
        l->setPixmap(embeddedPicture(QLatin1String(file)));
        return l;
    };
    rbg2 = picture("rbg2", QRect(0, 33, 477, 161), "MsgBody.png");
    rbg3 = picture("rbg3", QRect(0, 194, 477, 98), "MsgBottom.png");
    // Made last of the three strips so that it lies above the others and receives the mouse
    // presses used for dragging.
    rbg1 = picture("rbg1", QRect(0, 0, 477, 33), "MsgTitle.png");
    rbg1->installEventFilter(this);

    imgCapLogo = new PictureButton(QStringLiteral("imgCapLogo"), this);
    imgCapLogo->setGeometry(0, 0, 33, 33);
    // The logo and the caption let mouse events through to rbg1 below them, so a drag can start
    // anywhere on the title strip.
    imgCapLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(38, 0, 380, 33);
    lblCaption->setStyleSheet(QStringLiteral("color:white; font-weight:bold; font-size:19px;"));
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);

    imgWorkCap = new PictureButton(QStringLiteral("imgWorkCap"), this);
    imgWorkCap->setGeometry(20, 80, 64, 64);
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setGeometry(92, 33, 375, 204); // below the title strip; the buttons lie above it
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblText->setStyleSheet(QStringLiteral("color:black; font-size:19px;"));
    lblText->setTextFormat(Qt::PlainText);

    auto button = [this](const char *name, const char *file) {
        auto *b = new PictureButton(QLatin1String(name), this);
        b->resize(120, 35);
        b->setPicture(embeddedPicture(QLatin1String(file)));
        b->setCursor(Qt::PointingHandCursor);
        b->setPressOffset(true);
        return b;
    };
    imgYes = button("imgYes", "MsgYes.png");
    imgNo = button("imgNo", "MsgNo.png");
    imgCancel = button("imgCancel", "MsgCancel.png");
    imgClose = button("imgClose", "MsgClose.png");
    // The close image sits at the top right: 477 − 27 − 4 = 446, inside the 33-pixel title strip.
    imgClose->setGeometry(477 - 27 - 4, 5, 27, 22);

    // The yes button returns YesReturn, which firstShown sets per kind: 1 for the confirmation
    // kinds, 6 for the yes/no kinds.
    connect(imgYes, &PictureButton::clicked, this, [this] { done(YesReturn); });
    connect(imgNo, &PictureButton::clicked, this, [this] { done(7); });
    connect(imgCancel, &PictureButton::clicked, this, [this] { done(2); });
    connect(imgClose, &PictureButton::clicked, this, [this] { done(2); });
}

void MessageBox::firstShown() {
    // Messages separate their lines with a carriage return, which a label would show as a blank.
    lblText->setText(
        QString(ViewCaption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    // The window does not grow: a text too long for the label at its 19-pixel font (the exam's
    // case-part notice) is set smaller until it fits, rather than being cut at both ends.
    for (int px = 19; px >= 12; --px) {
        // Sizes are tried from 19 down to 12 pixels, stopping at the first size whose wrapped
        // height fits the label's 204 pixels. If nothing fits, the text stays at 12 pixels.
        lblText->setStyleSheet(QStringLiteral("color:black; font-size:%1px;").arg(px));
        // Applies the new style sheet now, so heightForWidth measures the new font and not the
        // previous one.
        lblText->ensurePolished();
        if (lblText->heightForWidth(lblText->width()) <= lblText->height())
            break;
    }
    struct Kind {
        const char *caption;
        const char *icon;
        int yesReturn;
        int yes, no, cancel; // left positions; -1 hidden
    };
    // Kind 5 places its three buttons side by side without overlapping.
    static const Kind kinds[] = {
        {"提示", "MInfo", 1, 330, -1, -1},      {"警告", "MWarning", 1, 330, -1, -1},
        {"错误", "MError", 1, 330, -1, -1},     {"确认", "MQuestion", 1, 200, -1, 330},
        {"确认", "MQuestion", 6, 200, 330, -1}, {"确认", "MQuestion", 6, 70, 200, 330},
    };
    // A tag outside 0–5 is shown as an information box (kind 0).
    const Kind &k = kinds[tag_ >= 0 && tag_ <= 5 ? tag_ : 0];
    YesReturn = k.yesReturn;
    auto place = [](PictureButton *b, int left) {
        b->setVisible(left >= 0);
        if (left >= 0)
            b->move(left, 222);
    };
    place(imgYes, k.yes);
    place(imgNo, k.no);
    place(imgCancel, k.cancel);
    // Pictures from Images/; a missing file leaves the window's own picture.
    QPixmap icon, large;
    if (!loadPictureFile(QStringLiteral("Images\\") + QLatin1String(k.icon) + QStringLiteral(".ico"), icon))
        icon = QPixmap();
    // When the .ico file cannot be read, the logo is given a null picture.
    imgCapLogo->setPicture(icon.isNull() ? QPixmap() : icon);
    if (loadPictureFile(QStringLiteral("Images\\") + QLatin1String(k.icon) + QStringLiteral(".png"), large))
        imgWorkCap->setPicture(large);
    else
        imgWorkCap->setPicture(embeddedPicture(QLatin1String(k.icon) + QStringLiteral(".png")));
    lblCaption->setText(QString::fromUtf8(k.caption));
    // The yes/no kind (4) offers no close image, so only yes or no answer it with the mouse.
    imgClose->setVisible(tag_ != 4);
    imgClose->setEnabled(tag_ != 4);
    for (QWidget *b : {static_cast<QWidget *>(imgYes), static_cast<QWidget *>(imgNo),
                       static_cast<QWidget *>(imgCancel), static_cast<QWidget *>(imgClose)})
        b->raise();
    // showEvent runs on every show, so the frame is made only the first time and reused after
    // that.
    if (!frame_)
        frame_ = new Frame(this);
    frame_->show();
    // Raised last, so the border lies above the buttons and pictures; it lets mouse events
    // through.
    frame_->raise();

    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // Centred on the screen and not on the parent. For example, a 1920×1080 screen puts the
        // box at (1443/2, 788/2) = (721, 394).
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

void MessageBox::showEvent(QShowEvent *e) {
    // The layout is done before the base showEvent, so the box never appears with the previous
    // kind's buttons.
    firstShown();
    QDialog::showEvent(e);
    if (gFadeMs > 0) {
        // Opacity is set to 0 before the first paint, so the box does not flash at full opacity
        // before the fade starts.
        setWindowOpacity(0.0);
        auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(gFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MessageBox::done(int result) {
    // After the first call, further results are ignored: a second click or Enter during the
    // fade-out cannot change the result or run done twice.
    if (closing_)
        return;
    closing_ = true;
    // A hidden box, or fades turned off, closes at once, because there is nothing to fade.
    if (gFadeMs <= 0 || !isVisible()) {
        QDialog::done(result);
        return;
    }
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(gFadeMs);
    // The fade starts from the current opacity, so a close during the fade-in fades out from where
    // the box stands.
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    // The real close waits for the animation to finish, and the modal exec returns only then.
    connect(fade, &QPropertyAnimation::finished, this, [this, result] { QDialog::done(result); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MessageBox::keyPressEvent(QKeyEvent *e) {
    // The base handler is never called, so QDialog's Escape-to-reject does not happen.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        done(YesReturn);
    // Escape and every other key do nothing.
}

void MessageBox::closeEvent(QCloseEvent *e) {
    // Closed by the window system: counts as cancelled.
    if (!closing_) {
        // The window system's close is turned into done(2) so that it fades like any other cancel;
        // the event is ignored until done closes the box itself.
        e->ignore();
        done(2);
        return;
    }
    // Once done has begun, closing_ is set, so this close is let through.
    QDialog::closeEvent(e);
}

bool MessageBox::eventFilter(QObject *o, QEvent *e) {
    if (o == rbg1) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                // The offset from the window's top-left corner to the pointer is kept, so the
                // window does not jump to the pointer while it is dragged.
                dragOffset_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            // Every press on the title strip is consumed, including presses with other buttons,
            // though only the left button starts a drag.
            return true;
        }
        if (e->type() == QEvent::MouseMove && dragging_) {
            move(static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
            // Any button's release ends the drag.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quelvo
