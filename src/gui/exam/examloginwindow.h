#pragma once
#include <QWidget>
#include <memory>

class QLabel;

namespace Ui {
class ExamLoginWindow;
}

namespace quelvo {

// The exam-room login: full screen, a fixed heading, an admission-number field (never read) and
// the buttons "登录考场" (on to the candidate card) and "退出考场". Made once and kept for the
// whole run; closing only hides it. Its widgets are those of its form (examloginwindow.ui):
// "lblHeading", "Label1", "RzEdit1", "RzBitBtn1" 登录考场, "RzBitBtn2" 退出考场.
class ExamLoginWindow : public QWidget {
    Q_OBJECT
public:
    ExamLoginWindow();
    ~ExamLoginWindow() override;

signals:
    // 登录考场: the candidate card is to be shown.
    void loginRequested();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // 登录考场: asks for the candidate card (`loginRequested`).
    void RzBitBtn1Click();
    // Hides the login window.
    void RzBitBtn2Click();
    void firstShown();
    void placeControls();
    std::unique_ptr<Ui::ExamLoginWindow> ui_;
    QLabel *background_, *box_;
};

// Makes `window` a borderless full-screen window over the stretched embedded picture
// `background`; returns the picture's label, for the window to keep at its own size.
QLabel *fullScreenBackdrop(QWidget *window, const QString &background);
// Gives `window` its screen's whole area, also where no window manager honours full screen.
void fitFullScreen(QWidget *window);

} // namespace quelvo
