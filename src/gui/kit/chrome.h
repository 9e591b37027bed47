#pragma once
// Pieces every borderless window of the application shares.
#include <QColor>
#include <QLabel>
#include <QWidget>

namespace quelvo {

// The bottom bar "Pnl_Bottom" of `owner` holding "StatusBar1" with the four status panels
// ("StatusPanel0" … "StatusPanel3"); the last panel takes the remaining width.
struct StatusBar {
    QWidget *bottomBar;
    QWidget *statusBar;
    QLabel *panels[4];
};
StatusBar buildStatusBar(QWidget *owner);
// Colours the status bar: its background, top border and texts.
void colourStatusBar(const StatusBar &bar, const QColor &background, const QColor &border,
                     const QColor &text);

} // namespace quelvo
