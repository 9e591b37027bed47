#pragma once
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <initializer_list>

namespace quelvo {

// Moves `window` while the left mouse button drags on any of `handles` (its title and bottom
// bars), unless the window is maximised.
class WindowDrag : public QObject {
public:
    WindowDrag(QWidget *window, std::initializer_list<QWidget *> handles);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *window_;
    QObject *source_ = nullptr;
    QPoint offset_;
};

} // namespace quelvo
