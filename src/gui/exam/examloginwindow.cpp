/*
 * Builds the exam-room login window: a borderless full-screen window over a stretched backdrop
 * picture, with the login box picture kept near the centre and two styled buttons. The first
 * button only emits loginRequested; the second closes the window. Each show fits the window to its
 * screen and re-places the controls, and each resize re-places them again. It also defines the
 * shared helpers fullScreenBackdrop and fitFullScreen.
 */
#include "gui/exam/examloginwindow.h"
#include "ui_examloginwindow.h"

#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace quelvo {

namespace {

// The size assumed for the login box when centring it in placeControls.
constexpr int kBoxWidth = 480, kBoxHeight = 300;

// Only the normal background takes `colour`; the hover and pressed colours are the same for both
// buttons.
void styleEntryButton(QPushButton *b, const char *colour) {
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1; color:white; font-size:17px; font-weight:bold;"
                       " border:1px solid #0d47a1; border-radius:5px;}"
                       " QPushButton:hover{background:#1e88e5;}"
                       " QPushButton:pressed{background:#0d47a1;}")
            .arg(QLatin1String(colour)));
}

} // namespace

// The label goes under the form's widgets and lets mouse events through, so the buttons and field
// stay usable over it.
QLabel *fullScreenBackdrop(QWidget *window, const QString &background) {
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowState(Qt::WindowFullScreen);
    auto *l = new QLabel(window);
    l->setObjectName(window->objectName() + QStringLiteral("Bg"));
    l->setPixmap(embeddedPicture(background));
    l->setScaledContents(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->lower();
    return l;
}

// Geometry is set only when it differs, so a window that already covers its screen gets no extra
// resize.
void fitFullScreen(QWidget *window) {
    if (const QScreen *s = window->screen())
        if (window->geometry() != s->geometry())
            window->setGeometry(s->geometry());
}

ExamLoginWindow::ExamLoginWindow() : ui_(std::make_unique<Ui::ExamLoginWindow>()) {
    ui_->setupUi(this);
    background_ = fullScreenBackdrop(this, QStringLiteral("ExamLoginBg.jpg"));
    box_ = ui_->pnlLogin;
    box_->setPixmap(embeddedPicture(QStringLiteral("ExamLoginBox.png")));
    styleEntryButton(ui_->RzBitBtn1, "#1565c0");
    styleEntryButton(ui_->RzBitBtn2, "#78909c");
    connect(ui_->RzBitBtn1, &QPushButton::clicked, this, guarded([this] { RzBitBtn1Click(); }));
    connect(ui_->RzBitBtn2, &QPushButton::clicked, this, guarded([this] { RzBitBtn2Click(); }));
}

ExamLoginWindow::~ExamLoginWindow() = default;

void ExamLoginWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    firstShown();
}

void ExamLoginWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeControls();
}

// Runs on every show event, not only the first.
void ExamLoginWindow::firstShown() {
    fitFullScreen(this);
    placeControls();
}

void ExamLoginWindow::placeControls() {
    background_->setGeometry(rect());
    // About the horizontal centre, a little above the vertical one.
    box_->move((width() - kBoxWidth) / 2, std::max(0, (height() - kBoxHeight) * 2 / 5));
}

void ExamLoginWindow::RzBitBtn1Click() {
    emit loginRequested();
}

void ExamLoginWindow::RzBitBtn2Click() {
    close();
}

} // namespace quelvo
