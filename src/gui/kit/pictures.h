#pragma once
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace quelvo {

// The picture at `path` for a screen of `ratio` device pixels per pixel: on a dense screen its
// "@2x" drawing beside it ("name@2x.png"), when there is one, at twice the pixels; else the
// picture itself (null when it cannot be read).
QPixmap pictureFor(const QString &path, qreal ratio);
// The picture the window was built with (embedded in the executable).
QPixmap embeddedPicture(const QString &name);
// Loads a picture file of the installation folder (name matched without regard to case).
bool loadPictureFile(const QString &relativePath, QPixmap &out);

// A picture that acts as a button: it reports clicks, pointer enter and leave, and press;
// pictures are stretched to the control's size.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(const QString &objectName, QWidget *parent = nullptr);
    // For forms, which name their widgets themselves.
    explicit PictureButton(QWidget *parent) : PictureButton(QString(), parent) {}
    void setPicture(const QPixmap &p);
    // While the mouse button is held the picture moves one pixel right and down.
    void setPressOffset(bool on) { pressOffset_ = on; }

signals:
    void clicked();
    void entered();
    void left();
    void pressed();
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    bool pressOffset_ = false;
    bool down_ = false;
};

} // namespace quelvo
