#pragma once
#include "core/base/preferences.h"
#include "core/base/runvalues.h"
#include "core/practice/answercard.h"
#include "core/practice/commands.h"
#include "core/practice/context.h"
#include "core/practice/practiceset.h"
#include "core/practice/reviewpage.h"
#include <QElapsedTimer>
#include <QTimer>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "gui/kit/windowkit.h"

class QComboBox;

namespace quelvo {

class PictureButton;
namespace pages {
class PageBrowser;
}

// The practice window: one chapter as one page in the browser browser_, and beside it the answer card
// with one numbered button per question, coloured as the user answers. Not modal; several can
// be open at once, each with its own chapter, page and card. Freed when closed.
class PracticeWindow : public QWidget {
    Q_OBJECT
public:
    // The most questions one review page holds; more come batch by batch (下一批).
    static constexpr size_t kReviewBatch = 100;
    // `ctx` is this window's own copy of the chapter it opens; `statusText` goes in the status
    // bar's first panel (empty: the bar's standard text stays).
    PracticeWindow(db::DataModule &dm, const RunValues &run, const practice::PracticeContext &ctx,
                   const QString &statusText = QString());
    // The review window (今日复习): the questions `due`, numbered down one page, each answer a
    // review of the question's schedule. With `source` 错题重练 it is the window of the mistakes
    // chosen to practise again ("错题重练（N题）").
    PracticeWindow(db::DataModule &dm, const RunValues &run, const std::vector<records::QuestionKey> &due,
                   const QString &statusText = QString(),
                   records::AnswerSource source = records::AnswerSource::Review);

    // A practice set (组卷练习, 随机练习): `set` numbered down one page titled `title`; each answer
    // counts for its chapter. Once every question is answered (or the time limit of `request`
    // runs out) the result is shown, and 再做一遍 starts the same set over.
    PracticeWindow(db::DataModule &dm, const RunValues &run, const practice::SetRequest &request,
                   std::vector<practice::SetQuestion> set, const QString &title,
                   const QString &statusText = QString());

    const practice::PracticeContext &context() const { return ctx_; }
    // A practice set's questions in the page's order; empty for other windows.
    const std::vector<practice::SetQuestion> &setQuestions() const { return set_; }
    // A practice set's time limit ("tmrSet", single shot; tests let it run out early).
    QTimer &setClock() { return setClock_; }
    // The answer card: each question open, right or wrong as last answered.
    const practice::AnswerCard &card() const { return card_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The window around the page; `review` leaves out what only a chapter has.
    void build(const RunValues &run, const QString &statusText, bool review);
    void firstShown();
    void layoutFrame();
    void setCounter(QLabel *label, const QString &text);
    void cardMarked(int number, practice::AnswerCard::State state);
    // Creates card buttons 1…total ("Dy_panel" + n) in the card's grid.
    void generalPanel(int total);
    // Handlers of the controls and the page.
    void cardClicked(QPushButton *button);
    void imgCloseClick();
    void imgMaxClick();
    void imgMinClick();
    void pageCommand(const pages::PageCommand &cmd);
    // The chapter's kept answers: the card and counters at once, the page's options once it
    // has loaded.
    void restoreKeptAnswers();
    // The window's chrome in the colours of `theme` (its pages follow the theme themselves).
    void applyWindowTheme(prefs::PageTheme theme);
    // The script that brings question `n` of the card into view.
    void showQuestion(int n);
    // 重新练习: after a confirmation, forgets the chapter's answers and starts the page over.
    void btnRestartClick();
    // The questions of the review page answered wrong (at the end of a session they are offered
    // again), and 再练一遍答错的 N 题: a new page of them, a new card and a new session.
    std::vector<records::QuestionKey> missed() const;
    void btnRetryWrongClick();
    // 下一批: the next batch of the review's questions.
    void btnNextBatchClick();
    // Puts `questions` on a new review page with a new card and a new session.
    void loadReviewPage(const std::vector<records::QuestionKey> &questions);
    void showReviewButtons();
    // A practice set: its page with a new card, a new session and its clock; its end and result.
    void loadSetPage();
    void endSet(bool timeUp);
    void btnSetAgainClick();
    // 加入复习 of card button `number` (0: the question answered last), and its message.
    void addToReview(int number);

    practice::AnswerCard card_;
    db::DataModule &dm_;
    practice::PracticeContext ctx_;
    TitleBar *titleBar_;
    QWidget *rzpnlTop, *pnl6, *bottomBar, *statusBar;
    QLabel *Lbl_Title, *Lbl_Result, *Lbl_Not_Result, *LblTotal;
    QLabel *statusPanels[4];
    PictureButton *imgMin, *imgMax, *imgClose;
    QScrollArea *cardScroll;
    pages::PageBrowser *browser_;
    QWidget *cardArea_;
    AnswerCardView *cardView_;
    QPushButton *btnRestart_ = nullptr;
    QPushButton *btnRetryWrong_ = nullptr; // review windows: shown once every question is answered
    QPushButton *btnNextBatch_ = nullptr;  // review windows with more questions than one page holds
    std::vector<records::QuestionKey> laterBatches_;
    QPushButton *btnSmaller_ = nullptr, *btnLarger_ = nullptr;
    QComboBox *themeBox_ = nullptr;
    // Card number → element of the items written without a numbered box.
    std::map<int, QString> unboxed_;
    // The review page, when this is the review window, and where its answers are kept from.
    std::optional<practice::ReviewPage> review_;
    records::AnswerSource source_ = records::AnswerSource::Practice;
    // A practice set: its questions (in the page's order), its time limit, its clock and result.
    std::vector<practice::SetQuestion> set_;
    int setMinutes_ = 0;
    QElapsedTimer setTime_;
    QTimer setClock_;
    bool setEnded_ = true;
    QLabel *lblSetResult_ = nullptr;
    QPushButton *btnSetAgain_ = nullptr;
    records::MarkHooks hooks_;
    std::unique_ptr<practice::PracticeCommands> commands_;
    // A command's message box or window is modal: the window stays whole until it is closed.
    KeepAlive keepAlive_{this};
    bool shown_ = false;
};

} // namespace quelvo
