#pragma once
// Helpers of the window tests: synthetic clicks, and dialog answers recorded instead of shown.
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>
#include <optional>

namespace testsupport {

// A table view read as a user sees it, by row and column, with the calls tests make on tables.
class Grid {
public:
    struct Cell {
        QString value;
        QModelIndex index;
        QString text() const { return value; }
    };
    explicit Grid(QTableView *view) : view_(view) {}
    int rowCount() const { return view_->model()->rowCount(); }
    int columnCount() const { return view_->model()->columnCount(); }
    std::optional<Cell> item(int row, int column) const {
        const QModelIndex index = view_->model()->index(row, column);
        return Cell{index.data().toString(), index};
    }
    std::optional<Cell> horizontalHeaderItem(int column) const {
        return Cell{view_->model()->headerData(column, Qt::Horizontal).toString(), QModelIndex()};
    }
    QRect visualItemRect(const std::optional<Cell> &cell) const { return view_->visualRect(cell->index); }
    QWidget *viewport() const { return view_->viewport(); }
    QTableView *view() const { return view_; }
    void setCurrentCell(int row, int column) const {
        view_->setCurrentIndex(view_->model()->index(row, column));
    }
    const Grid *operator->() const { return this; }

private:
    QTableView *view_;
};
// The table view `name` under `parent`.
inline Grid gridOf(QWidget *parent, const char *name) {
    return Grid(parent->findChild<QTableView *>(QLatin1String(name)));
}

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

// Input into a page as the user gives it, through the view. The page receives it a little later,
// as it does the user's: each call returns once the page has seen the whole click or key (a
// listener of the test counts them), or false after `timeoutMs`.
namespace detail {
inline int pageInputCount(quelvo::pages::PageBrowser *browser, const char *type) {
    return browser
        ->evaluate(
            QStringLiteral("(function(t){var k='__quelvoSeen_'+t;if(window[k]===undefined){window[k]=0;"
                           "window.addEventListener(t,function(){window[k]++;});}return window[k];})('%1')")
                .arg(QLatin1String(type)))
        .toInt();
}
// True also when the browser went away meanwhile (a command's handler closed its window).
inline bool pageSawInput(quelvo::pages::PageBrowser *browser, const char *type, int before, int timeoutMs) {
    QPointer<quelvo::pages::PageBrowser> alive(browser);
    QElapsedTimer t;
    t.start();
    while (alive && pageInputCount(browser, type) <= before) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}
} // namespace detail

// Clicks the page element that `selector` (a CSS selector) names with the mouse: the element is
// scrolled into view and the press and release go to the view at its centre. A page acts on a
// command only after such input. False when the page has no such element.
inline bool clickInPage(quelvo::pages::PageBrowser *browser, const QString &selector, int timeoutMs = 5000) {
    const int before = detail::pageInputCount(browser, "click");
    const QVariantList at =
        browser
            ->evaluate(QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return null;"
                                      "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                                      "return [r.left+r.width/2,r.top+r.height/2];})()")
                           .arg(quelvo::pages::PageBrowser::jsString(selector)))
            .toList();
    QWidget *target = browser->view()->focusProxy();
    if (at.size() != 2 || !target)
        return false;
    const double zoom = browser->zoom();
    const QPoint p(qRound(at[0].toDouble() * zoom), qRound(at[1].toDouble() * zoom));
    QTest::mouseMove(target, p);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, p);
    return detail::pageSawInput(browser, "click", before, timeoutMs);
}
// The same for the element with id `id`.
inline bool clickInPageId(quelvo::pages::PageBrowser *browser, const QString &id, int timeoutMs = 5000) {
    return clickInPage(browser, QStringLiteral("[id=\"%1\"]").arg(id), timeoutMs);
}
// A key typed into the page's focused element.
inline bool typeInPage(quelvo::pages::PageBrowser *browser, Qt::Key key, int timeoutMs = 5000) {
    QWidget *target = browser->view()->focusProxy();
    if (!target)
        return false;
    const int before = detail::pageInputCount(browser, "keyup");
    QTest::keyClick(target, key, Qt::NoModifier);
    return detail::pageSawInput(browser, "keyup", before, timeoutMs);
}
// Chooses the option whose text starts with `letter` in the choice list `id` from the keyboard:
// the list gets the focus and the letter is typed. The engine joins letters typed within a second
// into one search, so the choice waits that long after the last one.
inline bool chooseInList(quelvo::pages::PageBrowser *browser, const QString &id, QChar letter) {
    browser->execScript(
        QStringLiteral("document.getElementById(%1).focus();").arg(quelvo::pages::PageBrowser::jsString(id)));
    QTest::qWait(1100);
    return typeInPage(browser, Qt::Key(letter.toUpper().unicode()));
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
