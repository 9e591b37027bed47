#include "gui/exam/examwindow.h"

#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/exam/exampage.h"
#include "core/exam/scoring.h"
#include "core/pages/markup.h"
#include "core/pages/pagecommand.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/exam/candidatecard.h"
#include "gui/exam/examhistorywindow.h"
#include "gui/exam/examloginwindow.h"
#include "gui/exam/scoredialog.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace quelvo {

namespace {

constexpr int kBand = 34, kHeader = 64, kBottom = 84;
// The card: six buttons to a row with the same margin on both sides, and beside it the scroll
// bar (5 pixels) and the box's left border, so no button ever sits under the bar.
constexpr int kCardContent =
    2 * exam::kCardLeft + (exam::kCardPerRow - 1) * exam::kCardPitch + exam::kCardButtonWidth;
constexpr int kCardWidth = kCardContent + 5 + 1;
constexpr int kLegendHeight = 40, kPartTitleHeight = 24, kPartGap = 10, kFilterHeight = 26;
constexpr int kButtonWidth = 110, kButtonHeight = 38;

const QString kText = QStringLiteral("color:#263238; font-size:15px; background:transparent;");

QLabel *textLabel(QWidget *parent, const char *name, const QString &text, const QString &style = kText) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(style);
    return l;
}

} // namespace

ExamWindow::ExamWindow(db::DataModule &dm, exam::TitleLevel level, ScoreDialog &score)
    : dm_(dm), score_(score), session_(dm, level) {
    setObjectName(QStringLiteral("Frm_PeopleMachineMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("人机对话"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);
    setStyleSheet(QStringLiteral("#Frm_PeopleMachineMain{background:#eef5fc;}"));
    setAttribute(Qt::WA_StyledBackground);

    // Caption band with the close image.
    auto *band = new QLabel(this);
    band->setPixmap(embeddedPicture(QStringLiteral("TitleBar.jpg")));
    band->setScaledContents(true);
    titleBand = band;
    titleBand->setObjectName(QStringLiteral("rzpnlTop"));
    captionLabel = textLabel(titleBand, "lblCaption", QStringLiteral("人机对话"),
                             QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    captionLabel->setGeometry(14, 0, 300, kBand);
    closeButton = closeImage(titleBand, QStringLiteral("img2"));
    connect(closeButton, &PictureButton::clicked, this, [this] { act(&ExamWindow::closeClicked); });

    // The candidate header: the sample candidate's fixed texts (trailing blanks as printed).
    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("pnlHeader"));
    headerPanel->setAttribute(Qt::WA_StyledBackground);
    headerPanel->setStyleSheet(
        QStringLiteral("#pnlHeader{background:#dcebf9; border-bottom:1px solid #b7cde3;}"));
    const QString header[6] = {QStringLiteral("所在教室：01教室"),      QStringLiteral("姓名：测试考生 "),
                               QStringLiteral("当前场次：XX大学考场 "), QStringLiteral("准考证号：0000001 "),
                               QStringLiteral("包括专业：测试专业"),    QStringLiteral("座位号：0001号")};
    for (int i = 0; i < 6; ++i) {
        headerLines[i] = textLabel(headerPanel, "", header[i],
                                   QStringLiteral("color:#0d47a1; font-size:16px; background:transparent;"));
        headerLines[i]->setObjectName(QStringLiteral("lblHeader%1").arg(i + 1));
    }

    // The question area: the browser over the area image.
    questionPanel = new QWidget(this);
    questionPanel->setObjectName(QStringLiteral("pnlQuestion"));
    pageFrame = new QLabel(questionPanel);
    pageFrame->setObjectName(QStringLiteral("Image3"));
    pageFrame->setStyleSheet(QStringLiteral("background:white; border:1px solid #92b4cf;"));
    browser_ = new pages::PageBrowser(questionPanel);
    browser_->setObjectName(QStringLiteral("wb1"));
    browser_->setCommandParser(
        [](const QString &url) { return pages::parsePageCommand(url, {pages::CommandWord::Answer}); });
    connect(browser_, &pages::PageBrowser::commandArrived, this, &ExamWindow::pageCommand);
    // The keyboard: A–E choose (in the page); ←/→ move as 上一题/下一题 do and M marks, wherever
    // the focus is in the window (examKey); F1 lists the keys.
    browser_->setKeyAnswering(pages::PageBrowser::KeyAnswering::Exam);
    qApp->installEventFilter(this);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        keepAlive_.run([this] {
            showInfo(QStringLiteral("A–E 或 1–5：选择选项\r←：上一题；→：下一题\rM：标记本题，再按取消"));
            focusQuestion();
        });
    });

    // Bottom bar: time line, count line, the four buttons.
    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("pnlBottom"));
    bottomPanel->setAttribute(Qt::WA_StyledBackground);
    bottomPanel->setStyleSheet(
        QStringLiteral("#pnlBottom{background:#dcebf9; border-top:1px solid #b7cde3;}"));
    auto *timeLine = new QWidget(bottomPanel);
    timeLine->setObjectName(QStringLiteral("pnlTime"));
    timeLine->setGeometry(24, 10, 460, 28);
    auto *timeRow = new QHBoxLayout(timeLine);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->addWidget(textLabel(timeLine, "Label7", QStringLiteral("考试总时间是120分钟，剩余时间是：")));
    countdownLabel =
        textLabel(timeLine, "Label9", QStringLiteral("120"),
                  QStringLiteral("color:#c62828; font-size:17px; font-weight:bold; background:transparent;"));
    timeRow->addWidget(countdownLabel);
    timeRow->addWidget(textLabel(timeLine, "Label10", QStringLiteral("分钟")));
    timeRow->addStretch();
    auto *countLine = new QWidget(bottomPanel);
    countLine->setObjectName(QStringLiteral("pnlCount"));
    countLine->setGeometry(24, 46, 460, 28);
    auto *countRow = new QHBoxLayout(countLine);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(0);
    countRow->addWidget(textLabel(countLine, "Label11", QStringLiteral("总题数：")));
    progressBar = new QProgressBar(countLine);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setTextVisible(false);
    progressBar->setFixedSize(200, 16);
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setStyleSheet(
        QStringLiteral("QProgressBar{background:white; border:1px solid #92b4cf; border-radius:3px;}"
                       " QProgressBar::chunk{background:#43a047;}"));
    countRow->addWidget(progressBar);
    countRow->addSpacing(10);
    answeredLabel = textLabel(countLine, "Lbl_Curr_Total", QStringLiteral("0"));
    totalLabel = textLabel(countLine, "Lbl_Total", QStringLiteral("/0"));
    countRow->addWidget(answeredLabel);
    countRow->addWidget(totalLabel);
    countRow->addStretch();

    auto button = [this](const char *name, const char *picture, const char *caption,
                         void (ExamWindow::*handler)()) {
        auto *b = new PictureButton(QLatin1String(name), bottomPanel);
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->resize(kButtonWidth, kButtonHeight);
        b->setCursor(Qt::PointingHandCursor);
        b->setPressOffset(true);
        b->setToolTip(QString::fromUtf8(caption));
        connect(b, &PictureButton::clicked, this, [this, handler] { act(handler); });
        return b;
    };
    previousButton = button("btn_Prev", "ExamPrev.png", "上一题", &ExamWindow::previousClicked);
    nextButton = button("btn_Next", "ExamNext.png", "下一题", &ExamWindow::nextClicked);
    calculatorButton = button("btn3", "ExamCalc.png", "计算器", &ExamWindow::calculatorClicked);
    handInButton = button("btn5", "ExamHandIn.png", "交卷", &ExamWindow::handInClicked);
    markButton = button("btnMark", "ExamMark.png", "标记本题，交卷前可回来（M）", &ExamWindow::markClicked);

    // The answer card: legend, then per part its title and buttons.
    cardScroll = new QScrollArea(this);
    cardScroll->setObjectName(QStringLiteral("ScrollBox1"));
    cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardScroll->setFrameShape(QFrame::NoFrame);
    // A slim scroll bar, so that six buttons to a row keep their places.
    cardScroll->setStyleSheet(
        QStringLiteral("#ScrollBox1{background:#e3eef8; border-left:1px solid #b7cde3;}"
                       " QScrollBar:vertical{width:5px; background:#e3eef8; margin:0;}"
                       " QScrollBar::handle:vertical{background:#90a4ae; min-height:20px; border-radius:2px;}"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height:0;}"));
    cardArea_ = new QWidget;
    cardArea_->setObjectName(QStringLiteral("pnlCard"));
    cardArea_->setAttribute(Qt::WA_StyledBackground);
    cardArea_->setStyleSheet(QStringLiteral("#pnlCard{background:#e3eef8;}"));
    const QString legend = QStringLiteral("font-size:13px; color:#37474f; background:transparent;");
    cardLegendSquare(cardArea_, "pnlRight", "#43a047", 12, 14);
    answeredLegend = textLabel(cardArea_, "Lbl_right", QStringLiteral("已答"), legend);
    answeredLegend->setGeometry(28, 11, 34, 20);
    cardLegendSquare(cardArea_, "pnlError", "#e53935", 66, 14);
    onScreenLegend = textLabel(cardArea_, "Lbl_Error", QStringLiteral("在答"), legend);
    onScreenLegend->setGeometry(82, 11, 34, 20);
    cardLegendSquare(cardArea_, "pnlNone", "#f0f0f0", 120, 14);
    openLegend = textLabel(cardArea_, "label3", QStringLiteral("未答"), legend);
    openLegend->setGeometry(136, 11, 34, 20);
    cardLegendSquare(cardArea_, "pnlMarked", "#8e24aa", 174, 14);
    textLabel(cardArea_, "lblMarked", QStringLiteral("标记"), legend)->setGeometry(190, 11, 34, 20);
    // After the hand-in: the card may show only the wrong and unanswered questions.
    onlyWrong_ = new QCheckBox(QStringLiteral("只看错题"), cardArea_);
    onlyWrong_->setObjectName(QStringLiteral("chkOnlyWrong"));
    onlyWrong_->setGeometry(14, kLegendHeight - 4, 120, 24);
    onlyWrong_->setStyleSheet(QStringLiteral(
        "QCheckBox{font-size:13px; color:#37474f; background:transparent; spacing:6px;}"
        " QCheckBox::indicator{width:13px; height:13px; border:1px solid #8a9bb0; background:white;}"
        " QCheckBox::indicator:checked{background:#1565c0; border-color:#0d47a1;}"));
    onlyWrong_->setFocusPolicy(Qt::NoFocus);
    onlyWrong_->hide();
    connect(onlyWrong_, &QCheckBox::toggled, this, guarded([this] { layoutCard(); }));
    cardArea_->resize(kCardContent, kLegendHeight);
    cardScroll->setWidget(cardArea_);
    cardView_ = new AnswerCardView(cardArea_);
    connect(cardView_, &AnswerCardView::buttonClicked, this, [this](int serial) {
        keepAlive_.run([this, serial] {
            cardClicked(serial);
            focusQuestion();
        });
    });

    // The countdown: one tick a minute from the window's creation, whatever else runs.
    connect(&session_.clock(), &exam::ExamClock::minutePassed, this, guarded([this] { minutePassed(); }));

    layOut();
}

void ExamWindow::act(void (ExamWindow::*handler)()) {
    keepAlive_.run([this, handler] {
        (this->*handler)();
        focusQuestion();
    });
}

void ExamWindow::focusQuestion() {
    if (!isVisible() || QApplication::activeModalWidget())
        return;
    activateWindow();
    browser_->setFocus(Qt::OtherFocusReason);
}

bool ExamWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this && !QApplication::activeModalWidget())
        return examKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool ExamWindow::examKey(QKeyEvent *e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool next = e->key() == Qt::Key_Right;
        // As the button would: nothing past the first or the last question.
        if (!e->isAutoRepeat() && (next ? nextButton : previousButton)->isEnabled())
            act(next ? &ExamWindow::nextClicked : &ExamWindow::previousClicked);
        return true;
    }
    case Qt::Key_M:
        if (!e->isAutoRepeat())
            act(&ExamWindow::markClicked);
        return true;
    default:
        return false;
    }
}

void ExamWindow::layOut() {
    const int w = width(), h = height();
    titleBand->setGeometry(0, 0, w, kBand);
    closeButton->move(w - 34, 4);
    headerPanel->setGeometry(0, kBand, w, kHeader);
    const int column = std::max(1, (w - kCardWidth - 48) / 3);
    for (int i = 0; i < 6; ++i)
        headerLines[i]->setGeometry(24 + (i % 3) * column, 6 + (i / 3) * 28, column, 26);

    const int top = kBand + kHeader;
    cardScroll->setGeometry(w - kCardWidth, top, kCardWidth, std::max(0, h - top));
    cardArea_->resize(kCardContent, std::max(cardArea_->height(), cardScroll->height()));

    const int panelWidth = std::max(0, w - kCardWidth);
    const int panelHeight = std::max(0, h - top - kBottom);
    questionPanel->setGeometry(0, top, panelWidth, panelHeight);
    pageFrame->setGeometry(10, 10, std::max(0, panelWidth - 20), std::max(0, panelHeight - 20));
    // The browser over the area image: 20 pixels in from the panel's left edge, the panel's width
    // less 40, the image's top and height.
    browser_->setGeometry(20, pageFrame->y(), std::max(0, panelWidth - 40), pageFrame->height());

    bottomPanel->setGeometry(0, h - kBottom, panelWidth, kBottom);
    int x = panelWidth - 24 - kButtonWidth;
    for (PictureButton *b : {handInButton, calculatorButton, markButton, nextButton, previousButton}) {
        b->move(x, (kBottom - kButtonHeight) / 2);
        x -= kButtonWidth + 14;
    }
}

void ExamWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    layOut();
}

void ExamWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    fitFullScreen(this);
    raise();
    activateWindow();
    // The opening runs to its end while the window is being shown, so that the start sequence's
    // messages come after question 1. The opener looks at openError() and closes the window: it
    // must not stay on a paper that is missing or half built.
    keepAlive_.run([this] {
        try {
            openPaper();
        } catch (...) {
            openError_ = std::current_exception();
        }
    });
}

void ExamWindow::closeEvent(QCloseEvent *e) {
    if (keepAlive_.deferClose(e))
        return;
    QWidget::closeEvent(e);
}

void ExamWindow::openPaper() {
    const std::optional<exam::ExamPage> first = session_.open();
    buildAnswerCard();
    totalLabel->setText(QStringLiteral("/") + QString::number(session_.total()));
    progressBar->setMaximum(int(std::max<qint64>(session_.total(), 1)));
    if (first) {
        showPage(*first);
        showState();
    }
    layOut();
}

void ExamWindow::buildAnswerCard() {
    int part = 0;
    for (const exam::CardPart &p : session_.card()) {
        QLabel *title =
            textLabel(cardArea_, "", p.title,
                      QStringLiteral("color:palette(window-text); font-size:14px; font-weight:bold;"
                                     " background:transparent;"));
        title->setObjectName(QStringLiteral("lblPart%1").arg(++part));
        title->show();
        partTitles_.push_back(title);
        for (const exam::CardButton &b : p.buttons) {
            cardView_->addButton(b.number, b.caption, QRect());
            colours_[b.number] = AnswerCardView::Plain;
        }
    }
    layoutCard();
}

void ExamWindow::layoutCard() {
    // In review with 只看错题 ticked, the questions answered right leave the card.
    const bool onlyWrong = session_.handedIn() && onlyWrong_->isChecked();
    int y = kLegendHeight + (session_.handedIn() ? kFilterHeight : 0);
    const std::vector<exam::CardPart> &parts = session_.card();
    for (size_t i = 0; i < parts.size(); ++i) {
        int k = 0;
        const int titleTop = y;
        y += kPartTitleHeight;
        for (const exam::CardButton &b : parts[i].buttons) {
            QPushButton *button = cardView_->button(b.number);
            const bool shown = !onlyWrong || cardColour(b.number) != AnswerCardView::Green;
            if (!button)
                continue;
            button->setVisible(shown);
            if (!shown)
                continue;
            button->setGeometry(exam::kCardLeft + (k % exam::kCardPerRow) * exam::kCardPitch,
                                y + (k / exam::kCardPerRow) * exam::kCardPitch, exam::kCardButtonWidth,
                                exam::kCardButtonHeight);
            ++k;
        }
        QLabel *title = partTitles_[i];
        title->setVisible(k > 0 || !onlyWrong);
        if (title->isVisibleTo(cardArea_)) {
            title->setGeometry(exam::kCardLeft, titleTop, kCardContent - 2 * exam::kCardLeft,
                               kPartTitleHeight);
            const int rows = (k + exam::kCardPerRow - 1) / exam::kCardPerRow;
            y += rows * exam::kCardPitch + kPartGap;
        } else {
            y = titleTop;
        }
    }
    cardArea_->resize(kCardContent, std::max(y, cardScroll->height()));
}

AnswerCardView::Colour ExamWindow::cardColour(int serial) const {
    const auto it = colours_.find(serial);
    return it == colours_.end() ? AnswerCardView::Plain : it->second;
}

void ExamWindow::setCardColour(int serial, AnswerCardView::Colour c) {
    if (!cardView_->button(serial))
        return;
    colours_[serial] = c;
    cardView_->setColour(serial, c);
}

// ---- pages and state ---------------------------------------------------------------------

void ExamWindow::showPage(const exam::ExamPage &page) {
    pages::loadAnswerPage(browser_, page.body, page.targets);
    // In review the answer block also shows the explanation, added once the page is there.
    if (session_.handedIn()) {
        const QString explain = pages::examExplanationHtml(page.explain);
        if (!explain.isEmpty())
            browser_->callWhenLoaded(QStringLiteral("showExplanation"),
                                     {pages::answerResultId(page.serial), explain});
    }
}

bool ExamWindow::showMove(const exam::Move &move) {
    for (exam::PartNotice n : move.notices)
        notice(exam::noticeText(n));
    if (move.blocked) {
        notice(exam::kLeavePartMessage);
        return false;
    }
    // A page that could not be read ends the action silently: the question on screen stays.
    if (!move.page)
        return false;
    showPage(*move.page);
    showState();
    return true;
}

void ExamWindow::showState() {
    nextButton->setEnabled(session_.canGoForward());
    previousButton->setEnabled(session_.canGoBack());
    for (const auto &[serial, mark] : session_.cardMarks())
        setCardColour(serial, mark == exam::CardMark::Marked     ? AnswerCardView::Marked
                              : mark == exam::CardMark::Answered ? AnswerCardView::Green
                              : mark == exam::CardMark::OnScreen ? AnswerCardView::Red
                              : mark == exam::CardMark::Right    ? AnswerCardView::Green
                              : mark == exam::CardMark::Wrong    ? AnswerCardView::Red
                                                                 : AnswerCardView::Plain);
    answeredLabel->setText(QString::number(session_.answered()));
    progressBar->setValue(int(std::min<qint64>(session_.answered(), progressBar->maximum())));
}

void ExamWindow::markClicked() {
    if (session_.toggleMark())
        showState();
}

// ---- moves --------------------------------------------------------------------------------

void ExamWindow::nextClicked() {
    showMove(session_.next());
}

void ExamWindow::previousClicked() {
    showMove(session_.previous());
}

void ExamWindow::cardClicked(int serial) {
    showMove(session_.moveTo(serial));
}

// ---- answers ------------------------------------------------------------------------------

void ExamWindow::pageCommand(const pages::PageCommand &cmd) {
    // After the hand-in nothing is recorded. The answer and its result were read from the page
    // that sent the command; when that question's page had been replaced before they could be
    // read, nothing is recorded (never another question's answer).
    if (!cmd.valid || session_.handedIn() || !cmd.valuesFound)
        return;
    keepAlive_.run([this, cmd] {
        if (session_.answer(int(cmd.id), cmd.value(0).toUpper(), cmd.value(1)))
            showState();
    });
}

void ExamWindow::notice(const QString &text) {
    if (!handInDue_)
        showInfo(text);
    focusQuestion();
}

// ---- countdown, calculator, hand-in, closing ----------------------------------------------

void ExamWindow::minutePassed() {
    if (session_.handedIn())
        return; // the clock stopped at the hand-in
    const int minutes = session_.clock().minutesLeft();
    countdownLabel->setText(QString::number(minutes));
    if (minutes == 0) {
        // Time is up: a notice still open is closed and no new one is shown, so the hand-in
        // follows as soon as the action in progress (if any) has ended.
        handInDue_ = true;
        closeOpenMessageBoxes();
        act(&ExamWindow::handInClicked);
    }
}

void ExamWindow::calculatorClicked() {
    openConfiguredProgram(Settings::calculator(), QStringLiteral("[Programs] Calculator"), QString());
}

void ExamWindow::handInClicked() {
    const bool byClock = handInDue_;
    handInDue_ = false;
    if (session_.handedIn()) {
        showInfo(QStringLiteral("已交卷，不允许重复交卷！"));
        return;
    }
    // The candidate's own hand-in is confirmed; the countdown's at 0 asks nothing.
    if (!byClock) {
        const exam::HandInCheck check = session_.checkHandIn();
        if (askYesNo(check.question) != 6 || !isVisible() || handInDue_) {
            // 否 takes the candidate to the first unanswered question (as its card button would,
            // so the part rules still decide), or else to the first marked one.
            if (isVisible() && !handInDue_ && !session_.handedIn() && check.returnTo != 0 &&
                check.returnTo != session_.current())
                cardClicked(check.returnTo);
            return; // 否, or the window went (or time ran out and its own hand-in follows)
        }
    }
    const exam::HandInResult result = session_.handIn();

    // The score window, over this one; leaving it starts the review.
    ScoreDialog *score = &score_;
    const QMetaObject::Connection history =
        connect(score, &ScoreDialog::historyRequested, this,
                guarded([this, score] { ExamHistoryWindow::openOver(dm_, score); }));
    QPointer<ExamWindow> self(this);
    score->showResult(result, this);
    disconnect(history);
    if (!self)
        return;
    // The question on screen shows its answer at once, as every page does from now on; the whole
    // card can be walked, green for right and red for wrong, and it may show only what went wrong.
    answeredLegend->setText(QStringLiteral("正确"));
    onScreenLegend->setText(QStringLiteral("错误"));
    if (const std::optional<exam::ExamPage> page = session_.currentPage())
        showPage(*page);
    showState();
    onlyWrong_->show();
    layoutCard();
}

void ExamWindow::closeClicked() {
    // Closes at once: no question, no hand-in; the paper and its answers stay in the scratch
    // tables until the next exam.
    close();
}

} // namespace quelvo
