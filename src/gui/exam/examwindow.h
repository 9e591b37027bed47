#pragma once
#include "core/exam/examsession.h"
#include "gui/kit/windowkit.h"

#include <QWidget>
#include <exception>
#include <map>
#include <set>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;

namespace quelvo {

namespace db {
class DataModule;
}
namespace pages {
struct PageCommand;
}
class ScoreDialog;
class PictureButton;
namespace pages {
class PageBrowser;
}

// The exam room: full screen, without border, freed when closed. Its opening builds a fresh paper
// of the title level chosen on the candidate card and puts question 1 on screen. One question per
// page in wb1; every option click records the answer at once; the answer card beside it has one
// button per question (green answered, red on screen); moves obey the part-leaving rule; a
// 120-minute countdown hands the paper in at 0, as does "交卷". After the hand-in the pages show
// the right answers and the card shows right/wrong.
//
// Clicks and page commands run through the window's KeepAlive: a notice or the score window is a
// modal box, and no other action may run on the window while one is open. The countdown does
// not wait for them: it shows the right minute whatever box is open, and at 0 it closes an open
// notice and hands the paper in as soon as the action that showed it has ended.
class ExamWindow : public QWidget {
    Q_OBJECT
public:
    // A paper of `level` is drawn when the window is first shown; `score` shows the hand-in's
    // score table.
    ExamWindow(db::DataModule &dm, exam::TitleLevel level, ScoreDialog &score);

    // The error that stopped the opening, if any: the window holds no usable paper then and must
    // not stay open.
    std::exception_ptr openError() const { return openError_; }
    const exam::Paper &paper() const { return session_.paper(); }
    const std::vector<exam::PartListRow> &parts() const { return session_.parts(); }
    // The serial number of the question on screen.
    int questionOnScreen() const { return session_.current(); }
    // True once the paper has been handed in (scored).
    bool handedIn() const { return session_.handedIn(); }
    // The card's colour of question `serial` as last set.
    AnswerCardView::Colour cardColour(int serial) const;
    // The questions marked for later (标记), by serial number.
    const std::set<int> &marked() const { return session_.marked(); }
    // The countdown (its timer "tmr1"); tests let minutes pass through it.
    exam::ExamClock &clock() { return session_.clock(); }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Draws the paper and shows question 1.
    void openPaper();
    void layOut();
    void buildAnswerCard();
    // Places the card's part titles and buttons; in review with 只看错题 ticked, only the
    // questions not answered right.
    void layoutCard();
    // Runs `handler` on the window when nothing else runs on it.
    void act(void (ExamWindow::*handler)());

    // Handlers, run by the controls through the window's KeepAlive.
    void closeClicked();
    void previousClicked();
    void nextClicked();
    void calculatorClicked();
    void handInClicked();
    // 标记: marks the question on screen for later, or takes its mark away.
    void markClicked();
    void cardClicked(int serial);
    void minutePassed();
    void pageCommand(const pages::PageCommand &cmd);
    // The question page takes the keyboard again (after a notice, a box, a move).
    void focusQuestion();
    // ←, → and M in the exam room, whatever in the window has the focus; false for other keys.
    bool examKey(QKeyEvent *e);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Shows a move's notices and its page; false when it did not take place.
    bool showMove(const exam::Move &move);
    // Loads a question's page; in review with its explanation.
    void showPage(const exam::ExamPage &page);
    // The buttons and the card as the session has them.
    void showState();
    // A notice of the exam room (the system's information box); none while a hand-in is due.
    void notice(const QString &text);
    void setCardColour(int serial, AnswerCardView::Colour c);

    db::DataModule &dm_;
    ScoreDialog &score_;
    exam::ExamSession session_;
    bool handInDue_ = false;

    QWidget *titleBand, *headerPanel, *questionPanel, *bottomPanel;
    QLabel *captionLabel, *pageFrame, *countdownLabel, *answeredLabel, *totalLabel;
    QLabel *headerLines[6];
    QLabel *answeredLegend, *onScreenLegend, *openLegend;
    PictureButton *closeButton, *previousButton, *nextButton, *calculatorButton, *handInButton, *markButton;
    QProgressBar *progressBar;
    QScrollArea *cardScroll;
    pages::PageBrowser *browser_;
    QWidget *cardArea_;
    AnswerCardView *cardView_;
    std::map<int, AnswerCardView::Colour> colours_;
    std::vector<QLabel *> partTitles_;
    QCheckBox *onlyWrong_;
    std::exception_ptr openError_;
    KeepAlive keepAlive_{this};
    bool shown_ = false;
};

} // namespace quelvo
