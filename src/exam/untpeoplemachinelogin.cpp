/*
 * Builds the exam's full-screen login screen: a stretched background picture, with a box picture
 * on top holding the heading, the candidate number field and two buttons. The box and backdrop are
 * placed again on every show and resize. The login button only emits loginRequested, and the exit
 * button closes the window. fullScreenBackdrop and fitFullScreen are free helpers that take any
 * window.
 */
#include "exam/untpeoplemachinelogin.h"

#include "ui/pictures.h"
#include "ui/windowkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace quelvo {

namespace {

constexpr int kBoxWidth = 480, kBoxHeight = 300;

// The colour fills %1 as the normal background; hover and pressed use fixed blues for every button
// made here.
QPushButton *entryButton(const char *name, const QString &caption, QWidget *parent, const char *colour) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1; color:white; font-size:17px; font-weight:bold;"
                       " border:1px solid #0d47a1; border-radius:5px;}"
                       " QPushButton:hover{background:#1e88e5;}"
                       " QPushButton:pressed{background:#0d47a1;}")
            .arg(QLatin1String(colour)));
    return b;
}

} // namespace

QLabel *fullScreenBackdrop(QWidget *window, const QString &background) {
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowState(Qt::WindowFullScreen);
    auto *l = new QLabel(window);
    // The name is built from the window's own name, so this must be called after setObjectName, as
    // the constructor here does.
    l->setObjectName(window->objectName() + QStringLiteral("Bg"));
    l->setPixmap(embeddedPicture(background));
    l->setScaledContents(true);
    // Ignoring the mouse and lowering the label beneath its siblings keeps the controls above it
    // visible and clickable.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->lower();
    return l;
}

void fitFullScreen(QWidget *window) {
    // With no screen nothing happens. The geometry is set only when it differs, so a repeat call
    // on a fitted window causes no resize and no extra placeControls.
    if (const QScreen *s = window->screen())
        if (window->geometry() != s->geometry())
            window->setGeometry(s->geometry());
}

TFrm_PeopleMachineLogin::TFrm_PeopleMachineLogin() {
    setObjectName(QStringLiteral("Frm_PeopleMachineLogin"));
    setWindowTitle(QStringLiteral("人机对话"));
    background_ = fullScreenBackdrop(this, QStringLiteral("ExamLoginBg.jpg"));

    box_ = new QLabel(this);
    box_->setObjectName(QStringLiteral("pnlLogin"));
    box_->setPixmap(embeddedPicture(QStringLiteral("ExamLoginBox.png")));
    box_->setScaledContents(true);
    box_->resize(kBoxWidth, kBoxHeight);

    lblHeading = new QLabel(QStringLiteral("卫生专业技术资格考试"), box_);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setGeometry(0, 0, kBoxWidth, 64);
    lblHeading->setAlignment(Qt::AlignCenter);
    lblHeading->setStyleSheet(QStringLiteral("color:white; font-size:26px; font-weight:bold;"));

    lblNumber = new QLabel(QStringLiteral("准考证号："), box_);
    lblNumber->setObjectName(QStringLiteral("Label1"));
    lblNumber->setGeometry(62, 114, 110, 36);
    lblNumber->setStyleSheet(QStringLiteral("color:#263238; font-size:19px;"));
    RzEdit1 = new QLineEdit(QStringLiteral("00000000001"), box_);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setGeometry(172, 114, 246, 36);
    RzEdit1->setFrame(false);
    RzEdit1->setStyleSheet(QStringLiteral(
        "QLineEdit{background:#f5faff; color:#263238; font-size:19px; border:none; padding-left:6px;}"));

    RzBitBtn1 = entryButton("RzBitBtn1", QStringLiteral("登录考场"), box_, "#1565c0");
    RzBitBtn1->setGeometry(84, 206, 140, 44);
    RzBitBtn2 = entryButton("RzBitBtn2", QStringLiteral("退出考场"), box_, "#78909c");
    RzBitBtn2->setGeometry(256, 206, 140, 44);
    connect(RzBitBtn1, &QPushButton::clicked, this, guarded([this] { RzBitBtn1Click(); }));
    connect(RzBitBtn2, &QPushButton::clicked, this, guarded([this] { RzBitBtn2Click(); }));
}

void TFrm_PeopleMachineLogin::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    FormShow();
}

void TFrm_PeopleMachineLogin::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeControls();
}

void TFrm_PeopleMachineLogin::FormShow() {
    fitFullScreen(this);
    placeControls();
}

void TFrm_PeopleMachineLogin::placeControls() {
    // On a 1920 by 1080 screen the box lands at x 720 and y (1080 - 300) * 2 / 5 = 312, where true
    // centring would give 390. A window shorter than 300 keeps y at 0.
    background_->setGeometry(rect());
    // About the horizontal centre, a little above the vertical one.
    box_->move((width() - kBoxWidth) / 2, std::max(0, (height() - kBoxHeight) * 2 / 5));
}

void TFrm_PeopleMachineLogin::RzBitBtn1Click() {
    // The login itself is left to whatever is connected to loginRequested; this window stays open.
    emit loginRequested();
}

void TFrm_PeopleMachineLogin::RzBitBtn2Click() {
    close();
}

} // namespace quelvo
