#pragma once
// The pieces every borderless window of the application is built from: the title bar with its
// minimise / maximise / close pictures, centring, maximising, the guard that keeps a window
// alive through nested waits, the slot guard, and the answer card.
#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QButtonGroup;

namespace quelvo {

class PictureButton;

// The title bar "rzpnlTop": the stretched title-bar picture, a title label and the three title
// images "imgMin", "imgMax", "imgClose" at the right edge.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    // How the title images answer the pointer:
    //  - FolderStates: all three load control name + "_2.jpg" / "_1.png" / "_3.jpg" from the
    //    installation folder's images on enter / leave / press; a missing file is an error;
    //  - EmbeddedStates: minimise and close light up with the built-in pictures; maximise keeps
    //    the picture of its state.
    enum class Hover { FolderStates, EmbeddedStates };

    TitleBar(QWidget *window, Hover hover, const QString &titleName, int titleLeft);

    QLabel *title;
    PictureButton *imgMin, *imgMax, *imgClose;

    // Places the bar and its parts for a window `width` pixels wide.
    void layoutTo(int width);
    // Fills the bar with `tint` instead of its picture; an invalid colour brings the picture back.
    void setTint(const QColor &tint);

signals:
    void minimiseClicked();
    void maximiseClicked();
    void closeClicked();

private:
    QLabel *background_;
    int titleLeft_;
};

// The close image of a caption band ("imgClose_1.png", lit with "imgClose_2.jpg" under the
// pointer), 30 x 26, named `name`; the caller places it and connects its click.
PictureButton *closeImage(QWidget *band, const QString &name);
// Gives a form's picture button the close image's pictures and hover.
void wireCloseImage(PictureButton *button);

// Loads a picture of the installation folder's images onto `button`; throws (for the general
// error display) when the file is missing, and the button keeps its picture.
void folderPicture(PictureButton *button, const QString &fileName);

// A plain action button of the dialogs ("确定", "取消", "查找试题" …) in the application's colours.
QPushButton *actionButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);
// Gives a button of a form the look of the action buttons.
void styleActionButton(QPushButton *button);

// Centres `window` on its screen's available area.
void centreOnScreen(QWidget *window);

// From a window's showEvent: the first time only (`shown` remembers it), centres the window and
// runs `fill` from the event loop once the window is on screen, unless it has gone meanwhile.
// A page load started while a modal window is being shown would cost it its modality, and a
// window on screen before its slow content is built looks quicker. Errors of `fill` reach the
// general error display.
void fillOnFirstShow(QWidget *window, bool &shown, const std::function<void()> &fill);

// Maximises a normal window or restores any other, and shows "max2.png" or "max1.png" from the
// installation folder on `imgMax` (a missing picture is an error after the state has changed).
void toggleMaximised(QWidget *window, PictureButton *imgMax);

// Frees every window made per use (the ones freed on closing) that is still there: at the end of
// the run their browsers must go before the engine.
void closePerUseWindows();

// Minimises every visible window of the application (it goes to the task bar as a whole).
void minimiseAll();

// Keeps a window alive and consistent while work that may wait in a nested event loop runs on
// it (a page command reading the page, a page load): a close asked for meanwhile hides the
// window and closes it once the outermost work has finished, and work asked for meanwhile
// (a timer, another command) waits until then.
class KeepAlive {
public:
    explicit KeepAlive(QWidget *window) : window_(window) {}

    // Runs `work` now, or after the running work when busy. Errors reach the general error
    // display.
    void run(const std::function<void()> &work);
    bool busy() const { return busy_ > 0; }
    // From closeEvent: true when the close was deferred (the window is hidden meanwhile).
    bool deferClose(QCloseEvent *e);

private:
    QPointer<QWidget> window_;
    int busy_ = 0;
    bool closePending_ = false;
    std::deque<std::function<void()>> waiting_;
};

// Runs `f`; an error that escapes reaches the general error display instead of leaving the slot.
void runGuarded(const std::function<void()> &f);
// A slot that runs `f` guarded.
// A slot that runs `f` guarded; the signal's arguments are passed on when `f` takes them.
template <class F> auto guarded(F f) {
    return [f = std::move(f)](auto &&...args) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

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
