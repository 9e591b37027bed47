#include "gui/kit/answercardview.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

namespace quelvo {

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

QWidget *cardLegendSquare(QWidget *parent, const char *name, const char *colour, int x, int y) {
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, 14, 14);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("background:%1; border:1px solid #8a9bb0;").arg(QLatin1String(colour)));
    return w;
}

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
