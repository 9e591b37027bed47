#pragma once
// The simulated exam's windows for the run: the login window, the candidate card and the score
// window are made once and reused; an exam window is made for each exam and frees itself when
// closed. The entry leads from one to the next: login → card → exam window → score window.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace quelvo {

namespace db {
class DataModule;
}
class ScoreDialog;
class ExamLoginWindow;
class ExamWindow;
class CandidateCard;

class ExamEntry : public QObject {
    Q_OBJECT
public:
    explicit ExamEntry(db::DataModule &dm);
    ~ExamEntry() override;

    // The toolbar's 人机对话: the login window, shown without blocking and brought to the front;
    // while an exam window is open, that window instead (one exam at a time, since every start
    // rebuilds the one paper in the scratch tables).
    void show();

    ExamLoginWindow &login() const { return *login_; }
    CandidateCard &card() const { return *card_; }
    ScoreDialog &score() const { return *score_; }
    // The exam window of the running exam; null when there is none.
    ExamWindow *examWindow() const;

private:
    // 开始考试 on the card: the login window closes, a fresh paper of the chosen level is drawn
    // in a new exam window, and the part notices follow its first question.
    void start();

    db::DataModule &dm_;
    std::unique_ptr<ScoreDialog> score_;
    std::unique_ptr<CandidateCard> card_;
    std::unique_ptr<ExamLoginWindow> login_;
    QPointer<QWidget> exam_;
};

} // namespace quelvo
