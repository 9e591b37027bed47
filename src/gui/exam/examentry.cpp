/*
 * Chains the exam windows into one sequence. The login window's loginRequested runs the card
 * modally, and the card's startRequested builds an exam window. show brings whichever window is
 * current to the front. exam_ is a QPointer, so it becomes null by itself once the exam window is
 * destroyed.
 */
#include "gui/exam/examentry.h"

#include "gui/exam/candidatecard.h"
#include "gui/exam/examloginwindow.h"
#include "gui/exam/examwindow.h"
#include "gui/exam/scoredialog.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/windowkit.h"

namespace quelvo {

ExamEntry::ExamEntry(db::DataModule &dm)
    : dm_(dm), score_(std::make_unique<ScoreDialog>(dm)), card_(std::make_unique<CandidateCard>()),
      login_(std::make_unique<ExamLoginWindow>()) {
    connect(login_.get(), &ExamLoginWindow::loginRequested, this, [this] { card_->exec(); });
    connect(card_.get(), &CandidateCard::startRequested, this, guarded([this] { start(); }));
}

ExamEntry::~ExamEntry() {
    // An exam window still open goes before the score window it uses.
    delete exam_.data();
}

ExamWindow *ExamEntry::examWindow() const {
    return qobject_cast<ExamWindow *>(exam_.data());
}

void ExamEntry::show() {
    // Falls back to the login window when there is no exam window or it is hidden.
    QWidget *w = exam_;
    if (!w || !w->isVisible())
        w = login_.get();
    if (w->isMinimized() || !w->isVisible())
        w->showFullScreen();
    w->raise();
    w->activateWindow();
}

void ExamEntry::start() {
    login_->close();
    // senior holds when the chosen level is the one item 1 maps to; it picks which notices are
    // shown below.
    const bool senior = card_->titleLevel() == exam::titleLevelOfItem(1);
    auto *exam = new ExamWindow(dm_, card_->titleLevel(), *score_);
    exam_ = exam;
    exam->showFullScreen();
    // showFullScreen can process events that close and delete the window. The QPointer then reads
    // null, and `exam` must not be touched.
    if (!exam_) // closed while it opened
        return;
    if (const std::exception_ptr error = exam->openError()) {
        // The window must not stay on a paper that is missing or half built.
        exam->close();
        std::rethrow_exception(error);
    }

    // The notices come after the window is up, each shown in turn.
    if (senior) {
        showInfo(QStringLiteral(
            "第一部分单选题\r第二部分是多选题\r第三部分是共用题干单选题\r第四部分是案例分析题"));
        showInfo(QStringLiteral("单选题：（每题1个得分点）：以下每道考题有五个备选答案，请选择一个最佳答案"));
    } else {
        showInfo(QStringLiteral("第一部分是多选题\r第二部分是案例分析题"));
        showInfo(
            QStringLiteral("多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确答案，"
                           "多选、少选、漏选均不得分。"));
    }
}

} // namespace quelvo
