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

QWidget *legendBox(QWidget *parent, const char *name, const char *colour, int x, int y) {
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, 14, 14);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("background:%1; border:1px solid #8a9bb0;").arg(QLatin1String(colour)));
    return w;
}

} // namespace

ExamWindow::ExamWindow(db::DataModule &dm, exam::TitleLevel level, ScoreDialog &score)
    : dm_(dm), level_(level), score_(score) {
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
    rzpnlTop = band;
    rzpnlTop->setObjectName(QStringLiteral("rzpnlTop"));
    lblCaption = textLabel(rzpnlTop, "lblCaption", QStringLiteral("人机对话"),
                           QStringLiteral("color:white; font-weight:bold; font-size:15px;"));
    lblCaption->setGeometry(14, 0, 300, kBand);
    img2 = closeImage(rzpnlTop, QStringLiteral("img2"));
    connect(img2, &PictureButton::clicked, this, [this] { act(&ExamWindow::img2Click); });

    // The candidate header: the sample candidate's fixed texts (trailing blanks as printed).
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setAttribute(Qt::WA_StyledBackground);
    pnlHeader->setStyleSheet(
        QStringLiteral("#pnlHeader{background:#dcebf9; border-bottom:1px solid #b7cde3;}"));
    const QString header[6] = {QStringLiteral("所在教室：01教室"),      QStringLiteral("姓名：测试考生 "),
                               QStringLiteral("当前场次：XX大学考场 "), QStringLiteral("准考证号：0000001 "),
                               QStringLiteral("包括专业：测试专业"),    QStringLiteral("座位号：0001号")};
    for (int i = 0; i < 6; ++i) {
        headerLines[i] = textLabel(pnlHeader, "", header[i],
                                   QStringLiteral("color:#0d47a1; font-size:16px; background:transparent;"));
        headerLines[i]->setObjectName(QStringLiteral("lblHeader%1").arg(i + 1));
    }

    // The question area: the browser over the area image.
    pnlQuestion = new QWidget(this);
    pnlQuestion->setObjectName(QStringLiteral("pnlQuestion"));
    Image3 = new QLabel(pnlQuestion);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setStyleSheet(QStringLiteral("background:white; border:1px solid #92b4cf;"));
    wb1 = new pages::PageBrowser(pnlQuestion);
    wb1->setObjectName(QStringLiteral("wb1"));
    wb1->setCommandParser(
        [](const QString &url) { return pages::parsePageCommand(url, {pages::CommandWord::Answer}); });
    connect(wb1, &pages::PageBrowser::commandArrived, this, &ExamWindow::wb1BeforeNavigate2);
    // The keyboard: A–E choose (in the page); ←/→ move as 上一题/下一题 do and M marks, wherever
    // the focus is in the window (examKey); F1 lists the keys.
    wb1->setKeyAnswering(pages::PageBrowser::KeyAnswering::Exam);
    qApp->installEventFilter(this);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        keepAlive_.run([this] {
            showInfo(QStringLiteral("A–E 或 1–5：选择选项\r←：上一题；→：下一题\rM：标记本题，再按取消"));
            focusQuestion();
        });
    });

    // Bottom bar: time line, count line, the four buttons.
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAttribute(Qt::WA_StyledBackground);
    pnlBottom->setStyleSheet(QStringLiteral("#pnlBottom{background:#dcebf9; border-top:1px solid #b7cde3;}"));
    auto *timeLine = new QWidget(pnlBottom);
    timeLine->setObjectName(QStringLiteral("pnlTime"));
    timeLine->setGeometry(24, 10, 460, 28);
    auto *timeRow = new QHBoxLayout(timeLine);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->addWidget(textLabel(timeLine, "Label7", QStringLiteral("考试总时间是120分钟，剩余时间是：")));
    Label9 =
        textLabel(timeLine, "Label9", QStringLiteral("120"),
                  QStringLiteral("color:#c62828; font-size:17px; font-weight:bold; background:transparent;"));
    timeRow->addWidget(Label9);
    timeRow->addWidget(textLabel(timeLine, "Label10", QStringLiteral("分钟")));
    timeRow->addStretch();
    auto *countLine = new QWidget(pnlBottom);
    countLine->setObjectName(QStringLiteral("pnlCount"));
    countLine->setGeometry(24, 46, 460, 28);
    auto *countRow = new QHBoxLayout(countLine);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(0);
    countRow->addWidget(textLabel(countLine, "Label11", QStringLiteral("总题数：")));
    ProgressBar1 = new QProgressBar(countLine);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(200, 16);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar{background:white; border:1px solid #92b4cf; border-radius:3px;}"
                       " QProgressBar::chunk{background:#43a047;}"));
    countRow->addWidget(ProgressBar1);
    countRow->addSpacing(10);
    Lbl_Curr_Total = textLabel(countLine, "Lbl_Curr_Total", QStringLiteral("0"));
    Lbl_Total = textLabel(countLine, "Lbl_Total", QStringLiteral("/0"));
    countRow->addWidget(Lbl_Curr_Total);
    countRow->addWidget(Lbl_Total);
    countRow->addStretch();

    auto button = [this](const char *name, const char *picture, const char *caption,
                         void (ExamWindow::*handler)()) {
        auto *b = new PictureButton(QLatin1String(name), pnlBottom);
        b->setPicture(embeddedPicture(QLatin1String(picture)));
        b->resize(kButtonWidth, kButtonHeight);
        b->setCursor(Qt::PointingHandCursor);
        b->setPressOffset(true);
        b->setToolTip(QString::fromUtf8(caption));
        connect(b, &PictureButton::clicked, this, [this, handler] { act(handler); });
        return b;
    };
    btn_Prev = button("btn_Prev", "ExamPrev.png", "上一题", &ExamWindow::btn_PrevClick);
    btn_Next = button("btn_Next", "ExamNext.png", "下一题", &ExamWindow::btn_NextClick);
    btn3 = button("btn3", "ExamCalc.png", "计算器", &ExamWindow::btn3Click);
    btn5 = button("btn5", "ExamHandIn.png", "交卷", &ExamWindow::btn5Click);
    btnMark = button("btnMark", "ExamMark.png", "标记本题，交卷前可回来（M）", &ExamWindow::btnMarkClick);

    // The answer card: legend, then per part its title and buttons.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // A slim scroll bar, so that six buttons to a row keep their places.
    ScrollBox1->setStyleSheet(
        QStringLiteral("#ScrollBox1{background:#e3eef8; border-left:1px solid #b7cde3;}"
                       " QScrollBar:vertical{width:5px; background:#e3eef8; margin:0;}"
                       " QScrollBar::handle:vertical{background:#90a4ae; min-height:20px; border-radius:2px;}"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height:0;}"));
    cardArea_ = new QWidget;
    cardArea_->setObjectName(QStringLiteral("pnlCard"));
    cardArea_->setAttribute(Qt::WA_StyledBackground);
    cardArea_->setStyleSheet(QStringLiteral("#pnlCard{background:#e3eef8;}"));
    const QString legend = QStringLiteral("font-size:13px; color:#37474f; background:transparent;");
    legendBox(cardArea_, "pnlRight", "#43a047", 12, 14);
    Lbl_right = textLabel(cardArea_, "Lbl_right", QStringLiteral("已答"), legend);
    Lbl_right->setGeometry(28, 11, 34, 20);
    legendBox(cardArea_, "pnlError", "#e53935", 66, 14);
    Lbl_Error = textLabel(cardArea_, "Lbl_Error", QStringLiteral("在答"), legend);
    Lbl_Error->setGeometry(82, 11, 34, 20);
    legendBox(cardArea_, "pnlNone", "#f0f0f0", 120, 14);
    label3 = textLabel(cardArea_, "label3", QStringLiteral("未答"), legend);
    label3->setGeometry(136, 11, 34, 20);
    legendBox(cardArea_, "pnlMarked", "#8e24aa", 174, 14);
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
    ScrollBox1->setWidget(cardArea_);
    cardView_ = new AnswerCardView(cardArea_);
    connect(cardView_, &AnswerCardView::buttonClicked, this, [this](int serial) {
        keepAlive_.run([this, serial] {
            BtnOnclick(serial);
            focusQuestion();
        });
    });

    // The countdown: one tick a minute from the window's creation, whatever else runs.
    connect(&clock_, &exam::ExamClock::minutePassed, this, guarded([this] { tmrtime1Timer(); }));

    FormResize();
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
    wb1->setFocus(Qt::OtherFocusReason);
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
        if (!e->isAutoRepeat() && (next ? btn_Next : btn_Prev)->isEnabled())
            act(next ? &ExamWindow::btn_NextClick : &ExamWindow::btn_PrevClick);
        return true;
    }
    case Qt::Key_M:
        if (!e->isAutoRepeat())
            act(&ExamWindow::btnMarkClick);
        return true;
    default:
        return false;
    }
}

void ExamWindow::FormResize() {
    const int w = width(), h = height();
    rzpnlTop->setGeometry(0, 0, w, kBand);
    img2->move(w - 34, 4);
    pnlHeader->setGeometry(0, kBand, w, kHeader);
    const int column = std::max(1, (w - kCardWidth - 48) / 3);
    for (int i = 0; i < 6; ++i)
        headerLines[i]->setGeometry(24 + (i % 3) * column, 6 + (i / 3) * 28, column, 26);

    const int top = kBand + kHeader;
    ScrollBox1->setGeometry(w - kCardWidth, top, kCardWidth, std::max(0, h - top));
    cardArea_->resize(kCardContent, std::max(cardArea_->height(), ScrollBox1->height()));

    const int panelWidth = std::max(0, w - kCardWidth);
    const int panelHeight = std::max(0, h - top - kBottom);
    pnlQuestion->setGeometry(0, top, panelWidth, panelHeight);
    Image3->setGeometry(10, 10, std::max(0, panelWidth - 20), std::max(0, panelHeight - 20));
    // The browser over the area image: 20 pixels in from the panel's left edge, the panel's width
    // less 40, the image's top and height.
    wb1->setGeometry(20, Image3->y(), std::max(0, panelWidth - 40), Image3->height());

    pnlBottom->setGeometry(0, h - kBottom, panelWidth, kBottom);
    int x = panelWidth - 24 - kButtonWidth;
    for (PictureButton *b : {btn5, btn3, btnMark, btn_Next, btn_Prev}) {
        b->move(x, (kBottom - kButtonHeight) / 2);
        x -= kButtonWidth + 14;
    }
}

void ExamWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    FormResize();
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
            FormShow();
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

void ExamWindow::FormShow() {
    JiaoJuan_Flag = 0;
    examTime_.start();
    notices = exam::NoticesShown();

    db::DataModule &dm = dm_;
    paper_ = exam::buildPaper(dm, level_);
    // The part list selected with the paper; the card and the hand-in walk this copy.
    parts_ = exam::readPartList(dm.Qry_Problem_Config);
    buildAnswerCard();

    s = exam::kQuestionRowsSql;
    scount = exam::kQuestionCountSql;
    FristPageCount = 0;
    NowPageCount = 1;
    PageCount = 1;

    const qint64 total = Pub_TotalRec();
    Lbl_Total->setText(QStringLiteral("/") + QString::number(total));
    ProgressBar1->setMaximum(int(std::max<qint64>(total, 1)));

    if (Pub_FirstPage()) {
        setCardColour(1, AnswerCardView::Red);
        btn_Prev->setEnabled(false);
        try {
            btn_Next->setEnabled(Pub_TotalPage() != 1);
        } catch (const std::exception &) {
            // The page count could not be read: the buttons stay as they are.
        }
    }
    FormResize();
}

void ExamWindow::buildAnswerCard() {
    cardParts_ = exam::answerCard(dm_, parts_, paper_.level);
    int part = 0;
    for (const exam::CardPart &p : cardParts_) {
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
    const bool onlyWrong = JiaoJuan_Flag == 1 && onlyWrong_->isChecked();
    int y = kLegendHeight + (JiaoJuan_Flag == 1 ? kFilterHeight : 0);
    for (size_t i = 0; i < cardParts_.size(); ++i) {
        int k = 0;
        const int titleTop = y;
        y += kPartTitleHeight;
        for (const exam::CardButton &b : cardParts_[i].buttons) {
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
    cardArea_->resize(kCardContent, std::max(y, ScrollBox1->height()));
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

// ---- pages --------------------------------------------------------------------------------

qint64 ExamWindow::Pub_TotalRec() {
    db::Query q(dm_.connection, QStringLiteral("ExamTotal"));
    return q.scalar(scount);
}

qint64 ExamWindow::Pub_TotalPage() {
    return qint64(std::llround(double(Pub_TotalRec()) / double(PageCount)));
}

bool ExamWindow::SingleProblem(const QString &statement) {
    // The exam's page loading fails silently: the page on screen and the page number stay.
    try {
        const exam::ExamPage page = exam::examPage(dm_, statement, JiaoJuan_Flag == 1);
        pages::loadAnswerPage(wb1, page.body, page.targets);
        // In review the answer block also shows the explanation, added once the page is there.
        const QString explain =
            JiaoJuan_Flag == 1 ? pages::examExplanationScript(page.serial, page.explain) : QString();
        if (!explain.isEmpty())
            wb1->execScriptWhenLoaded(explain);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool ExamWindow::Pub_FirstPage() {
    if (!SingleProblem(exam::pageStatement(FristPageCount, PageCount)))
        return false;
    NowPageCount = 1;
    return true;
}

bool ExamWindow::Pub_NextPage() {
    if (!SingleProblem(exam::pageStatement(qint64(PageCount) * NowPageCount, PageCount)))
        return false;
    ++NowPageCount;
    return true;
}

bool ExamWindow::Pub_PriPage() {
    if (!SingleProblem(exam::pageStatement(qint64(NowPageCount - 2) * PageCount, PageCount)))
        return false;
    --NowPageCount;
    return true;
}

bool ExamWindow::Pub_curragePage() {
    return SingleProblem(exam::pageStatement(NowPageCount - 1, PageCount));
}

void ExamWindow::PageStatus() {
    qint64 pages;
    try {
        pages = Pub_TotalPage();
    } catch (const std::exception &) {
        return; // the rest of the action ends silently
    }
    btn_Next->setEnabled(NowPageCount != pages);
    btn_Prev->setEnabled(NowPageCount >= 2);
    // After the hand-in the card keeps the review's right/wrong colours.
    if (JiaoJuan_Flag == 1)
        return;
    for (const exam::QuestionState &q : exam::questionStates(dm_, false))
        setCardColour(q.serial, restingColour(q.serial, q.state != exam::Unanswered));
    if (!marked_.count(NowPageCount))
        setCardColour(NowPageCount, AnswerCardView::Red);
}

AnswerCardView::Colour ExamWindow::restingColour(int serial, bool answered) const {
    return marked_.count(serial) ? AnswerCardView::Marked
           : answered            ? AnswerCardView::Green
                                 : AnswerCardView::Plain;
}

void ExamWindow::btnMarkClick() {
    if (JiaoJuan_Flag == 1)
        return;
    const int serial = NowPageCount;
    if (!marked_.erase(serial))
        marked_.insert(serial);
    bool answered = false;
    for (const exam::QuestionState &q : exam::questionStates(dm_, false))
        if (q.serial == serial)
            answered = q.state != exam::Unanswered;
    // The question on screen shows its mark at once; unmarked, it is the one being answered.
    setCardColour(serial,
                  marked_.count(serial) || answered ? restingColour(serial, answered) : AnswerCardView::Red);
}

// ---- moves --------------------------------------------------------------------------------

bool ExamWindow::answerStatus(int current, int target) {
    if (JiaoJuan_Flag == 1)
        return false; // the review moves freely, without notices
    const exam::MoveVerdict v = exam::answerStatus(current, target, exam::readPartCounts(dm_), notices);
    notices = v.shown;
    for (exam::PartNotice n : v.notices)
        notice(exam::noticeText(n));
    return v.blocked;
}

void ExamWindow::btn_NextClick() {
    if (answerStatus(NowPageCount, NowPageCount + 1)) {
        notice(exam::kLeavePartMessage);
        return;
    }
    if (Pub_NextPage())
        PageStatus();
}

void ExamWindow::btn_PrevClick() {
    if (answerStatus(NowPageCount, NowPageCount - 1)) {
        notice(exam::kLeavePartMessage);
        return;
    }
    if (Pub_PriPage())
        PageStatus();
}

void ExamWindow::BtnOnclick(int serial) {
    if (answerStatus(NowPageCount, serial)) {
        notice(exam::kLeavePartMessage);
        return;
    }
    const int before = NowPageCount;
    NowPageCount = serial;
    if (!Pub_curragePage()) {
        NowPageCount = before;
        return;
    }
    PageStatus();
}

// ---- answers ------------------------------------------------------------------------------

void ExamWindow::wb1BeforeNavigate2(const pages::PageCommand &cmd) {
    // After the hand-in nothing is recorded. The answer and its result were read from the page
    // that sent the command; when that question's page had been replaced before they could be
    // read, nothing is recorded (never another question's answer).
    if (!cmd.valid || JiaoJuan_Flag == 1 || !cmd.valuesFound)
        return;
    keepAlive_.run([this, cmd] {
        if (JiaoJuan_Flag == 1)
            return;
        AnswerScore(int(cmd.id), cmd.value(0).toUpper(), cmd.value(1));
    });
}

void ExamWindow::AnswerScore(int page, const QString &answer, const QString &result) {
    const exam::Recorded r = exam::recordAnswer(dm_, page, result, answer);
    // Every box unticked again: the question is open again, as the one being answered.
    setCardColour(page, r.state != exam::Unanswered ? restingColour(page, true)
                        : marked_.count(page)       ? AnswerCardView::Marked
                                                    : AnswerCardView::Red);
    Lbl_Curr_Total->setText(QString::number(r.answered));
    ProgressBar1->setValue(int(std::min<qint64>(r.answered, ProgressBar1->maximum())));
}

void ExamWindow::notice(const QString &text) {
    if (!handInDue_)
        showInfo(text);
    focusQuestion();
}

// ---- countdown, calculator, hand-in, closing ----------------------------------------------

void ExamWindow::tmrtime1Timer() {
    if (JiaoJuan_Flag == 1)
        return; // the clock stopped at the hand-in
    const int minutes = clock_.minutesLeft();
    Label9->setText(QString::number(minutes));
    if (minutes == 0) {
        // Time is up: a notice still open is closed and no new one is shown, so the hand-in
        // follows as soon as the action in progress (if any) has ended.
        handInDue_ = true;
        closeOpenMessageBoxes();
        act(&ExamWindow::btn5Click);
    }
}

void ExamWindow::btn3Click() {
    openConfiguredProgram(Settings::calculator(), QStringLiteral("[Programs] Calculator"), QString());
}

void ExamWindow::btn5Click() {
    const bool byClock = handInDue_;
    handInDue_ = false;
    if (JiaoJuan_Flag == 1) {
        showInfo(QStringLiteral("已交卷，不允许重复交卷！"));
        return;
    }
    // The candidate's own hand-in is confirmed; the countdown's at 0 asks nothing.
    if (!byClock) {
        qint64 open = 0;
        int firstOpen = 0;
        for (const exam::QuestionState &q : exam::questionStates(dm_, false))
            if (q.state == exam::Unanswered) {
                ++open;
                firstOpen = firstOpen == 0 ? q.serial : std::min(firstOpen, q.serial);
            }
        QStringList left;
        if (open > 0)
            left << QStringLiteral("%1 题未答").arg(open);
        if (!marked_.empty())
            left << QStringLiteral("%1 题已标记").arg(marked_.size());
        const QString ask =
            left.isEmpty() ? QStringLiteral("确定交卷吗？")
                           : QStringLiteral("还有 %1，确定交卷吗？").arg(left.join(QStringLiteral("、")));
        if (askYesNo(ask) != 6 || !isVisible() || handInDue_) {
            // 否 takes the candidate to the first unanswered question (as its card button would,
            // so the part rules still decide), or else to the first marked one.
            const int target = firstOpen != 0 ? firstOpen : marked_.empty() ? 0 : *marked_.begin();
            if (isVisible() && !handInDue_ && JiaoJuan_Flag == 0 && target != 0 && target != NowPageCount)
                BtnOnclick(target);
            return; // 否, or the window went (or time ran out and its own hand-in follows)
        }
    }
    exam::scorePaper(dm_, parts_, paper_.level, examTime_.elapsed() / 1000);
    clock_.stop(); // the time used ends with the hand-in

    ScoreDialog *score = &score_;
    const QMetaObject::Connection review =
        connect(score, &ScoreDialog::reviewRequested, this, [this] { reviewAnswers(); });
    const QMetaObject::Connection history =
        connect(score, &ScoreDialog::historyRequested, this,
                guarded([this, score] { ExamHistoryWindow::openOver(dm_, score); }));
    QPointer<ExamWindow> self(this);
    score->winId();
    if (QWindow *w = score->windowHandle())
        w->setTransientParent(windowHandle());
    score->exec();
    disconnect(review);
    disconnect(history);
    if (score->windowHandle())
        score->windowHandle()->setTransientParent(nullptr);
    if (!self)
        return;
    JiaoJuan_Flag = 1;
    // The question on screen shows its answer at once, as every page does from now on; the whole
    // card can be walked, and it may show only what went wrong.
    Pub_curragePage();
    PageStatus();
    onlyWrong_->show();
    layoutCard();
}

void ExamWindow::reviewAnswers() {
    // The question that was on screen loses its "在答" red: in review red means wrong.
    for (const exam::QuestionState &q : exam::questionStates(dm_, true))
        setCardColour(q.serial, q.state == exam::Right   ? AnswerCardView::Green
                                : q.state == exam::Wrong ? AnswerCardView::Red
                                                         : AnswerCardView::Plain);
    Lbl_right->setText(QStringLiteral("正确"));
    Lbl_Error->setText(QStringLiteral("错误"));
}

void ExamWindow::img2Click() {
    // Closes at once: no question, no hand-in; the paper and its answers stay in the scratch
    // tables until the next exam.
    close();
}

} // namespace quelvo
