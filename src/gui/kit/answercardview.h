#pragma once
#include <QHash>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <vector>

class QButtonGroup;

namespace quelvo {

// A 14 x 14 square of the card's legend in `colour` (a CSS colour), named `name`, at (x, y) of `parent`.
QWidget *cardLegendSquare(QWidget *parent, const char *name, const char *colour, int x, int y);

// A column of numbered answer-card buttons "Dy_panel" + n. Each button knows its number (numberOf),
// whatever its caption says, and its fill colour. The buttons draw themselves (a chapter's card may hold
// thousands): no style sheet is worked out per button, and an area without style sheets above it makes them
// cheap to create.
//
// A button can also be placed before it is made: it is made once its place comes into the visible
// part of the card's area, or when it is asked for. A chapter's card may hold thousands, of which a
// few dozen show, and each widget costs about 2 KB and some microseconds; a placed button keeps its
// fill until it is made.
class AnswerCardView : public QObject {
    Q_OBJECT
public:
    enum Colour { Plain, Green, Red, Marked };
    explicit AnswerCardView(QWidget *area);

    // Adds button `number` (one per number) with `caption` at `geometry`.
    QPushButton *addButton(int number, const QString &caption, const QRect &geometry);
    // Places button `number` (numbers placed in rising order), captioned with its number, at
    // `geometry`; the placed buttons in view are made at once, the others as they come into view.
    void placeButton(int number, const QRect &geometry);
    // The button of `number`, made now if it was only placed; nullptr for a number the card lacks.
    QPushButton *button(int number);
    // Removes every button and place: the card starts anew.
    void clear();
    void setColour(int number, Colour c);
    static int numberOf(const QObject *button);

signals:
    void buttonClicked(int number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Place {
        int number;
        QRect geometry;
        Colour fill;
        bool made;
    };
    std::vector<Place>::iterator placeOf(int number);
    QPushButton *make(Place &p);
    QRect inView() const; // the visible part of the area, in its coordinates
    void makeVisible();   // makes the placed buttons whose places are in view

    QWidget *area_;
    QButtonGroup *group_; // the buttons by number; reports their clicks
    std::vector<Place> places_;
    int waiting_ = 0; // placed buttons not made yet
};

} // namespace quelvo
