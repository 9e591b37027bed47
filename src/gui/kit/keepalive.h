#pragma once
// The guard that keeps a window alive through work that may wait, and the slot guard.
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

namespace quelvo {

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

} // namespace quelvo
