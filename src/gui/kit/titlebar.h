#pragma once
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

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

} // namespace quelvo
