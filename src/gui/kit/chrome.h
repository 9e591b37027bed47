#pragma once
// Pieces every borderless window of the application shares.
#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <initializer_list>

namespace quelvo {

// The bottom bar "Pnl_Bottom" of `owner` holding "StatusBar1" with the four status panels
// ("StatusPanel0" … "StatusPanel3"); the last panel takes the remaining width.
struct StatusBar {
    QWidget *Pnl_Bottom;
    QWidget *StatusBar1;
    QLabel *panels[4];
};
StatusBar buildStatusBar(QWidget *owner);
// Colours the status bar: its background, top border and texts.
void colourStatusBar(const StatusBar &bar, const QColor &background, const QColor &border,
                     const QColor &text);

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
