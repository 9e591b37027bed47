#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;

namespace quelvo {

// The splash window that covers start-up: one stretched picture, 523 x 285, centred 60 pixels
// above the screen's centre. Its timer runs from creation; when it fires, the splash hides and
// the main window is shown modally; when that ends, the application ends.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    TfrmSplash();
    QLabel *Image1;
    QTimer Timer1;

signals:
    void finished();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormCreate();
    void Timer1Timer();
};

extern TfrmSplash *frmSplash;

} // namespace quelvo
