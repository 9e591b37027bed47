/*
 * The application's main window, built entirely in its constructor: a frameless frame with a title
 * bar, a tool bar of picture buttons, four feature panels that share one area (only one visible at
 * a time), and a status bar. The home panel holds the exam countdown, a study card, a plan card
 * and the records-sync row. showBankData, showStudy and showPlan form a refresh chain, each
 * calling the next, that rewrites those cards from the data module. view_ records which panel or
 * collection is on view, so that synced or imported records reload it. The first show (showEvent,
 * then firstShown) installs the right-click filter, loads the bank's data and starts the update
 * timer and automatic sync. Practice windows refresh the cards when they are destroyed.
 */
#include "gui/shell/mainwindow.h"
#include "gui/practice/practicesetdialog.h"
#include <QRandomGenerator>

#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/exam/history.h"
#include "core/maintenance/countdown.h"
#include "core/maintenance/examdate.h"
#include "core/plan/scoreforecast.h"
#include "core/plan/statistics.h"
#include "core/plan/studyplan.h"
#include "core/practice/chapterlist.h"
#include "core/records/study.h"
#include "core/sync/recordsfile.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/exam/examentry.h"
#include "gui/exam/examhistorywindow.h"
#include "gui/kit/chrome.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowdrag.h"
#include "gui/kit/windowkit.h"
#include "gui/maintenance/backupdialog.h"
#include "gui/maintenance/examdatedialog.h"
#include "gui/maintenance/restoredialog.h"
#include "gui/maintenance/softwareupdate.h"
#include "gui/plan/statswindow.h"
#include "gui/practice/mistakepicker.h"
#include "gui/practice/outlinepanel.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/records/collectionpanel.h"
#include "gui/records/searchwindow.h"
#include "gui/sync/syncrunner.h"
#include "gui/sync/syncwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QtConcurrent>

namespace quelvo {

namespace {

// Swallows right mouse button presses, releases and double clicks (and the context menus they
// would open) for every window of the application.
class ProcScreen : public QObject {
public:
    // Returning true stops the event for every object in the application. The exemption is checked
    // only on the object and its direct parent, so a widget two levels below one marked
    // "acceptsContextMenu" is still screened.
    bool eventFilter(QObject *o, QEvent *e) override {
        // The answer card's menu (加入复习) is the one place the right button is taken.
        if (o->property("acceptsContextMenu").toBool() ||
            (o->parent() && o->parent()->property("acceptsContextMenu").toBool()))
            return false;
        // Press, release and double click are swallowed only for the right button, so left and
        // middle clicks pass. A context menu is swallowed only when the mouse caused it, so one
        // opened from the keyboard still appears.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(e)->button() == Qt::RightButton;
        case QEvent::ContextMenu:
            return static_cast<QContextMenuEvent *>(e)->reason() == QContextMenuEvent::Mouse;
        default:
            return false;
        }
    }
};

// Makes a panel's background picture. It ignores the mouse so clicks reach the controls above it,
// and lower() puts it beneath its siblings. Its size is set later by layoutFrame, which finds it
// through the object name the caller assigns, so that name must stay in step with layoutFrame.
QLabel *backdrop(QWidget *parent, const char *file) {
    auto *l = new QLabel(parent);
    l->setScaledContents(true);
    l->setPixmap(embeddedPicture(QLatin1String(file)));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->lower();
    return l;
}

} // namespace

// The static pointer makes the filter install only once, however often this is called. The filter
// has no parent and stays installed on qApp for the rest of the run.
void installProcScreen() {
    static ProcScreen *filter = nullptr;
    if (!filter) {
        filter = new ProcScreen;
        qApp->installEventFilter(filter);
    }
}

// dm, run and exam are held by reference, so they must outlive the window. Application destroys
// the main window before the exam entry and the data module, which keeps this true.
MainWindow::MainWindow(db::DataModule &dm, RunValues &run, ExamEntry &exam)
    : dm_(dm), run_(run), exam_(exam) {
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Quelvo"));
    // The fixed layout below assumes this size as its minimum: title bar 34 high, tool bar 113
    // high at y 34, bottom bar 33 high.
    resize(1033, 706);
    setMinimumSize(1033, 706);

    // Title bar.
    titleBar_ = new TitleBar(this, TitleBar::Hover::FolderStates, QStringLiteral("Label1"), 44);
    // The title bar's parts are copied into the window's own members, so the rest of the class
    // reaches them under these names.
    titleBand = titleBar_;
    auto *logo = new QLabel(titleBand);
    logo->setPixmap(embeddedPicture(QStringLiteral("Logo.png")));
    logo->setGeometry(4, 0, 34, 34);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    subjectLabel = titleBar_->title;
    imgMin = titleBar_->imgMin;
    imgMax = titleBar_->imgMax;
    imgClose = titleBar_->imgClose;
    connect(titleBar_, &TitleBar::minimiseClicked, this, guarded([this] { minimiseClicked(); }));
    connect(titleBar_, &TitleBar::maximiseClicked, this, guarded([this] { maximiseClicked(); }));
    connect(titleBar_, &TitleBar::closeClicked, this, guarded([this] { closeClicked(); }));

    // Toolbar.
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("pnlTool"));
    backdrop(toolBar, "Toolbar.jpg")->setObjectName(QStringLiteral("pnlToolBg"));
    // Each tool button's object name is also the stem of its picture files. The resting picture
    // "<name>_1.jpg" comes from the embedded set, while wireToolButton later loads hover and press
    // states from the installation folder under the same name. Renaming a button therefore breaks
    // its pictures.
    auto tool = [this](const char *name) {
        auto *b = new PictureButton(QLatin1String(name), toolBar);
        b->setPicture(embeddedPicture(QLatin1String(name) + QStringLiteral("_1.jpg")));
        wireToolButton(b);
        return b;
    };
    homeButton = tool("Img_HomePage");
    questionBankButton = tool("Img_KaoSTK");
    questionBankButton->setToolTip(QStringLiteral("这是我的提示"));
    outlineButton = tool("Img_KaoSTG");
    favouritesButton = tool("Img_MySC");
    examButton = tool("ImgPeopleMachine");
    searchButton = tool("Img_ProblemSearch");
    examMistakesButton = tool("Img_ErrorProblem");
    updateButton = tool("Img_SoftUpdate");
    // Eight buttons, each 111 wide and side by side from x = 6, land at 6, 117, 228 … 783, so the
    // last one ends at x = 894.
    int x = 6;
    for (PictureButton *b : {homeButton, questionBankButton, outlineButton, favouritesButton, examButton,
                             searchButton, examMistakesButton, updateButton}) {
        b->setGeometry(x, 0, 111, 113);
        x += 111;
    }
    connect(homeButton, &PictureButton::clicked, this, guarded([this] { homeClicked(); }));
    connect(questionBankButton, &PictureButton::clicked, this, guarded([this] { questionBankClicked(); }));
    connect(favouritesButton, &PictureButton::clicked, this, guarded([this] { favouritesClicked(); }));
    connect(examMistakesButton, &PictureButton::clicked, this, guarded([this] { examMistakesClicked(); }));
    connect(searchButton, &PictureButton::clicked, this, guarded([this] { searchClicked(); }));
    connect(examButton, &PictureButton::clicked, this, guarded([this] { examClicked(); }));
    connect(outlineButton, &PictureButton::clicked, this, guarded([this] { outlineClicked(); }));
    connect(updateButton, &PictureButton::clicked, this, guarded([this] { updateClicked(); }));

    // Feature panels.
    homePanel = new QWidget(this);
    homePanel->setObjectName(QStringLiteral("rzpnlMain_Home"));
    backdrop(homePanel, "HomeBg.jpg")->setObjectName(QStringLiteral("rzpnlMain_HomeBg"));
    outlinePanel_ = new OutlinePanel(dm_, this);
    connect(outlinePanel_, &OutlinePanel::practiceRequested, this,
            guarded([this](const std::vector<qint64> &chapters, const QString &title) {
                // Starts from the random-practice request and replaces only its chapters, so every
                // other setting of the set stays as randomPracticeRequest gives it.
                practice::SetRequest request = practice::randomPracticeRequest();
                request.chapters = chapters;
                drawAndOpenSet(request, QStringLiteral("练习本节：") + title,
                               QStringLiteral("本节没有可以练习的试题。"));
            }));
    outlinePanelArea = outlinePanel_;
    questionBankPanel_ = new QuestionBankPanel(dm_, run_, this);
    // The lambda reads status panel 0 when it is called, not now. statusPanels is filled further
    // down (after buildStatusBar), so it must not be called during construction.
    questionBankPanel_->statusText = [this] { return statusPanels[0]->text(); };
    questionBankArea = questionBankPanel_;
    collectionPanel_ = new CollectionPanel(dm_, run_, this);
    connect(collectionPanel_, &CollectionPanel::mistakePracticeRequested, this,
            guarded([this] { btnMistakesClick(); }));
    collectionArea = collectionPanel_;

    // Home panel: the countdown card, tiles, and the shop and service lines.
    auto still = [this](const char *file, QRect r) {
        auto *l = new QLabel(homePanel);
        l->setPixmap(embeddedPicture(QLatin1String(file)));
        l->setGeometry(r);
        l->setScaledContents(true);
        return l;
    };
    still("CountdownLeft.png", QRect(764, 50, 150, 40));
    // Shows "0" until showBankData writes the real countdown on the first show.
    countdownLabel = new QLabel(QStringLiteral("0"), homePanel);
    countdownLabel->setObjectName(QStringLiteral("lbl_showDate"));
    countdownLabel->setGeometry(912, 50, 58, 40);
    countdownLabel->setAlignment(Qt::AlignCenter);
    countdownLabel->setStyleSheet(
        QStringLiteral("color:#424242; font-size:19px; font-weight:bold; background:transparent;"));
    still("CountdownRight.png", QRect(970, 50, 30, 40));
    examDateLink = new QLabel(QStringLiteral("在这里设置[考试]天数"), homePanel);
    examDateLink->setObjectName(QStringLiteral("Label2"));
    examDateLink->setGeometry(764, 100, 220, 26);
    examDateLink->setStyleSheet(QStringLiteral("color:#1565c0; font-size:14px; text-decoration:underline;"));
    examDateLink->setCursor(Qt::PointingHandCursor);
    // The label has no click signal. MainWindow::eventFilter turns a left-button release on it
    // into examDateLinkClicked.
    examDateLink->installEventFilter(this);

    auto home = [this](const char *name, QRect r) {
        auto *b = new PictureButton(QLatin1String(name), homePanel);
        b->setPicture(embeddedPicture(QLatin1String(name) + QStringLiteral(".png")));
        b->setGeometry(r);
        wireHomePicture(b);
        return b;
    };
    mockExamButton = home("Img_Mnks", QRect(58, 112, 160, 44));
    connect(mockExamButton, &PictureButton::clicked, this, guarded([this] { mockExamClicked(); }));
    notesButton = home("img_study_notes", QRect(60, 215, 150, 110));
    connect(notesButton, &PictureButton::clicked, this, guarded([this] { notesClicked(); }));
    phoneButton = home("Img_phone", QRect(245, 215, 150, 110));
    onlineQuestionsButton = home("on_line_problem", QRect(430, 215, 150, 110));
    backupButton = home("Image1", QRect(615, 215, 150, 110));
    restoreButton = home("Image12", QRect(800, 215, 150, 110));
    connect(backupButton, &PictureButton::clicked, this, guarded([this] { backupClicked(); }));
    connect(restoreButton, &PictureButton::clicked, this, guarded([this] { restoreClicked(); }));
    still("ShopLine.png", QRect(60, 372, 420, 28));
    homePageLinkButton = home("Image14", QRect(500, 372, 96, 28));
    still("ServiceLine.png", QRect(60, 420, 420, 28));
    supportChatButton = home("Image15", QRect(500, 420, 96, 28));
    // The links open in the web browser of the settings.
    auto link = [this](PictureButton *b, QString (*address)()) {
        connect(b, &PictureButton::clicked, this, guarded([address] {
                    openConfiguredProgram(Settings::webOpener(), QStringLiteral("[Programs] WebOpener"),
                                          address());
                }));
    };
    link(phoneButton, &Settings::homePageLink);
    link(homePageLinkButton, &Settings::homePageLink);
    link(supportChatButton, &Settings::supportChatLink);
    link(onlineQuestionsButton, &Settings::onlineQuestionsLink);

    // Study card: how far the candidate has come and what is due today, beside the service lines.
    auto *study = new QWidget(homePanel);
    study->setObjectName(QStringLiteral("pnlStudy"));
    study->setAttribute(Qt::WA_StyledBackground);
    study->setGeometry(620, 344, 380, 162);
    study->setStyleSheet(
        QStringLiteral("#pnlStudy{background:rgba(255,255,255,225); border:1px solid #b7cde3;"
                       " border-radius:6px;} QLabel{background:transparent;}"));
    auto *studyTitle = new QLabel(QStringLiteral("学习进度"), study);
    studyTitle->setObjectName(QStringLiteral("lblStudyTitle"));
    studyTitle->setGeometry(14, 8, 120, 22);
    studyTitle->setStyleSheet(QStringLiteral("color:#1565c0; font-size:15px; font-weight:bold;"));
    lblStudyProgress_ = new QLabel(study);
    lblStudyProgress_->setObjectName(QStringLiteral("lblStudyProgress"));
    lblStudyProgress_->setGeometry(14, 36, 250, 22);
    lblStudyDue_ = new QLabel(study);
    lblStudyDue_->setObjectName(QStringLiteral("lblStudyDue"));
    lblStudyDue_->setGeometry(14, 62, 250, 22);
    lblMistakes_ = new QLabel(study);
    lblMistakes_->setObjectName(QStringLiteral("lblMistakes"));
    lblMistakes_->setGeometry(14, 94, 250, 22);
    // All three card lines share one style. Their texts come from showStudy.
    for (QLabel *l : {lblStudyProgress_, lblStudyDue_, lblMistakes_})
        l->setStyleSheet(QStringLiteral("color:#37474f; font-size:14px;"));
    // showStudy replaces this caption with a two-line one carrying the due count when anything is
    // due.
    btnReview_ = new QPushButton(QStringLiteral("今日复习"), study);
    btnReview_->setObjectName(QStringLiteral("btnReview"));
    styleActionButton(btnReview_);
    btnReview_->setGeometry(270, 10, 96, 42);
    btnReview_->setCursor(Qt::PointingHandCursor);
    connect(btnReview_, &QPushButton::clicked, this, guarded([this] { btnReviewClick(); }));
    auto *history = new QPushButton(QStringLiteral("考试记录"), study);
    history->setObjectName(QStringLiteral("btnExamHistory"));
    history->setGeometry(270, 58, 96, 28);
    history->setCursor(Qt::PointingHandCursor);
    history->setStyleSheet(QStringLiteral("QPushButton{background:white; color:#1565c0; font-size:14px;"
                                          " border:1px solid #21aff3; border-radius:4px;}"
                                          " QPushButton:hover{background:#e3f2fd;}"));
    connect(history, &QPushButton::clicked, this,
            guarded([this] { ExamHistoryWindow::openOver(dm_, this); }));
    btnMistakes_ = new QPushButton(QStringLiteral("错题重练"), study);
    btnMistakes_->setObjectName(QStringLiteral("btnMistakes"));
    btnMistakes_->setGeometry(270, 92, 96, 28);
    btnMistakes_->setCursor(Qt::PointingHandCursor);
    // This copies history's style sheet string as it is now. The random-practice and records
    // buttons below copy it too, so a later change to history's style does not reach them.
    btnMistakes_->setStyleSheet(history->styleSheet());
    connect(btnMistakes_, &QPushButton::clicked, this, guarded([this] { btnMistakesClick(); }));
    // Practice beyond one chapter: a set of the candidate's choosing, or 20 random questions.
    btnPracticeSet_ = new QPushButton(QStringLiteral("组卷练习"), study);
    btnPracticeSet_->setObjectName(QStringLiteral("btnPracticeSet"));
    styleActionButton(btnPracticeSet_);
    btnPracticeSet_->setGeometry(14, 124, 110, 30);
    btnPracticeSet_->setCursor(Qt::PointingHandCursor);
    connect(btnPracticeSet_, &QPushButton::clicked, this, guarded([this] { practiceSetClicked(); }));
    auto *random = new QPushButton(QStringLiteral("随机练习"), study);
    random->setObjectName(QStringLiteral("btnRandomPractice"));
    random->setGeometry(136, 124, 110, 30);
    random->setCursor(Qt::PointingHandCursor);
    random->setStyleSheet(history->styleSheet());
    connect(random, &QPushButton::clicked, this, guarded([this] { randomPracticeClicked(); }));

    // The plan to the exam day and the score forecast, over the banner.
    auto *planCard = new QWidget(homePanel);
    planCard->setObjectName(QStringLiteral("pnlPlan"));
    planCard->setAttribute(Qt::WA_StyledBackground);
    planCard->setGeometry(385, 28, 365, 122);
    planCard->setStyleSheet(
        QStringLiteral("#pnlPlan{background:rgba(255,255,255,235); border-radius:8px;}"
                       " QLabel{background:transparent; color:#263238; font-size:14px;}"));
    auto *planTitle = new QLabel(QStringLiteral("备考计划"), planCard);
    planTitle->setObjectName(QStringLiteral("lblPlanTitle"));
    planTitle->setGeometry(14, 8, 120, 24);
    planTitle->setStyleSheet(QStringLiteral("color:#1565c0; font-size:15px; font-weight:bold;"));
    lblPlan_ = new QLabel(planCard);
    lblPlan_->setObjectName(QStringLiteral("lblPlan"));
    lblPlan_->setGeometry(14, 36, 340, 24);
    lblPrediction_ = new QLabel(planCard);
    lblPrediction_->setObjectName(QStringLiteral("lblPrediction"));
    lblPrediction_->setGeometry(14, 62, 340, 24);
    lblPredictionNote_ = new QLabel(planCard);
    lblPredictionNote_->setObjectName(QStringLiteral("lblPredictionNote"));
    lblPredictionNote_->setGeometry(14, 88, 250, 24);
    lblPredictionNote_->setStyleSheet(QStringLiteral("color:#607d8b; font-size:12px;"));
    auto *statisticsButton = new QPushButton(QStringLiteral("学习统计"), planCard);
    statisticsButton->setObjectName(QStringLiteral("btnStatistics"));
    statisticsButton->setGeometry(265, 84, 90, 30);
    statisticsButton->setCursor(Qt::PointingHandCursor);
    styleActionButton(statisticsButton);
    connect(statisticsButton, &QPushButton::clicked, this, guarded([this] { statisticsClicked(); }));

    // The records between computers: sync through a server, or a records file.
    auto *recordsCaption = new QLabel(QStringLiteral("学习记录："), homePanel);
    recordsCaption->setObjectName(QStringLiteral("lblRecordsCaption"));
    recordsCaption->setGeometry(60, 468, 80, 30);
    recordsCaption->setStyleSheet(QStringLiteral("color:#37474f; font-size:15px; background:transparent;"));
    // Captures history by reference to copy its style. All records buttons sit on the row at y
    // 468: sync at x 140, export at 220, import at 350, and the status label from x 480.
    const auto recordsButton = [&](const char *name, const QString &text, int x, int w) {
        auto *b = new QPushButton(text, homePanel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 468, w, 30);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(history->styleSheet());
        return b;
    };
    auto *syncButton = recordsButton("btnSync", QStringLiteral("同步"), 140, 70);
    auto *exportButton = recordsButton("btnExportRecords", QStringLiteral("导出学习记录"), 220, 120);
    auto *importButton = recordsButton("btnImportRecords", QStringLiteral("导入学习记录"), 350, 120);
    lblSyncStatus_ = new QLabel(homePanel);
    lblSyncStatus_->setObjectName(QStringLiteral("lblSyncStatus"));
    lblSyncStatus_->setGeometry(480, 468, 130, 30);
    lblSyncStatus_->setStyleSheet(QStringLiteral("color:#546e7a; font-size:13px; background:transparent;"));
    // The runner must exist first, because the sync window is built on a reference to it.
    syncRunner_ = new SyncRunner(dm_, this);
    syncWindow_ = new SyncWindow(*syncRunner_, this);
    connect(syncButton, &QPushButton::clicked, this, guarded([this] { syncWindow_->open(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportRecordsClicked(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this] { importRecordsClicked(); }));
    connect(syncRunner_, &SyncRunner::started, this,
            [this] { lblSyncStatus_->setText(QStringLiteral("正在同步……")); });
    // The label shows only a fixed word while writing. The runner's detailed progress text goes
    // into the tooltip.
    connect(syncRunner_, &SyncRunner::progress, this, [this](const QString &text) {
        lblSyncStatus_->setText(QStringLiteral("正在写入……"));
        lblSyncStatus_->setToolTip(text);
    });
    connect(syncRunner_, &SyncRunner::finished, this,
            guarded([this](bool ok, const QString &message, bool changed) {
                // A short word on the card; what happened in full on hovering it and in the window.
                lblSyncStatus_->setText(ok ? QTime::currentTime().toString(QStringLiteral("HH:mm 已同步"))
                                           : QStringLiteral("同步失败"));
                lblSyncStatus_->setStyleSheet(
                    QStringLiteral("font-size:13px; background:transparent; color:%1;")
                        .arg(ok ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828")));
                lblSyncStatus_->setToolTip(message);
                // changed means the sync altered local records. The cards and any collection on
                // view are then reloaded.
                if (changed)
                    showRecordsChanged();
            }));

    // Status bar; the title and bottom bars move the window.
    const StatusBar bar = buildStatusBar(this);
    bottomBar = bar.bottomBar;
    statusBar = bar.statusBar;
    // The status bar's panels are copied into the window's array. Panel 0 carries the bank's
    // question count that practice windows and the question bank panel read.
    std::copy(std::begin(bar.panels), std::end(bar.panels), statusPanels);
    // Dragging either the title band or the bottom bar moves the frameless window.
    new WindowDrag(this, {titleBand, bottomBar});

    // The update check runs once, a second after the window is first shown.
    softUpdate_ = new SoftwareUpdate(this);
    updateDelay_.setObjectName(QStringLiteral("Timer2"));
    // Single shot at 1000 ms. It is started only in firstShown, and checkForUpdate stops it again,
    // so the automatic check runs at most once per run.
    updateDelay_.setInterval(1000);
    updateDelay_.setSingleShot(true);
    connect(&updateDelay_, &QTimer::timeout, this, [this] { checkForUpdate(); });

    // The dialogs of the pictures, made once: they keep their state between showings.
    searchWindow_ = new SearchWindow(dm_, this);
    backupDialog_ = new BackupDialog(dm_, this);
    restoreDialog_ = new RestoreDialog(dm_, this);
    examDateDialog_ = new ExamDateDialog(dm_, this);
    connect(examDateDialog_, &ExamDateDialog::examDateSaved, this, &MainWindow::examDateSaved);
    // After clearing, the countdown and the review plan are recomputed from whatever
    // storedExamDate now returns, reusing the same path as a saved date.
    connect(examDateDialog_, &ExamDateDialog::examDateCleared, this, guarded([this] {
                const QDateTime now = QDateTime::currentDateTime();
                examDateSaved(storedExamDate(dm_, now));
            }));
    // A restored bank brings its own subject, questions and exam date.
    connect(restoreDialog_, &RestoreDialog::restored, this, guarded([this] { showBankData(); }));

    // The frame is laid out before build hides every panel but home, so home appears at its final
    // size.
    layoutFrame();
    build();
}

MainWindow::~MainWindow() = default;

void MainWindow::build() {
    // Floating-point exceptions are masked for the whole run (the default on this platform).
    hideAllPanels();
    showPanel(homePanel);
}

// The feature area runs from the tool bar's bottom (y 147) to the bottom bar. For the minimum
// height of 706 that is 706 − 147 − 33 = 526. The two findChild lookups depend on the object names
// given to the backdrops in the constructor; a renamed backdrop would make them return null.
void MainWindow::layoutFrame() {
    const int w = width(), h = height();
    titleBar_->layoutTo(w);
    toolBar->setGeometry(0, 34, w, 113);
    toolBar->findChild<QLabel *>(QStringLiteral("pnlToolBg"))->setGeometry(0, 0, w, 113);
    const QRect area(0, 147, w, h - 147 - 33);
    for (QWidget *p : {homePanel, outlinePanelArea, questionBankArea, collectionArea})
        p->setGeometry(area);
    homePanel->findChild<QLabel *>(QStringLiteral("rzpnlMain_HomeBg"))->setGeometry(0, 0, w, area.height());
    bottomBar->setGeometry(0, h - 33, w, 33);
    statusBar->setGeometry(0, 0, w, 33);
}

void MainWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Runs on every resize, maximising included, so the bars and all four panels follow the
    // window.
    layoutFrame();
}

void MainWindow::hideAllPanels() {
    for (QWidget *p : {homePanel, outlinePanelArea, questionBankArea, collectionArea})
        p->setVisible(false);
}

// Sets the same area as layoutFrame, so a panel made visible picks up the current window size even
// if it was hidden during the last resize.
void MainWindow::showPanel(QWidget *panel) {
    hideAllPanels();
    panel->setGeometry(0, 147, width(), height() - 147 - 33);
    panel->setVisible(true);
}

void MainWindow::clearCollectionPage() {
    collectionPanel_->clearPage();
}

void MainWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // shown_ limits the set-up to the first show. Restoring from minimised or showing again after
    // hiding skips it.
    if (shown_)
        return;
    shown_ = true;
    centreOnScreen(this);
    // Exceptions from first-time loading are reported here rather than escaping the event handler.
    try {
        firstShown();
    } catch (const std::exception &ex) {
        showGeneralError(ex);
    }
}

// Order matters: bank data first, so that sChkURL is set before the one-second update timer fires.
// Sync starts last, after the cards have their values.
void MainWindow::firstShown() {
    installProcScreen();
    showBankData();
    view_ = MainView::Home;
    updateDelay_.start();
    syncRunner_->watchStudyWindows();
    syncRunner_->startAutomatic();
}

// Calling a collection's click handler again reloads its tree with the new marks. Favourites and
// exam mistakes also clear the open page; notes keep it. Other views, search results and the
// question bank among them, are left as they are.
void MainWindow::showRecordsChanged() {
    showBankData();
    // A collection on view shows its marks as they now are.
    switch (view_) {
    case MainView::Favourites:
        favouritesClicked();
        break;
    case MainView::Notes:
        notesClicked();
        break;
    case MainView::ExamMistakes:
        examMistakesClicked();
        break;
    default:
        break;
    }
}

void MainWindow::exportRecordsClicked() {
    // The proposed name is the home folder plus "学习记录-", the subject in run_.kemu, the current
    // date as yyyyMMdd and ".qrec". An empty path means the dialog was cancelled.
    const QString path = chooseFile(
        FileDialogKind::Save, QStringLiteral("导出学习记录"),
        QDir::homePath() + QStringLiteral("/学习记录-%1-%2.qrec")
                               .arg(run_.kemu, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
        QStringLiteral("学习记录 (*.qrec)"));
    if (path.isEmpty())
        return;
    try {
        const qint64 rows = sync::exportRecords(dm_, path);
        showInfo(QStringLiteral("已导出 %1 条学习记录：%2\n在另一台电脑上用“导入学习记录”合并。")
                     .arg(rows)
                     .arg(QDir::toNativeSeparators(path)));
    } catch (const db::DbError &e) {
        showInfo(QStringLiteral("导出失败：%1").arg(e.message()));
    }
}

void MainWindow::importRecordsClicked() {
    const QString path = chooseFile(FileDialogKind::Open, QStringLiteral("导入学习记录"), QDir::homePath(),
                                    QStringLiteral("学习记录 (*.qrec);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    sync::MergeReport r;
    try {
        // On failure the method returns before any refresh, so the cards stay as they were. On
        // success the refresh runs before the report, so the message sits over updated cards.
        r = sync::importRecords(dm_, path);
    } catch (const db::DbError &e) {
        showInfo(QStringLiteral("导入失败：%1").arg(e.message()));
        return;
    }
    showRecordsChanged();
    showInfo(QStringLiteral("已导入学习记录：文件中 %1 条，新增 %2 条，更新 %3 条，其余本机已有。")
                 .arg(r.received)
                 .arg(r.added)
                 .arg(r.updated));
}

void MainWindow::showBankData() {
    // sChkURL is built from the configured base address, a fixed path and the bank's subject code.
    // The automatic and button update checks read it later.
    const practice::BankSubject subject = practice::bankSubject(dm_);
    run_.sChkURL = Settings::updateBaseAddress() + QStringLiteral("yiyao/") + subject.code +
                   QStringLiteral("/Predate.ini");
    subjectLabel->setText(subject.id);

    const QDateTime now = QDateTime::currentDateTime();
    countdownLabel->setText(countdownText(examCountdown(storedExamDate(dm_, now), now)));

    const qint64 total = practice::totalQuestionCount(dm_);
    statusPanels[0]->setText(QStringLiteral("正式版试题量：") + QString::number(total));
    // kemu is copied from the label just set, that is subject.id. The export file name uses it.
    run_.kemu = subjectLabel->text();
    // showStudy ends by calling showPlan, so this one call refreshes the study card and the plan
    // card as well.
    showStudy();
}

void MainWindow::showStudy() {
    const records::Progress p = records::totalProgress(dm_);
    const QDate today = QDate::currentDate();
    lblStudyProgress_->setText(
        QStringLiteral("已做：%1题    正确率：%2").arg(p.answered).arg(p.accuracyText()));
    const qint64 due = records::dueCount(dm_, today);
    lblStudyDue_->setText(
        QStringLiteral("今日待复习：%1题    已掌握：%2题").arg(due).arg(records::masteredCount(dm_)));
    // A positive count makes a two-line caption; for 7 due it reads "今日复习\n7题". With none due, the
    // caption is the plain one.
    btnReview_->setText(due > 0 ? QStringLiteral("今日复习\n%1题").arg(due) : QStringLiteral("今日复习"));
    const size_t mistakes = records::openMistakes(dm_).size();
    lblMistakes_->setText(QStringLiteral("待重练错题：%1题").arg(mistakes));
    btnMistakes_->setText(mistakes > 0 ? QStringLiteral("错题重练 %1").arg(mistakes)
                                       : QStringLiteral("错题重练"));
    showPlan();
}

void MainWindow::showPlan() {
    const QDate today = QDate::currentDate();
    lblPlan_->setText(plan::dayPlan(dm_, today).text());
    // The forecast of the paper the candidate sat last (the associate-senior one before any), on
    // the exam day, or today without one. Kept while the records stay as they are; worked out
    // afresh on a worker thread once they changed, the card showing it when it is ready.
    const exam::Attempt last = exam::latestAttempt(dm_);
    // An id above zero means the candidate has sat at least one paper. With none, the
    // associate-senior level is used.
    const exam::TitleLevel level = last.id > 0 ? last.level : exam::TitleLevel::AssociateSenior;
    const std::optional<QDate> exam = examDay(dm_);
    // The exam day is used only when it lies strictly after today. An exam today, one in the past,
    // or no date at all all forecast for today.
    const QDate day = exam && *exam > today ? *exam : today;
    // keptForecast returns a stored result while the records are unchanged, so the card updates at
    // once without a worker.
    if (const std::optional<records::ScoreForecast> kept = plan::keptForecast(dm_, level, day)) {
        showForecast(*kept, level, day == today);
        return;
    }
    // Only one worker runs at a time. Requests that arrive during it collapse into a single rerun
    // once it finishes.
    if (forecastRunning_) {
        forecastAgain_ = true; // the records changed while one was worked out: once more after it
        return;
    }
    lblPrediction_->setText(QStringLiteral("预计得分计算中……"));
    lblPrediction_->setStyleSheet(QStringLiteral("color:#607d8b;"));
    // The input is gathered from the data module on this thread. The worker lambda captures only
    // this copy and never touches dm_.
    const plan::ForecastInput input = plan::forecastInput(dm_, level, day);
    forecastRunning_ = true;
    auto *watcher = new QFutureWatcher<records::ScoreForecast>(this);
    connect(watcher, &QFutureWatcher<records::ScoreForecast>::finished, this,
            guarded([this, watcher, input, today] {
                // deleteLater deletes only once control returns to the event loop, so result()
                // below still reads a live watcher.
                watcher->deleteLater();
                forecastRunning_ = false;
                const records::ScoreForecast f = watcher->result();
                plan::keepForecast(dm_, input, f);
                // The result is kept in any case. It is shown only if no rerun was asked for and
                // the records version still matches the input's; otherwise showPlan starts over
                // with current records.
                if (std::exchange(forecastAgain_, false) || !(records::recordsVersion(dm_) == input.version))
                    showPlan();
                else
                    showForecast(f, input.level, input.day == today);
            }));
    watcher->setFuture(QtConcurrent::run([input] { return plan::forecastFrom(input); }));
}

void MainWindow::showForecast(const records::ScoreForecast &f, exam::TitleLevel level, bool today) {
    // An invalid forecast blanks both lines rather than showing a figure.
    if (!f.valid()) {
        lblPrediction_->clear();
        lblPredictionNote_->clear();
        return;
    }
    const double pass = exam::passLine(f.possible);
    lblPrediction_->setText(QStringLiteral("%1预计得分 %2 分（%3–%4），及格线 %5")
                                .arg(today ? QStringLiteral("今天") : QStringLiteral("考试日"))
                                .arg(qRound(f.expected))
                                .arg(qRound(f.low))
                                .arg(qRound(f.high))
                                .arg(exam::pointsText(pass)));
    // Green when even the low end reaches the pass line, orange when only the expected score does,
    // red otherwise. With a pass line of 60, low 58 and expected 65, the line is orange.
    lblPrediction_->setStyleSheet(QStringLiteral("color:%1;")
                                      .arg(f.low >= pass        ? QStringLiteral("#2e7d32")
                                           : f.expected >= pass ? QStringLiteral("#ef6c00")
                                                                : QStringLiteral("#c62828")));
    lblPredictionNote_->setText(
        QStringLiteral("%1，十次约有九次落在括号内").arg(exam::titleLevelName(level)));
}

void MainWindow::statisticsClicked() {
    // The statistics are computed for today when the window is made. They do not update while it
    // is open.
    auto *window = new StatsWindow(plan::statistics(dm_, QDate::currentDate()), this);
    connect(window, &StatsWindow::practiceRequested, this,
            guarded([this, window](qint64 treeId, const QString &title) {
                practice::SetRequest request = practice::randomPracticeRequest();
                request.chapters = {treeId};
                // The statistics window closes before the set is drawn, so an empty-set message or
                // the practice window does not appear behind it.
                window->close();
                drawAndOpenSet(request, QStringLiteral("练习本章：") + title,
                               QStringLiteral("本章没有可以练习的试题。"));
            }));
    window->open();
}

void MainWindow::btnMistakesClick() {
    std::vector<practice::MistakeChapter> chapters = practice::mistakeChapters(dm_);
    // With no open mistakes, no picker is made; only the message shows.
    if (chapters.empty()) {
        showInfo(QStringLiteral("目前没有需要重练的错题。"));
        return;
    }
    auto *picker = new MistakePicker(std::move(chapters), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::ApplicationModal);
    connect(picker, &QDialog::accepted, this, guarded([this, picker] {
                // The practice window has no parent, so it is a separate top-level window. The
                // picker's choice is read inside the accepted handler.
                auto *w = new PracticeWindow(dm_, run_, picker->chosen(), statusPanels[0]->text(),
                                             records::AnswerSource::Mistakes);
                // The card shows what is left once the window is closed.
                connect(w, &QObject::destroyed, this, guarded([this] { showStudy(); }));
                w->show();
            }));
    picker->open();
}

void MainWindow::openPracticeSet(const practice::SetRequest &request, std::vector<practice::SetQuestion> set,
                                 const QString &title) {
    auto *w = new PracticeWindow(dm_, run_, request, std::move(set), title, statusPanels[0]->text());
    // The card and the chapters' progress show the set's answers once the window is closed.
    connect(w, &QObject::destroyed, this, guarded([this] {
                showStudy();
                questionBankPanel_->refreshProgress();
            }));
    w->show();
}

void MainWindow::practiceSetClicked() {
    auto *dialog = new PracticeSetDialog(dm_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // The request and the questions already drawn come from the dialog itself. No draw happens
    // here.
    connect(dialog, &QDialog::accepted, this, guarded([this, dialog] {
                openPracticeSet(dialog->request(), dialog->drawn(), QStringLiteral("组卷练习"));
            }));
    dialog->open();
}

void MainWindow::randomPracticeClicked() {
    drawAndOpenSet(practice::randomPracticeRequest(), QStringLiteral("随机练习"),
                   QStringLiteral("题库中没有可以练习的试题。"));
}

void MainWindow::drawAndOpenSet(const practice::SetRequest &request, const QString &title,
                                const QString &whenEmpty) {
    // Each draw is seeded afresh from the global generator, so repeated requests give different
    // sets.
    std::vector<practice::SetQuestion> set =
        practice::drawSet(dm_, request, QRandomGenerator::global()->generate());
    // An empty set shows the caller's message instead of opening an empty practice window.
    if (set.empty()) {
        showInfo(whenEmpty);
        return;
    }
    openPracticeSet(request, std::move(set), title);
}

void MainWindow::btnReviewClick() {
    const auto due = records::dueQuestions(dm_, QDate::currentDate());
    if (due.empty()) {
        // When nothing is due today, the message appends the upcoming-review text.
        showInfo(QStringLiteral("今天没有需要复习的题目。") +
                 records::upcomingReviews(dm_, QDate::currentDate()).text());
        return;
    }
    auto *w = new PracticeWindow(dm_, run_, due, statusPanels[0]->text());
    // The card shows the day's work once the review window is closed.
    connect(w, &QObject::destroyed, this, guarded([this] { showStudy(); }));
    w->show();
}

void MainWindow::statePicture(PictureButton *b, const QString &suffix) {
    // Installation folder + "/images/" + control name + suffix; a missing file is an error for
    // the general error display and the control keeps its picture.
    folderPicture(b, suffix.startsWith('_') ? b->objectName() + suffix : suffix);
}

void MainWindow::wireToolButton(PictureButton *b) {
    // Hover shows "_2", leaving shows "_1", pressing shows "_3". No release handler exists, so the
    // pressed picture stays until the pointer leaves.
    connect(b, &PictureButton::entered, this, [this, b] { statePicture(b, QStringLiteral("_2.jpg")); });
    connect(b, &PictureButton::left, this, [this, b] { statePicture(b, QStringLiteral("_1.jpg")); });
    connect(b, &PictureButton::pressed, this, [this, b] { statePicture(b, QStringLiteral("_3.jpg")); });
    b->setCursor(Qt::PointingHandCursor);
}

void MainWindow::wireHomePicture(PictureButton *b) {
    // The button itself is the receiver, so these connections end when it is destroyed. The cursor
    // is reset on each move because the button may have changed it.
    connect(b, &PictureButton::mouseMoved, b, [b] { b->setCursor(Qt::PointingHandCursor); });
    connect(b, &PictureButton::entered, b, [b] { b->setCursor(Qt::PointingHandCursor); });
    connect(b, &PictureButton::left, b, [b] { b->unsetCursor(); });
}

void MainWindow::homeClicked() {
    // Leaving maximised first matters because home forbids maximising (see maximiseClicked).
    if (isMaximized())
        showNormal();
    view_ = MainView::Home;
    showStudy();
    showPanel(homePanel);
}

void MainWindow::maximiseClicked() {
    // view_ decides whether maximising is allowed. Any view other than home toggles the state
    // through the title bar's maximise picture.
    if (view_ == MainView::Home) {
        showInfo(QStringLiteral("首页不允许最大化！"));
        return;
    }
    toggleMaximised(this, imgMax);
}

void MainWindow::minimiseClicked() {
    showMinimized();
}

void MainWindow::closeClicked() {
    // Only a return of 1 quits. main turns off quitting on the last closed window, so the explicit
    // quit is what ends the run.
    if (askOkCancel(QStringLiteral("确定退出系统？")) == 1) {
        hide();
        qApp->quit();
    }
}

void MainWindow::examDateLinkClicked() {
    // Runs modally. Saving or clearing the date reaches the window through the signals connected
    // in the constructor.
    examDateDialog_->exec();
}

void MainWindow::examDateSaved(const QDateTime &exam) {
    countdownLabel->setText(countdownText(examCountdown(exam, QDateTime::currentDateTime())));
    // What is mastered, and when each question is due, follow the new exam day.
    records::replanQueue(dm_, QDate::currentDate());
    showStudy();
}

void MainWindow::favouritesClicked() {
    clearCollectionPage();
    view_ = MainView::Favourites;
    showPanel(collectionArea);
    // The empty message appears when there is no favourite to list.
    collectionPanel_->reloadTree(records::MarkKind::Favourite, QStringLiteral("当前还没有收藏记录！"));
}

void MainWindow::notesClicked() {
    // The page on view stays until a notes node is chosen.
    view_ = MainView::Notes;
    showPanel(collectionArea);
    collectionPanel_->reloadTree(records::MarkKind::Note, QStringLiteral("当前还没有学习笔记！"));
}

void MainWindow::examMistakesClicked() {
    clearCollectionPage();
    // Exam mistakes pass an empty message to reloadTree.
    collectionPanel_->reloadTree(records::MarkKind::WrongInExam, QString());
    view_ = MainView::ExamMistakes;
    showPanel(collectionArea);
}

void MainWindow::examClicked() {
    exam_.show();
}

void MainWindow::searchClicked() {
    // The results panel is on view behind the search window. exec blocks until that window closes,
    // and only then is the tree reloaded with the new results.
    clearCollectionPage();
    view_ = MainView::SearchResults;
    showPanel(collectionArea);
    clearCollectionPage();
    searchWindow_->exec();
    collectionPanel_->reloadTree(records::MarkKind::SearchResult,
                                 QStringLiteral("没有查询到符合条件的记录！"));
}

void MainWindow::questionBankClicked() {
    openQuestionBankPanel();
}
// The mock-exam tile leads to the same question-bank panel as the tool button.
void MainWindow::mockExamClicked() {
    openQuestionBankPanel();
}

void MainWindow::openQuestionBankPanel() {
    clearCollectionPage();
    view_ = MainView::QuestionBank;
    hideAllPanels();
    showPanel(questionBankArea);
    questionBankPanel_->open();
}

void MainWindow::outlineClicked() {
    clearCollectionPage();
    hideAllPanels();
    showPanel(outlinePanelArea);
    outlinePanel_->open();
}

void MainWindow::backupClicked() {
    backupDialog_->exec();
}

void MainWindow::restoreClicked() {
    restoreDialog_->exec();
}

void MainWindow::checkForUpdate() {
    // Stopping the timer keeps it from firing again if the check is reached some other way.
    updateDelay_.stop();
    try {
        softUpdate_->automaticCheck(run_.sChkURL);
    } catch (...) {
        // The automatic check is silent, whatever goes wrong.
    }
}

void MainWindow::updateClicked() {
    // The button check is not wrapped here; anything it throws goes back to the click handler.
    softUpdate_->buttonCheck(run_.sChkURL);
}

bool MainWindow::eventFilter(QObject *o, QEvent *e) {
    // Only a left-button release on the exam-date link counts as a click, and it is consumed.
    // Every other event goes on to the base class.
    if (o == examDateLink && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        examDateLinkClicked();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quelvo
