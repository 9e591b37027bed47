#include "gui/kit/keepalive.h"

#include "gui/kit/dialogs.h"

namespace quelvo {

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

} // namespace quelvo
