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

TitleBar::TitleBar(QWidget *window, Hover hover, const QString &titleName, int titleLeft)
    : QWidget(window), titleLeft_(titleLeft) {
    setObjectName(QStringLiteral("rzpnlTop"));
    background_ = new QLabel(this);
    background_->setObjectName(QStringLiteral("rzpnlTopBg"));
    background_->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    background_->setScaledContents(true);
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
        const QString n = b->objectName();
        // Maximise keeps the picture of its state unless the folder's states are used.
        const bool lights = n != QStringLiteral("imgMax");
        if (hover == Hover::FolderStates) {
            connect(b, &PictureButton::entered, b, guarded([b, n] { folderPicture(b, n + "_2.jpg"); }));
            connect(b, &PictureButton::left, b, guarded([b, n] { folderPicture(b, n + "_1.png"); }));
            connect(b, &PictureButton::pressed, b, guarded([b, n] { folderPicture(b, n + "_3.jpg"); }));
        } else if (lights) {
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
    title->setGeometry(titleLeft_, 0, width - titleLeft_ - 128, 34);
    imgClose->move(width - 34, 4);
    imgMax->move(width - 66, 4);
    imgMin->move(width - 98, 4);
}

void TitleBar::setTint(const QColor &tint) {
    if (!tint.isValid()) {
        background_->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
        return;
    }
    QPixmap fill(8, 8);
    fill.fill(tint);
    background_->setPixmap(fill);
}

PictureButton *closeImage(QWidget *band, const QString &name) {
    auto *b = new PictureButton(name, band);
    b->resize(30, 26);
    wireCloseImage(b);
    return b;
}

void wireCloseImage(PictureButton *b) {
    b->setPicture(embeddedPicture(QStringLiteral("imgClose_1.png")));
    b->setCursor(Qt::PointingHandCursor);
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
    if (const QScreen *s = window->screen()) {
        const QRect g = s->availableGeometry();
        window->move(g.left() + (g.width() - window->width()) / 2,
                     g.top() + (g.height() - window->height()) / 2);
    }
}

void fillOnFirstShow(QWidget *window, bool &shown, const std::function<void()> &fill) {
    if (shown)
        return;
    shown = true;
    centreOnScreen(window);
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

void KeepAlive::run(const std::function<void()> &work) {
    if (busy_ > 0) {
        waiting_.push_back(work);
        return;
    }
    QPointer<QWidget> window = window_;
    ++busy_;
    runGuarded(work);
    while (window && !waiting_.empty()) {
        const auto next = std::move(waiting_.front());
        waiting_.pop_front();
        runGuarded(next);
    }
    if (!window)
        return; // the window went with its owner meanwhile
    if (--busy_ == 0 && closePending_) {
        closePending_ = false;
        window->close();
    }
}

bool KeepAlive::deferClose(QCloseEvent *e) {
    if (busy_ == 0)
        return false;
    // Work is still running on this window: close it afterwards.
    closePending_ = true;
    if (window_)
        window_->hide();
    e->ignore();
    return true;
}

void runGuarded(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        showGeneralError(e);
    }
}

namespace {

QColor fillOf(AnswerCardView::Colour c) {
    switch (c) {
    case AnswerCardView::Green:
        return QColor("#43a047");
    case AnswerCardView::Red:
        return QColor("#e53935");
    case AnswerCardView::Marked:
        return QColor("#8e24aa");
    case AnswerCardView::Plain:
        break;
    }
    return QColor("#f0f0f0");
}

// A card button: a filled, rounded square with a thin border that turns blue under the mouse,
// and its caption in 12-pixel black text. A card has as many as its chapter has questions, so
// each keeps only what it needs in plain members: its number and fill, no dynamic property, no
// connection of its own (the card's group reports clicks), and its pointing cursor set the first
// time the mouse is over it.
class CardButton : public QPushButton {
public:
    CardButton(int number, const QString &caption, QWidget *parent)
        : QPushButton(caption, parent), number_(number) {
        setAttribute(Qt::WA_Hover);
    }
    int number() const { return number_; }
    void setFill(AnswerCardView::Colour c) {
        if (fill_ == c)
            return;
        fill_ = c;
        update();
    }

protected:
    void enterEvent(QEnterEvent *e) override {
        if (!testAttribute(Qt::WA_SetCursor))
            setCursor(Qt::PointingHandCursor);
        QPushButton::enterEvent(e);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(underMouse() ? "#1565c0" : "#8a9bb0"), 1));
        p.setBrush(fillOf(fill_));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    int number_;
    AnswerCardView::Colour fill_ = AnswerCardView::Plain;
};

} // namespace

AnswerCardView::AnswerCardView(QWidget *area) : QObject(area), area_(area), group_(new QButtonGroup(this)) {
    group_->setExclusive(false);
    connect(group_, &QButtonGroup::idClicked, this, &AnswerCardView::buttonClicked);
    // Scrolling moves the area inside its scroll box's viewport; a resize shows more of it.
    area_->installEventFilter(this);
    if (QWidget *viewport = area_->parentWidget())
        viewport->installEventFilter(this);
}

QPushButton *AnswerCardView::addButton(int number, const QString &caption, const QRect &geometry) {
    auto *b = new CardButton(number, caption, area_);
    b->setObjectName(QStringLiteral("Dy_panel") + QString::number(number));
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    group_->addButton(b, number);
    b->show();
    return b;
}

void AnswerCardView::placeButton(int number, const QRect &geometry) {
    if (group_->button(number) || (!places_.empty() && places_.back().number >= number))
        return; // one button per number, placed in rising order
    places_.push_back({number, geometry, Plain, false});
    ++waiting_;
    if (inView().intersects(geometry))
        make(places_.back());
}

QRect AnswerCardView::inView() const {
    // The area scrolls inside its scroll box's viewport: the part of it the viewport shows.
    const QWidget *viewport = area_->parentWidget();
    return QRect(-area_->pos(), viewport ? viewport->size() : area_->size());
}

void AnswerCardView::clear() {
    for (QAbstractButton *b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    places_.clear();
    waiting_ = 0;
}

std::vector<AnswerCardView::Place>::iterator AnswerCardView::placeOf(int number) {
    const auto it = std::lower_bound(places_.begin(), places_.end(), number,
                                     [](const Place &p, int n) { return p.number < n; });
    return it != places_.end() && it->number == number ? it : places_.end();
}

QPushButton *AnswerCardView::make(Place &p) {
    p.made = true;
    --waiting_;
    QPushButton *b = addButton(p.number, QString::number(p.number), p.geometry);
    static_cast<CardButton *>(b)->setFill(p.fill);
    return b;
}

void AnswerCardView::makeVisible() {
    if (waiting_ == 0)
        return;
    const QRect view = inView();
    for (Place &p : places_)
        if (!p.made && view.intersects(p.geometry))
            make(p);
}

bool AnswerCardView::eventFilter(QObject *watched, QEvent *event) {
    if (waiting_ > 0 &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        makeVisible();
    return QObject::eventFilter(watched, event);
}

QPushButton *AnswerCardView::button(int number) {
    if (QAbstractButton *b = group_->button(number))
        return static_cast<QPushButton *>(b);
    const auto p = placeOf(number);
    return p == places_.end() ? nullptr : make(*p);
}

int AnswerCardView::numberOf(const QObject *button) {
    const auto *b = dynamic_cast<const CardButton *>(button);
    return b ? b->number() : 0;
}

void AnswerCardView::setColour(int number, Colour c) {
    if (QAbstractButton *b = group_->button(number)) {
        static_cast<CardButton *>(b)->setFill(c);
        return;
    }
    if (const auto p = placeOf(number); p != places_.end())
        p->fill = c;
}

} // namespace quelvo
