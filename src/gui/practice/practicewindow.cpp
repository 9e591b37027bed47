/*
 * Runs one practice session in a frameless window, with the question page in a PageBrowser on the
 * left and an answer card on the right. Three constructors cover a chapter, a list of review or
 * mistake questions shown in batches of kReviewBatch, and a drawn practice set. All of them end in
 * build, which makes the widgets and usually the PracticeCommands that turn page commands into
 * marks on card_. The page itself is filled on the first show. card_ reports every mark through
 * marked, and cardMarked recolours the button, updates the counters and buttons, and ends a set
 * when nothing is open. Each time the page is replaced, any pending answer is committed, commands_
 * is made anew and card_ is reset before the page loads.
 */
#include "gui/practice/practicewindow.h"

#include "core/base/apppath.h"
#include "core/base/preferences.h"
#include "core/database/counts.h"
#include "core/database/datamodule.h"
#include "core/pages/markup.h"
#include "core/practice/builders.h"
#include "core/practice/chapterlist.h"
#include "core/records/study.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/chrome.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowdrag.h"
#include "gui/kit/windowtheme.h"
#include "gui/records/openers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

namespace quelvo {

namespace {

// The card column's width; the page takes the rest of the window.
constexpr int kCardWidth = 220;

// Colours a widget through its palette and auto-filled background, without a style sheet.
void fillBackground(QWidget *w, const char *colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Labels on the card are placed at fixed positions; the card has no layout.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QString &style, QRect r) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(style);
    l->setGeometry(r);
    return l;
}

} // namespace

PracticeWindow::PracticeWindow(db::DataModule &dm, const RunValues &run, const practice::PracticeContext &ctx,
                               const QString &statusText)
    : card_(0), dm_(dm), ctx_(ctx) {
    // One card button per question; a damaged question number must not make thousands.
    ctx_.problemCount = practice::cardSize(dm_, ctx.levelType, ctx.treeId, ctx.problemCount);
    // false: a chapter page, not a review.
    build(run, statusText, false);
}

PracticeWindow::PracticeWindow(db::DataModule &dm, const RunValues &run,
                               const std::vector<records::QuestionKey> &due, const QString &statusText,
                               records::AnswerSource source)
    : card_(0), dm_(dm), source_(source) {
    // A long review comes in batches: a page of thousands of questions takes seconds to show.
    const size_t first = std::min(due.size(), kReviewBatch);
    // Only the first batch becomes a page now; the rest waits in laterBatches_ for 下一批.
    review_ =
        practice::reviewPageBody(dm, std::vector<records::QuestionKey>(due.begin(), due.begin() + first));
    laterBatches_.assign(due.begin() + first, due.end());
    ctx_.problemCount = qint64(review_->numbered.size());
    // The title counts every due question, not just this batch. When the batch is smaller than the
    // list, the card shows fewer questions than the title.
    ctx_.treeTitle = (source == records::AnswerSource::Mistakes ? QStringLiteral("错题重练（%1题）")
                                                                : QStringLiteral("今日复习（%1题）"))
                         .arg(due.size());
    build(run, statusText, true);
}

PracticeWindow::PracticeWindow(db::DataModule &dm, const RunValues &run, const practice::SetRequest &request,
                               std::vector<practice::SetQuestion> set, const QString &title,
                               const QString &statusText)
    : card_(0), dm_(dm), source_(records::AnswerSource::Set), set_(std::move(set)),
      setMinutes_(request.minutes) {
    std::vector<records::QuestionKey> keys;
    for (const practice::SetQuestion &q : set_)
        keys.push_back(q.key);
    // The page may number the questions in another order than the set; loadSetPage realigns the
    // set to that order.
    review_ = practice::reviewPageBody(dm, keys);
    ctx_.problemCount = qint64(review_->numbered.size());
    ctx_.treeTitle = QStringLiteral("%1（%2题）").arg(title).arg(review_->numbered.size());
    build(run, statusText, true);
    // The clock fires once and is started in loadSetPage. Its timeout ends the set as time up, run
    // as the window's work.
    setClock_.setSingleShot(true);
    setClock_.setObjectName(QStringLiteral("tmrSet"));
    connect(&setClock_, &QTimer::timeout, this,
            guarded([this] { keepAlive_.run([this] { endSet(true); }); }));
}

void PracticeWindow::build(const RunValues &run, const QString &statusText, bool review) {
    const practice::PracticeContext &ctx = ctx_;
    // The card is sized before any widget that depends on it is made.
    card_.reset(int(ctx_.problemCount));
    // The object name tells the kind of window: chapter, mistakes, set or review.
    setObjectName(!review                                      ? QStringLiteral("Frm_Problem")
                  : source_ == records::AnswerSource::Mistakes ? QStringLiteral("Frm_Mistakes")
                  : source_ == records::AnswerSource::Set      ? QStringLiteral("Frm_Set")
                                                               : QStringLiteral("Frm_Review"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ctx.treeTitle);
    resize(1050, 712);

    // Title bar.
    titleBar_ = new TitleBar(this, TitleBar::Hover::EmbeddedStates, QStringLiteral("Lbl_Title"), 12);
    rzpnlTop = titleBar_;
    Lbl_Title = titleBar_->title;
    Lbl_Title->setText(ctx.treeTitle);
    imgMin = titleBar_->imgMin;
    imgMax = titleBar_->imgMax;
    imgClose = titleBar_->imgClose;
    connect(titleBar_, &TitleBar::minimiseClicked, this, guarded([this] { imgMinClick(); }));
    connect(titleBar_, &TitleBar::maximiseClicked, this, guarded([this] { imgMaxClick(); }));
    connect(titleBar_, &TitleBar::closeClicked, this, guarded([this] { imgCloseClick(); }));
    // Reading comfort for every question page: text size and page theme.
    const std::pair<const char *, int> sizes[] = {{"btnTextSmaller", -1}, {"btnTextLarger", 1}};
    for (const auto &[name, steps] : sizes) {
        auto *b = new QPushButton(steps < 0 ? QStringLiteral("A−") : QStringLiteral("A+"), titleBar_);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(steps < 0 ? QStringLiteral("缩小文字（Ctrl+-）")
                                : QStringLiteral("放大文字（Ctrl+=）"));
        styleActionButton(b);
        b->setFocusPolicy(Qt::NoFocus);
        // The zoom goes through a static call of PageBrowser, not through this window's browser.
        connect(b, &QPushButton::clicked, this, [steps = steps] { pages::PageBrowser::stepPageZoom(steps); });
        (steps < 0 ? btnSmaller_ : btnLarger_) = b;
    }
    themeBox_ = new QComboBox(titleBar_);
    themeBox_->setObjectName(QStringLiteral("cmbTheme"));
    themeBox_->setToolTip(QStringLiteral("页面配色"));
    themeBox_->setFocusPolicy(Qt::NoFocus);
    for (prefs::PageTheme t :
         {prefs::PageTheme::Standard, prefs::PageTheme::EyeCare, prefs::PageTheme::Night})
        themeBox_->addItem(prefs::themeName(t), int(t));
    // The box starts at the stored page theme.
    themeBox_->setCurrentIndex(themeBox_->findData(int(prefs::pageTheme())));
    // activated fires only on a user's choice, so the setCurrentIndex calls made when the theme
    // changes elsewhere do not set the theme again.
    connect(themeBox_, &QComboBox::activated, this,
            [this](int index) { setReadingTheme(prefs::PageTheme(themeBox_->itemData(index).toInt())); });
    // The whole window follows the theme, as its pages do (also a theme chosen in another window).
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, guarded([this](prefs::PageTheme t) {
        applyWindowTheme(t);
        themeBox_->setCurrentIndex(themeBox_->findData(int(t)));
    }));
    // The title bar's actions: each runs as the window's work (a box it shows keeps the window).
    const auto action = [this](const char *name, const QString &text, void (PracticeWindow::*run)(),
                               bool shown) {
        auto *b = new QPushButton(text, titleBar_);
        b->setObjectName(QLatin1String(name));
        styleActionButton(b);
        b->setFocusPolicy(Qt::NoFocus);
        b->setVisible(shown);
        connect(b, &QPushButton::clicked, this,
                guarded([this, run] { keepAlive_.run([this, run] { (this->*run)(); }); }));
        return b;
    };
    // Only the buttons of this kind of window are made. The others stay null, and layoutFrame and
    // showReviewButtons check for that.
    if (source_ == records::AnswerSource::Set) {
        btnSetAgain_ =
            action("btnSetAgain", QStringLiteral("再做一遍"), &PracticeWindow::btnSetAgainClick, false);
    } else if (review) {
        // btnNextBatch_ and btnRetryWrong_ are always made together, so layoutFrame checks only
        // the second.
        btnNextBatch_ = action("btnNextBatch", QString(), &PracticeWindow::btnNextBatchClick, false);
        btnRetryWrong_ = action("btnRetryWrong", QString(), &PracticeWindow::btnRetryWrongClick, false);
    } else {
        btnRestart_ =
            action("btnRestart", QStringLiteral("重新练习"), &PracticeWindow::btnRestartClick, true);
    }

    // Page.
    pnl6 = new QWidget(this);
    pnl6->setObjectName(QStringLiteral("pnl6"));
    browser_ = new pages::PageBrowser(pnl6);
    browser_->setObjectName(QStringLiteral("wb1"));
    auto *pageLayout = new QHBoxLayout(pnl6);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(browser_);
    // The parser decides which page commands reach pageCommand.
    browser_->setCommandParser(practice::parsePracticeCommand);
    browser_->setKeyAnswering(pages::PageBrowser::KeyAnswering::Practice);
    auto *keys = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(keys, &QShortcut::activated, this, [] {
        showInfo(QStringLiteral("A–E 或 1–5：选择当前题的选项\r↓ 或 J：下一题；↑ 或 K：上一题\r"
                                "Enter：确认多选题的答案\rCtrl+"
                                "R：把刚答的题加入复习\r空格：显示或隐藏答案\rF：收藏本题；N：笔记\r"
                                "Ctrl+= / Ctrl+- / Ctrl+0：文字大小"));
    });
    // Enter confirms the multiple-choice answer being given.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *confirm = new QShortcut(QKeySequence(key), this);
        connect(confirm, &QShortcut::activated, this, guarded([this] {
                    // A set window has no commands until its first page is loaded, so Enter may
                    // find none.
                    if (commands_)
                        commands_->commit();
                }));
    }
    connect(browser_, &pages::PageBrowser::commandArrived, this, &PracticeWindow::pageCommand);

    // Answer card: counters, legend, then the buttons.
    cardScroll = new QScrollArea(this);
    cardScroll->setObjectName(QStringLiteral("ScrollBox1"));
    cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardScroll->setFrameShape(QFrame::NoFrame);
    // Coloured by palettes, not style sheets: no sheet above the card buttons, so each of a
    // long card's buttons is made without working one out. The left border is the scroll
    // area's own background in a one-pixel margin.
    cardScroll->setContentsMargins(1, 0, 0, 0);
    fillBackground(cardScroll, "#b7cde3");
    fillBackground(cardScroll->viewport(), "#e3eef8");
    cardArea_ = new QWidget;
    cardArea_->setObjectName(QStringLiteral("ScrollBox1Card"));
    fillBackground(cardArea_, "#e3eef8");
    const QString counter =
        QStringLiteral("font-weight:bold; font-size:14px; color:%1; background:transparent;");
    Lbl_Result = label(cardArea_, "Lbl_Result", QStringLiteral("已完成： 0 题"), counter.arg("#2e7d32"),
                       QRect(12, 8, 131, 22));
    Lbl_Not_Result =
        label(cardArea_, "Lbl_Not_Result", QString(), counter.arg("#c62828"), QRect(12, 32, 131, 22));
    LblTotal = label(cardArea_, "LblTotal", QString(), counter.arg("black"), QRect(12, 56, 131, 22));
    const QString legend = QStringLiteral("font-size:13px; color:#37474f; background:transparent;");
    cardLegendSquare(cardArea_, "pnl3", "#43a047", 12, 86);
    label(cardArea_, "label1", QStringLiteral("正确"), legend, QRect(30, 83, 34, 20));
    cardLegendSquare(cardArea_, "pnl4", "#e53935", 72, 86);
    label(cardArea_, "label2", QStringLiteral("错误"), legend, QRect(90, 83, 34, 20));
    cardLegendSquare(cardArea_, "pnl5", "#f0f0f0", 132, 86);
    label(cardArea_, "label3", QStringLiteral("未答"), legend, QRect(150, 83, 34, 20));
    // This is the initial size; generalPanel enlarges the area to hold every card button.
    cardArea_->resize(kCardWidth - 20, 120);
    cardScroll->setWidget(cardArea_);
    cardView_ = new AnswerCardView(cardArea_);
    connect(cardView_, &AnswerCardView::buttonClicked, this,
            [this](int number) { cardClicked(cardView_->button(number)); });
    // Every mark on card_, from the page or from restored answers, recolours its button through
    // cardMarked.
    connect(&card_, &practice::AnswerCard::marked, this, &PracticeWindow::cardMarked);
    // 加入复习 from a card button's menu (the one place the right button is taken), or Ctrl+R for
    // the question answered last.
    cardArea_->setProperty("acceptsContextMenu", true);
    cardArea_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cardArea_, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint &at) {
                // Anything that is not a card button gives a number of 0 or less and gets no menu.
                const int n = AnswerCardView::numberOf(cardArea_->childAt(at));
                if (n <= 0)
                    return;
                auto *menu = new QMenu(this);
                // The menu deletes itself once closed, so each right click makes a new one without
                // leaking.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                QAction *add = menu->addAction(QStringLiteral("加入复习（第 %1 题）").arg(n));
                add->setObjectName(QStringLiteral("actAddToReview"));
                connect(add, &QAction::triggered, this, guarded([this, n] { addToReview(n); }));
                menu->popup(cardArea_->mapToGlobal(at));
            }));
    auto *addKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    // 0 asks the commands for the question answered last.
    connect(addKey, &QShortcut::activated, this, guarded([this] { addToReview(0); }));

    // Bottom bar; the title and bottom bars move the window.
    const StatusBar bar = buildStatusBar(this);
    bottomBar = bar.bottomBar;
    statusBar = bar.statusBar;
    std::copy(std::begin(bar.panels), std::end(bar.panels), statusPanels);
    // An empty status text keeps the panel's own text.
    if (!statusText.isEmpty())
        statusPanels[0]->setText(statusText);
    new WindowDrag(this, {rzpnlTop, bottomBar});
    applyWindowTheme(prefs::pageTheme());

    // The hooks are made before the commands, which take them.
    hooks_ = markHooks(dm_, run, this);
    // Which commands exist follows the window's kind: none yet for a set, the numbered list for a
    // review, the chapter context otherwise.
    if (source_ == records::AnswerSource::Set)
        commands_.reset(); // made with each page of the set (loadSetPage)
    else if (review)
        commands_ = std::make_unique<practice::PracticeCommands>(dm_, review_->numbered, *browser_, card_,
                                                                 hooks_, source_);
    else
        commands_ = std::make_unique<practice::PracticeCommands>(dm_, ctx_, *browser_, card_, hooks_);
    // The first layout runs before the window is shown; resizeEvent repeats it.
    layoutFrame();
}

void PracticeWindow::layoutFrame() {
    const int w = width(), h = height();
    titleBar_->layoutTo(w);
    // The title bar's buttons are laid out leftwards from the minimise image. With imgMin at x 960
    // in a chapter window, 重新练习 spans 864 to 950, the theme box 782 to 854, A+ 738 to 772, and A−
    // 700 to 734.
    int right = imgMin->x() - 10;
    if (btnRestart_) {
        btnRestart_->setGeometry(right - 86, 5, 86, 24);
        right -= 86 + 10;
    }
    if (btnSetAgain_) {
        btnSetAgain_->setGeometry(right - 86, 5, 86, 24);
        right -= 86 + 10;
    }
    if (btnRetryWrong_) {
        btnRetryWrong_->setGeometry(right - 150, 5, 150, 24);
        right -= 150 + 10;
        btnNextBatch_->setGeometry(right - 120, 5, 120, 24);
        right -= 120 + 10;
    }
    themeBox_->setGeometry(right - 72, 5, 72, 24);
    right -= 72 + 10;
    btnLarger_->setGeometry(right - 34, 5, 34, 24);
    btnSmaller_->setGeometry(right - 34 - 4 - 34, 5, 34, 24);
    // 34 pixels go to the title bar and 33 to the bottom bar. At 1050 by 712 the page is 830 by
    // 645 and the card starts at x 830.
    pnl6->setGeometry(0, 34, w - kCardWidth, h - 34 - 33);
    cardScroll->setGeometry(w - kCardWidth, 34, kCardWidth, h - 34 - 33);
    // The card area never shrinks below its buttons or below the visible height.
    cardArea_->resize(kCardWidth - 20, std::max(cardArea_->height(), cardScroll->height()));
    bottomBar->setGeometry(0, h - 33, w, 33);
    statusBar->setGeometry(0, 0, w, 33);
}

void PracticeWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    layoutFrame();
}

void PracticeWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    fillOnFirstShow(this, shown_, [this] { firstShown(); });
}

void PracticeWindow::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // Another window may have changed the theme meanwhile.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Signals are blocked, so correcting the box emits nothing.
        QSignalBlocker quiet(themeBox_);
        themeBox_->setCurrentIndex(themeBox_->findData(int(prefs::pageTheme())));
    }
}

void PracticeWindow::closeEvent(QCloseEvent *e) {
    // When keepAlive_ defers the close, nothing is committed yet; the close is handled again
    // later.
    if (keepAlive_.deferClose(e))
        return;
    // A multiple-choice answer being given counts as it stands.
    runGuarded([this] {
        if (commands_)
            commands_->commit();
    });
    QWidget::closeEvent(e);
}

void PracticeWindow::firstShown() {
    if (source_ == records::AnswerSource::Set) {
        // A set's page and card come from loadSetPage, which 再做一遍 also uses.
        loadSetPage();
        return;
    }
    // The page body first: a failing statement leaves the window without page and card.
    const bool build = review_ || practice::hasBuilder(ctx_.levelType);
    pages::CommandTargets targets = review_ ? review_->targets : pages::CommandTargets();
    const QString body = review_ ? review_->body
                         : build ? practice::practicePageBody(dm_, ctx_, &targets)
                                 : QString();
    // The page goes to the engine first, so it is parsed while the card is made. A chapter type
    // without a builder keeps the blank page. The page's commands are handled from the event
    // loop, after the card exists.
    if (build)
        pages::loadQuestionPage(browser_, body, targets);
    const QString count = QString::number(ctx_.problemCount);
    // The card buttons are placed after the page load has been started.
    generalPanel(int(ctx_.problemCount));
    setCounter(LblTotal, QStringLiteral("共    计：") + count + QStringLiteral("题"));
    setCounter(Lbl_Not_Result, QStringLiteral("未完成：") + count + QStringLiteral("题"));
    // The done counter is set again with its own text so that it gets the same width as the other
    // counters.
    setCounter(Lbl_Result, Lbl_Result->text());
    showReviewButtons();
    // Kept answers and unboxed items belong to chapter pages only; a review starts fresh.
    if (build && !review_) {
        unboxed_ = practice::unboxedItems(dm_, ctx_);
        restoreKeptAnswers();
    }
}

void PracticeWindow::restoreKeptAnswers() {
    std::vector<pages::KeptChoice> choices;
    for (const records::GradedAnswer &a : records::chapterAnswers(dm_, ctx_.treeId)) {
        // Marks go through card_, so the colours and counters follow at once. An answer whose
        // number is no longer on the card is skipped.
        if (!card_.mark(int(a.number), a.right))
            continue; // no longer a question of this chapter's card
        // Each choice is identified by the question's levelId as text, with the answer given and
        // whether it was right.
        choices.push_back({QString::number(a.question.levelId), a.answer, a.right});
    }
    if (choices.empty())
        return;
    // The options are ticked once the page is there; the card and counters already are. 继续上次:
    // the page opens at the question after the one answered last (at the last one, if that was it),
    // found by its id on the page as it is now, and brought into view as a card jump would.
    browser_->callWhenLoaded(QStringLiteral("restoreChoices"),
                             {QVariant(pages::restoreChoicesArgument(choices))});
    if (const auto last = records::lastAnswered(dm_, ctx_.treeId))
        browser_->callWhenLoaded(QStringLiteral("continueAfter"),
                                 {QStringLiteral("problem_%1").arg(last->levelId)});
}

void PracticeWindow::showQuestion(int n) {
    // An item without a numbered box is brought into view by its own element.
    const auto unboxed = unboxed_.find(n);
    browser_->call(QStringLiteral("showQuestion"),
                   {pages::cardAnchor(n), unboxed == unboxed_.end() ? QString() : unboxed->second});
}

void PracticeWindow::btnRestartClick() {
    // Without any answer on the card or stored for the chapter, no question is asked.
    if (card_.done() == 0 && records::chapterAnswers(dm_, ctx_.treeId).empty())
        return; // nothing to clear
    // askOkCancel gives 1 for OK.
    if (askOkCancel(QStringLiteral("确定清除本章的练习记录，重新练习吗？")) != 1)
        return;
    // A pending answer is committed before the chapter's answers are cleared, so it is cleared
    // with them instead of being written afterwards.
    commands_->commit();
    records::clearChapterAnswers(dm_, ctx_.treeId);
    // A fresh visit: the page without answers, an open card, a new study session.
    commands_ = std::make_unique<practice::PracticeCommands>(dm_, ctx_, *browser_, card_, hooks_);
    card_.reset(int(ctx_.problemCount));
    // Every button is set back to plain one by one.
    for (int i = 1; i <= card_.count(); ++i)
        cardView_->setColour(i, AnswerCardView::Plain);
    setCounter(Lbl_Result, card_.doneText());
    setCounter(Lbl_Not_Result, card_.openText());
    pages::CommandTargets targets;
    const QString body = practice::practicePageBody(dm_, ctx_, &targets);
    pages::loadQuestionPage(browser_, body, targets);
}

void PracticeWindow::applyWindowTheme(prefs::PageTheme theme) {
    const WindowColours c = windowColours(theme);
    titleBar_->setTint(c.titleTint);
    // The card's border, viewport and area get their colours through palettes, as in build.
    for (QWidget *w : {static_cast<QWidget *>(cardScroll), cardScroll->viewport(), cardArea_}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, w == cardScroll ? c.cardBorder : c.card);
        w->setPalette(p);
    }
    // Legend labels are found by name, so build's names and these must agree.
    for (const char *legend : {"label1", "label2", "label3"})
        if (auto *l = cardArea_->findChild<QLabel *>(QLatin1String(legend)))
            l->setStyleSheet(
                QStringLiteral("font-size:13px; color:%1; background:transparent;").arg(c.text.name()));
    const QString counter =
        QStringLiteral("font-weight:bold; font-size:14px; color:%1; background:transparent;");
    LblTotal->setStyleSheet(counter.arg(c.text.name()));
    Lbl_Result->setStyleSheet(counter.arg(c.done.name()));
    Lbl_Not_Result->setStyleSheet(counter.arg(c.open.name()));
    // The bar is rebuilt from the stored widgets for colourStatusBar.
    StatusBar bar{bottomBar, statusBar, {}};
    std::copy(std::begin(statusPanels), std::end(statusPanels), bar.panels);
    colourStatusBar(bar, c.bar, c.barBorder, c.text);
}

void PracticeWindow::setCounter(QLabel *l, const QString &text) {
    l->setText(text);
    // Each counter is kept 131 pixels wide whatever its text.
    l->resize(131, l->height());
}

void PracticeWindow::generalPanel(int total) {
    int bottom = 120;
    for (int i = 1; i <= total; ++i) {
        // cardButtonPlace gives each 27-pixel button its position. The area's height is the lowest
        // button plus 12, and never below the 120 pixels of the counters and legend.
        const practice::CardPlace at = practice::cardButtonPlace(i, total);
        cardView_->placeButton(i, QRect(at.left, at.top, 27, 27));
        bottom = std::max(bottom, at.top + 27 + 12);
    }
    cardArea_->resize(kCardWidth - 20, std::max(bottom, cardScroll->height()));
}

void PracticeWindow::cardMarked(int number, practice::AnswerCard::State state) {
    cardView_->setColour(number, state == practice::AnswerCard::Right   ? AnswerCardView::Green
                                 : state == practice::AnswerCard::Wrong ? AnswerCardView::Red
                                                                        : AnswerCardView::Plain);
    setCounter(Lbl_Result, card_.doneText());
    setCounter(Lbl_Not_Result, card_.openText());
    showReviewButtons();
    // A practice set ends once every question is answered.
    if (source_ == records::AnswerSource::Set && !setEnded_ && card_.open() == 0)
        QTimer::singleShot(0, this, guarded([this] { keepAlive_.run([this] { endSet(false); }); }));
}

void PracticeWindow::showReviewButtons() {
    // Only review windows have these buttons.
    if (!btnRetryWrong_)
        return;
    // The end of a review session (or batch): what was missed, offered once more.
    const size_t wrong = missed().size();
    btnRetryWrong_->setText(QStringLiteral("再练一遍答错的 %1 题").arg(wrong));
    // 再练一遍答错的 appears only once every question is answered and at least one was wrong.
    btnRetryWrong_->setVisible(card_.open() == 0 && wrong > 0);
    btnNextBatch_->setText(QStringLiteral("下一批（剩 %1 题）").arg(laterBatches_.size()));
    btnNextBatch_->setVisible(!laterBatches_.empty());
}

std::vector<records::QuestionKey> PracticeWindow::missed() const {
    std::vector<records::QuestionKey> out;
    if (!review_)
        return out;
    for (int n = 1; n <= card_.count(); ++n)
        if (card_.state(n) == practice::AnswerCard::Wrong && size_t(n) <= review_->numbered.size())
            out.push_back(review_->numbered[size_t(n - 1)]);
    return out;
}

void PracticeWindow::addToReview(int number) {
    // The text returned by the commands is shown as it is.
    if (commands_)
        showInfo(commands_->addToReview(number));
}

void PracticeWindow::btnRetryWrongClick() {
    // The pending answer is committed first, so that a question answered wrong just now is among
    // those offered again.
    commands_->commit();
    const std::vector<records::QuestionKey> again = missed();
    if (!again.empty())
        loadReviewPage(again);
}

void PracticeWindow::btnNextBatchClick() {
    commands_->commit();
    if (laterBatches_.empty())
        return;
    // Each batch takes at most kReviewBatch questions from the front of the remaining list; the
    // last batch may be shorter.
    const size_t n = std::min(laterBatches_.size(), kReviewBatch);
    const std::vector<records::QuestionKey> next(laterBatches_.begin(), laterBatches_.begin() + n);
    laterBatches_.erase(laterBatches_.begin(), laterBatches_.begin() + n);
    loadReviewPage(next);
}

void PracticeWindow::loadSetPage() {
    // The places of the questions in their chapters follow the page's numbering.
    std::map<records::QuestionKey, practice::SetQuestion> byKey;
    for (const practice::SetQuestion &q : set_)
        byKey.emplace(q.key, q);
    std::vector<practice::SetQuestion> places;
    for (const records::QuestionKey &k : review_->numbered)
        places.push_back(byKey.at(k));
    // set_ follows the page order from now on, so the commands and setResult see the same numbers
    // as the card.
    set_ = places;
    commands_ = std::make_unique<practice::PracticeCommands>(dm_, set_, *browser_, card_, hooks_);
    // The card is reset after the commands are made, and cleared and laid out again for the set's
    // size.
    card_.reset(int(set_.size()));
    cardView_->clear();
    generalPanel(int(set_.size()));
    setCounter(LblTotal, QStringLiteral("共    计：%1题").arg(set_.size()));
    setCounter(Lbl_Result, card_.doneText());
    setCounter(Lbl_Not_Result, card_.openText());
    btnSetAgain_->hide();
    if (lblSetResult_)
        lblSetResult_->hide();
    // setEnded_ goes back to false, so a repeated set can end again.
    setEnded_ = false;
    setTime_.start();
    if (setMinutes_ > 0)
        setClock_.start(setMinutes_ * 60000);
    pages::loadQuestionPage(browser_, review_->body, review_->targets);
}

void PracticeWindow::endSet(bool timeUp) {
    // Both the clock and the last answer can end the set; only the first of them does anything.
    if (setEnded_)
        return;
    setEnded_ = true;
    setClock_.stop();
    commands_->commit(); // the answer being given counts
    const practice::SetResult result = practice::setResult(dm_, set_, commands_->counted());
    // The elapsed time is passed in whole seconds.
    const QString text = result.text(setTime_.elapsed() / 1000);
    if (!lblSetResult_) {
        lblSetResult_ = new QLabel(cardArea_);
        lblSetResult_->setObjectName(QStringLiteral("lblSetResult"));
        lblSetResult_->setWordWrap(true);
        lblSetResult_->setStyleSheet(
            QStringLiteral("color:#1565c0; font-size:13px; background:transparent;"));
    }
    // The result uses \r for line breaks, as showInfo takes them; the label needs \n.
    lblSetResult_->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Below the card's last row.
    const practice::CardPlace last = practice::cardButtonPlace(card_.count(), card_.count());
    lblSetResult_->setGeometry(10, last.top + 27 + 12, kCardWidth - 40, 140);
    cardArea_->resize(kCardWidth - 20, std::max(cardArea_->height(), last.top + 27 + 12 + 150));
    lblSetResult_->show();
    btnSetAgain_->show();
    showInfo((timeUp ? QStringLiteral("时间到，本组练习结束。\r") : QStringLiteral("本组练习完成。\r")) +
             text);
}

void PracticeWindow::btnSetAgainClick() {
    // The same set again, in the same order, with a new card and commands and a restarted clock.
    loadSetPage();
}

void PracticeWindow::loadReviewPage(const std::vector<records::QuestionKey> &questions) {
    // The replacement page is built first, and its numbered list sizes the card and the new
    // commands.
    review_ = practice::reviewPageBody(dm_, questions);
    ctx_.problemCount = qint64(review_->numbered.size());
    commands_ = std::make_unique<practice::PracticeCommands>(dm_, review_->numbered, *browser_, card_, hooks_,
                                                             source_);
    card_.reset(int(ctx_.problemCount));
    const QString count = QString::number(ctx_.problemCount);
    cardView_->clear();
    generalPanel(int(ctx_.problemCount));
    setCounter(LblTotal, QStringLiteral("共    计：") + count + QStringLiteral("题"));
    setCounter(Lbl_Result, card_.doneText());
    setCounter(Lbl_Not_Result, card_.openText());
    showReviewButtons();
    pages::loadQuestionPage(browser_, review_->body, review_->targets);
}

void PracticeWindow::cardClicked(QPushButton *button) {
    if (commands_)
        commands_->commit(); // a jump by the card moves on
    // numberOf reads the number back from the button, and the page scrolls to that question.
    showQuestion(AnswerCardView::numberOf(button));
}

void PracticeWindow::pageCommand(const pages::PageCommand &cmd) {
    // Each page command runs as the window's work. It is ignored while no commands exist, as
    // before a set's first page.
    keepAlive_.run([this, cmd] {
        if (commands_)
            commands_->run(cmd);
    });
}

void PracticeWindow::imgCloseClick() {
    close();
}

void PracticeWindow::imgMaxClick() {
    toggleMaximised(this, imgMax);
}

void PracticeWindow::imgMinClick() {
    minimiseAll();
}

} // namespace quelvo
