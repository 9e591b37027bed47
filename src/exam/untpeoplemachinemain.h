#pragma once
#include "exam/paper.h"

#include <QWidget>
#include <exception>

class QLabel;
class QListWidget;

namespace quelvo {

class TPictureButton;

// The exam window: full screen, without border, freed when closed. Its opening builds a fresh
// paper of the title level chosen on the candidate card and puts question 1 on screen. For now it
// lists the paper's parts and question rows (serial number, label, kind).
class TFrm_PeopleMachineMain : public QWidget {
    Q_OBJECT
public:
    TFrm_PeopleMachineMain();
    ~TFrm_PeopleMachineMain() override;

    // The error that stopped the opening, if any: the window holds no usable paper then and must
    // not stay open.
    std::exception_ptr openError() const { return openError_; }
    const exam::Paper &paper() const { return paper_; }
    // Serial number of the question on screen (1 after opening).
    int NowPageCount = 0;

    void img2Click();

    QLabel *lblCaption, *lblLevel, *lblParts, *Lbl_Total;
    TPictureButton *img2;
    QListWidget *lstPaper;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void FormShow();
    void layoutFrame();
    QLabel *band_;
    exam::Paper paper_;
    std::exception_ptr openError_;
    bool shown_ = false;
};

// The exam window of the latest start; null once it has been freed.
extern TFrm_PeopleMachineMain *Frm_PeopleMachineMain;

} // namespace quelvo
