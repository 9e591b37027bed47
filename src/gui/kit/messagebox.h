#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPropertyAnimation;

namespace quelvo {

class PictureButton;

// The application's own message window, drawn from pictures. Kinds (Tag): 0 information,
// 1 warning, 2 error, 3 yes/cancel, 4 yes/no, 5 yes/no/cancel. Modal results: 1 OK, 2 cancel,
// 6 yes, 7 no. Enter gives YesReturn; the close image gives 2; Escape does nothing.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget *parent = nullptr);

    QString ViewCaption;
    int YesReturn = 1;
    void setTag(int kind) { tag_ = kind; }
    int tag() const { return tag_; }

    // Fades last 300 ms; tests may shorten them.
    static void setFadeMs(int ms);

    void done(int result) override;

    QLabel *rbg1, *rbg2, *rbg3, *lblCaption, *lblText;
    PictureButton *imgCapLogo, *imgClose, *imgWorkCap, *imgYes, *imgNo, *imgCancel;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void firstShown();
    QWidget *frame_ = nullptr;
    int tag_ = 0;
    bool closing_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace quelvo
