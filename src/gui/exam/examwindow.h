#pragma once
#include "core/exam/answersheet.h"
#include "core/exam/examclock.h"
#include "core/exam/paper.h"
#include "core/exam/partrules.h"
#include "gui/kit/windowkit.h"

#include <QElapsedTimer>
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
    const exam::Paper &paper() const { return paper_; }
    const std::vector<exam::PartListRow> &parts() const { return parts_; }
    // The serial number of the question on screen.
    int questionOnScreen() const { return NowPageCount; }
    // True once the paper has been handed in (the score window has closed).
    bool handedIn() const { return JiaoJuan_Flag == 1; }
    // The card's colour of question `serial` as last set.
    AnswerCardView::Colour cardColour(int serial) const;
    // The questions marked for later (标记), by serial number.
    const std::set<int> &marked() const { return marked_; }
    // The countdown (its timer "tmr1"); tests let minutes pass through it.
    exam::ExamClock &clock() { return clock_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void FormShow();
    void FormResize();
    void buildAnswerCard();
    // Places the card's part titles and buttons; in review with 只看错题 ticked, only the
    // questions not answered right.
    void layoutCard();
    // Runs `handler` on the window when nothing else runs on it.
    void act(void (ExamWindow::*handler)());

    // Handlers, run by the controls through the window's KeepAlive.
    void img2Click();
    void btn_PrevClick();
    void btn_NextClick();
    void btn3Click();
    void btn5Click();
    // 标记: marks the question on screen for later, or takes its mark away.
    void btnMarkClick();
    // The question page takes the keyboard again (after a notice, a box, a move).
    void focusQuestion();
    // The card colour question `serial` has while not on screen: marked, answered or open.
    AnswerCardView::Colour restingColour(int serial, bool answered) const;
    // ←, → and M in the exam room, whatever in the window has the focus; false for other keys.
    bool examKey(QKeyEvent *e);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void BtnOnclick(int serial);
    void tmrtime1Timer();
    void wb1BeforeNavigate2(const pages::PageCommand &cmd);
    // The score window's review: the card green for right, red for wrong, and its legend.
    void reviewAnswers();

    // Page methods: false when the page could not be loaded (the action ends silently, the page
    // number unchanged).
    qint64 Pub_TotalRec();
    qint64 Pub_TotalPage();
    bool Pub_FirstPage();
    bool Pub_NextPage();
    bool Pub_PriPage();
    bool Pub_curragePage();
    bool SingleProblem(const QString &statement);
    void PageStatus();
    void AnswerScore(int page, const QString &answer, const QString &result);
    // A notice of the exam room (the system's information box); none while a hand-in is due.
    void notice(const QString &text);
    // True when the move from `current` to `target` is blocked; shows the part notices due.
    bool answerStatus(int current, int target);
    void setCardColour(int serial, AnswerCardView::Colour c);

    db::DataModule &dm_;
    const exam::TitleLevel level_;
    ScoreDialog &score_;

    // Page state.
    int NowPageCount = 1;   // serial number of the question on screen
    int FristPageCount = 0; // offset of the first page
    int PageCount = 1;      // questions per page
    QString s, scount;      // page and count statements of the question rows
    int JiaoJuan_Flag = 0;  // 1 once the paper has been handed in
    exam::NoticesShown notices;
    bool handInDue_ = false;
    exam::ExamClock clock_{120};
    QElapsedTimer examTime_; // from question 1 on screen to the hand-in

    QWidget *rzpnlTop, *pnlHeader, *pnlQuestion, *pnlBottom;
    QLabel *lblCaption, *Image3, *Label9, *Lbl_Curr_Total, *Lbl_Total;
    QLabel *headerLines[6];
    QLabel *Lbl_right, *Lbl_Error, *label3;
    PictureButton *img2, *btn_Prev, *btn_Next, *btn3, *btn5, *btnMark;
    std::set<int> marked_;
    QProgressBar *ProgressBar1;
    QScrollArea *ScrollBox1;
    pages::PageBrowser *wb1;
    QWidget *cardArea_;
    AnswerCardView *cardView_;
    std::map<int, AnswerCardView::Colour> colours_;
    std::vector<exam::CardPart> cardParts_;
    std::vector<QLabel *> partTitles_;
    QCheckBox *onlyWrong_;
    exam::Paper paper_;
    std::vector<exam::PartListRow> parts_;
    std::exception_ptr openError_;
    KeepAlive keepAlive_{this};
    bool shown_ = false;
};

} // namespace quelvo
