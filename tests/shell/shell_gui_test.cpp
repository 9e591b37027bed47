// Start-up services, the message box, the main window and the exam-date window.
#include "core/base/apppath.h"
#include "core/base/processlog.h"
#include "core/database/datamodule.h"
#include "gui/browser/loader.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/messagebox.h"
#include "gui/kit/pictures.h"
#include "gui/maintenance/examdatedialog.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash.h"
#include "gui/shell/startup.h"
#include "support/apprun.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvo;

using testsupport::click;
using testsupport::find;
using testsupport::Hooks;
using testsupport::waitFor;

namespace {

// Sends only a key press, with no release, straight to the widget, bypassing focus and the window
// system.
void key(QWidget *w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Concatenates every file in the installation's log folder in the order QDir lists them; a file
// that fails to open adds nothing.
QString readLog(const testsupport::Install &install) {
    QString all;
    for (const QString &f : QDir(install.root() + "log").entryList(QDir::Files)) {
        QFile file(install.root() + "log/" + f);
        file.open(QIODevice::ReadOnly);
        all += QString::fromUtf8(file.readAll());
    }
    return all;
}

} // namespace

// Each case gives a box kind, its caption, the left edge of the yes, no and cancel buttons (-1
// when hidden), what yes returns and whether close shows. For example, kind 5 shows all three
// buttons at 70, 200 and 330, and its yes returns 6.
TEST(MessageBoxes, KindsShowTheirButtonsAndGiveTheirResults) {
    testsupport::Install install;
    const testsupport::AppPathGuard appPath(install.root());
    // A fade of zero makes show and close take effect without waiting for an animation.
    MessageBox::setFadeMs(0);
    struct Case {
        int kind;
        const char *caption;
        int yes, no, cancel; // left positions, -1 hidden
        int yesReturn;
        bool closeShown;
    } cases[] = {{0, "提示", 330, -1, -1, 1, true},   {1, "警告", 330, -1, -1, 1, true},
                 {2, "错误", 330, -1, -1, 1, true},   {3, "确认", 200, -1, 330, 1, true},
                 {4, "确认", 200, 330, -1, 6, false}, {5, "确认", 70, 200, 330, 6, true}};
    for (const Case &c : cases) {
        // Enter, then the yes, no, cancel and close controls, each on a fresh box.
        auto run = [&](const std::function<void(MessageBox *)> &act) {
            auto *box = new MessageBox;
            box->setTag(c.kind);
            box->ViewCaption = QStringLiteral("内容");
            int result = -1;
            QObject::connect(box, &QDialog::finished, [&](int r) { result = r; });
            box->show();
            act(box);
            // Processing events lets a queued finish reach the box before the result is read.
            QCoreApplication::processEvents();
            if (result == -1)
                box->deleteLater();
            return result;
        };
        run([&](MessageBox *box) {
            EXPECT_EQ(box->lblCaption->text(), QString::fromUtf8(c.caption));
            EXPECT_EQ(box->size(), QSize(477, 292));
            const std::pair<QWidget *, int> buttons[] = {
                {box->imgYes, c.yes}, {box->imgNo, c.no}, {box->imgCancel, c.cancel}};
            for (auto [b, left] : buttons) {
                EXPECT_EQ(b->isVisible(), left >= 0) << c.kind << " " << b->objectName().toStdString();
                if (left >= 0) {
                    EXPECT_EQ(b->geometry(), QRect(left, 222, 120, 35)) << c.kind;
                }
            }
            EXPECT_EQ(box->imgClose->isVisible(), c.closeShown);
            EXPECT_EQ(box->YesReturn, c.yesReturn);
            // Escape and an ordinary letter must both leave the box open; only Return, the buttons
            // and close end it.
            key(box, Qt::Key_Escape);
            key(box, Qt::Key_A);
            EXPECT_TRUE(box->isVisible()) << "Escape closed kind " << c.kind;
        });
        EXPECT_EQ(run([](MessageBox *b) { key(b, Qt::Key_Return); }), c.yesReturn) << c.kind;
        EXPECT_EQ(run([](MessageBox *b) { click(b->imgYes); }), c.yesReturn) << c.kind;
        if (c.no >= 0) {
            // No returns 7, and cancel and close return 2 for every kind, whereas yes depends on
            // the kind.
            EXPECT_EQ(run([](MessageBox *b) { click(b->imgNo); }), 7) << c.kind;
        }
        if (c.cancel >= 0) {
            EXPECT_EQ(run([](MessageBox *b) { click(b->imgCancel); }), 2) << c.kind;
        }
        if (c.closeShown) {
            EXPECT_EQ(run([](MessageBox *b) { click(b->imgClose); }), 2) << c.kind;
        }
    }
}

TEST(MessageBoxes, LongTextWrapsInsideTheLabelAndButtonsMoveWhilePressed) {
    MessageBox::setFadeMs(0);
    auto *box = new MessageBox;
    box->setTag(3);
    // Twelve and sixty repeated characters joined by a comma make a text much longer than one line
    // of the label.
    box->ViewCaption = QString(12, QChar(0x957f)) + QStringLiteral("，") + QString(60, QChar(0x6587));
    box->show();
    EXPECT_EQ(box->size(), QSize(477, 292));
    EXPECT_EQ(box->lblText->size(), QSize(375, 204));
    EXPECT_TRUE(box->lblText->wordWrap());
    // The height the label needs at its width of 375 must exceed two lines, which shows the text
    // wraps instead of being cut off.
    EXPECT_GT(box->lblText->heightForWidth(375), box->lblText->fontMetrics().height() * 2);
    const QPoint at = box->imgYes->pos();
    // A press inside the yes image shifts it one pixel right and down as pressed feedback.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->imgYes->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->imgYes, &press);
    EXPECT_EQ(box->imgYes->pos(), at + QPoint(1, 1));
    // The release at (500,500) falls outside the image, so the image moves back but no click
    // happens and the box stays up.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 500),
                        box->imgYes->mapToGlobal(QPointF(500, 500)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box->imgYes, &release); // released outside: no click
    EXPECT_EQ(box->imgYes->pos(), at);
    EXPECT_TRUE(box->isVisible());
    box->close();
}

TEST(Dialogs, FailuresAreLoggedAndCountAsCancelled) {
    testsupport::Install install;
    const testsupport::AppPathGuard appPath(install.root());
    // The hook stands in for showing a dialog; throwing from it makes every dialog call fail.
    setDialogHook([](int, const QString &) -> int { throw std::runtime_error("boom"); });
    // A failed OK/Cancel question counts as cancel and returns 2.
    EXPECT_EQ(askOkCancel(QStringLiteral("x")), 2);
    showInfo(QStringLiteral("y"));
    setDialogHook({});
    const QString log = readLog(install);
    // The log line gives the error text, the failing dialog and the exception type; the first
    // check also requires the CRLF line ending.
    EXPECT_TRUE(log.contains(
        QStringLiteral("  ---->  [boom] \"OKCancelDlg调用错误\" ----> 错误单元： [std::runtime_error]\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("  ---->  [boom] \"InfoDlg调用错误\" ----> 错误单元： [std::runtime_error]")));
}

// The cases show the rule: a full stop is added only when the last character's code is above that
// of '.'. Letters and Chinese characters get one, while '-', a space or '.' itself do not.
TEST(GeneralError, TextRuleAndDisplayOfUncaughtErrors) {
    EXPECT_EQ(generalErrorText(QStringLiteral("abc")), QStringLiteral("abc."));
    EXPECT_EQ(generalErrorText(QStringLiteral("abc.")), QStringLiteral("abc."));
    EXPECT_EQ(generalErrorText(QStringLiteral("abc-")), QStringLiteral("abc-")); // '-' is below '.'
    EXPECT_EQ(generalErrorText(QStringLiteral("abc ")), QStringLiteral("abc "));
    EXPECT_EQ(generalErrorText(QStringLiteral("无此表")), QStringLiteral("无此表."));
    // For nested exceptions the text comes from the innermost error ("inner."), not the outer one.
    try {
        try {
            throw std::runtime_error("inner");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception &e) {
        EXPECT_EQ(generalErrorText(e), QStringLiteral("inner."));
    }
    // An error in an event handler ends it, shows the box, and the next event runs.
    Hooks hooks;
    bool later = false;
    // The second timer still firing shows that the exception thrown by the first neither ended the
    // loop nor skipped later events.
    QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
    QTimer::singleShot(10, [&] { later = true; });
    ASSERT_TRUE(waitFor([&] { return later; }));
    EXPECT_EQ(hooks.systemBoxes, QStringList{QStringLiteral("Quelvo|handler failed.")});
}

TEST(Splash, MissingPictureIsLoggedAndTheMainWindowFollowsAfterTheInterval) {
    // What the hand-over finds: when it came (from the start), and both windows at that moment.
    QElapsedTimer clock;
    int handovers = 0;
    qint64 handedOverAt = -1;
    bool splashHidden = false, mainShown = false;
    MainView view = MainView::QuestionBank;
    testsupport::RunOptions options;
    // The short splash interval keeps the test quick, and waitForMain false lets the test inspect
    // both windows before the main one appears.
    options.splashMs = 700;
    options.waitForMain = false;
    options.prepare = [&](const testsupport::Install &i) {
        // prepare runs before the application starts, so the picture is gone when the splash loads
        // it, and the clock starts here so handedOverAt counts from the start.
        QFile::remove(i.root() + "Images/Splash.jpg");
        clock.start();
    };
    testsupport::AppRun run(options);
    ASSERT_TRUE(run.app);
    SplashScreen &splash = run.app->splash();
    MainWindow &main = run.app->mainWindow();
    EXPECT_TRUE(readLog(run.install).contains(QStringLiteral("  Load Image\\Splash.png failed!\r\n")));
    // A missing picture leaves the splash without a pixmap but at its fixed size, rather than
    // failing the start.
    EXPECT_TRUE(splash.picture->pixmap().isNull());
    EXPECT_EQ(splash.size(), QSize(523, 285));
    // The splash is up with its timer running; the main window waits for it.
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.timer.isActive());
    EXPECT_FALSE(main.isVisible());
    // The handler records state at the moment finished fires, so it sees both windows as the
    // hand-over leaves them, not after later events.
    QObject::connect(&splash, &SplashScreen::finished, &splash, [&] {
        ++handovers;
        handedOverAt = clock.elapsed();
        splashHidden = !splash.isVisible();
        mainShown = main.isVisible();
        view = main.view();
    });
    ASSERT_TRUE(waitFor([&] { return handovers > 0; }));
    // At least the 700 ms splash interval must have passed since prepare.
    EXPECT_GE(handedOverAt, 700);
    EXPECT_TRUE(splashHidden);
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(view, MainView::Home);
    // Once: the splash stays hidden and its timer stopped.
    EXPECT_FALSE(splash.timer.isActive());
    EXPECT_FALSE(splash.isVisible());
    // A single hand-over: finished fired once, and the stopped timer cannot fire it again.
    EXPECT_EQ(handovers, 1);
}

TEST(Startup, AWindowShownRightAfterStartTakesClicks) {
    // Nothing of the start-up holds input: a top-level window shown once the main window is up,
    // before any panel is opened, takes clicks (the exam login is one).
    testsupport::AppRun run;
    ASSERT_TRUE(run.main() && run.main()->isVisible());
    int clicks = 0;
    QWidget later;
    later.setWindowTitle(QStringLiteral("later"));
    later.resize(200, 100);
    QPushButton button(QStringLiteral("go"), &later);
    button.setGeometry(50, 30, 100, 40);
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    later.show();
    // Waits up to three seconds for the window to be exposed, since a click on an unmapped window
    // could be lost; the click count below decides the outcome.
    waitFor([&] { return later.windowHandle() && later.windowHandle()->isExposed(); }, 3000);
    // Through the window system, where modal blocking applies.
    QTest::mouseClick(later.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QTest::mouseClick(later.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 45));
    waitFor([&] { return clicks == 2; }, 3000);
    // On failure the recorded boxes and dialogs are printed, since an unexpected one is the likely
    // cause of blocked clicks.
    EXPECT_EQ(clicks, 2) << run.hooks.systemBoxes.join(";").toStdString()
                         << run.hooks.dialogs.join(";").toStdString();
}

namespace {

// The application started on the small bank, its main window up.
class Hub : public testsupport::AppTest {
protected:
    // Each test starts a fresh application with default options, so bank or picture changes never
    // carry over.
    void SetUp() override { startApp(testsupport::RunOptions()); }
    const testsupport::Install &install() const { return run->install; }
};

} // namespace

TEST_F(Hub, ShowsSubjectTotalAndCountdownAndRefusesToMaximiseHome) {
    // Label1 shows the bank's subject, the status panel the question count of 15, and the
    // countdown reads 0 with no exam date set.
    EXPECT_EQ(find<QLabel>(Frm_Main, "Label1")->text(), QStringLiteral("内科学（测试）"));
    EXPECT_EQ(run->app->runValues().kemu, QStringLiteral("内科学（测试）"));
    EXPECT_TRUE(run->app->runValues().sChkURL.endsWith(QStringLiteral("yiyao/nkx/Predate.ini")));
    EXPECT_EQ(find<QLabel>(Frm_Main, "StatusPanel0")->text(), QStringLiteral("正式版试题量：15"));
    EXPECT_EQ(find<QLabel>(Frm_Main, "lbl_showDate")->text(), QStringLiteral("0"));
    EXPECT_EQ(Frm_Main->view(), MainView::Home);
    EXPECT_TRUE(find<QTimer>(Frm_Main, "Timer2")->isActive());
    QWidget *home = find<QWidget>(Frm_Main, "rzpnlMain_Home");
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(Frm_Main->size(), QSize(1033, 706));

    PictureButton *imgMax = find<PictureButton>(Frm_Main, "imgMax");
    click(imgMax);
    // Dialogs are recorded as kind:text; kind 0 carries the refusal, and the window stays normal.
    EXPECT_EQ(hooks->dialogs, QStringList{QStringLiteral("0:首页不允许最大化！")});
    EXPECT_FALSE(Frm_Main->isMaximized());
    // Away from home (on the question bank) the window maximises and restores, the image
    // following.
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    // Only away from the home view is maximising allowed.
    ASSERT_EQ(Frm_Main->view(), MainView::QuestionBank);
    click(imgMax);
    // While maximised the button shows max2; restored, it shows max1 again.
    EXPECT_EQ(imgMax->pixmap().toImage(), QPixmap(install().root() + "Images/max2.png").toImage());
    EXPECT_TRUE(Frm_Main->windowState() & Qt::WindowMaximized);
    click(imgMax);
    EXPECT_FALSE(Frm_Main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(imgMax->pixmap().toImage(), QPixmap(install().root() + "Images/max1.png").toImage());
    // The home button restores a maximised window before showing the home panel.
    click(imgMax);
    click(find<PictureButton>(Frm_Main, "Img_HomePage"));
    EXPECT_FALSE(Frm_Main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Frm_Main->view(), MainView::Home);
    EXPECT_TRUE(home->isVisible());
}

TEST_F(Hub, CloseAsksFirstAndOnlyAConfirmationEndsTheRun) {
    // Answer 2 stands for cancelling the confirmation, so the window stays.
    hooks->answer = 2;
    click(find<PictureButton>(Frm_Main, "imgClose"));
    EXPECT_EQ(hooks->dialogs.last(), QStringLiteral("3:确定退出系统？"));
    EXPECT_TRUE(Frm_Main->isVisible());
    // Still running: the links open.
    click(find<PictureButton>(Frm_Main, "Image15"));
    // The link is recorded as an xdg-open shell command for an https address instead of being
    // opened.
    EXPECT_TRUE(hooks->dialogs.last().startsWith(QStringLiteral("shell:xdg-open https://")));
    EXPECT_TRUE(Frm_Main->isVisible());
    // Confirmed, the window goes (the application's quit does nothing here: no event loop of
    // the application runs in the tests).
    hooks->answer = 1;
    // With answer 1 the confirmation is accepted and the main window hides.
    click(find<PictureButton>(Frm_Main, "imgClose"));
    EXPECT_EQ(hooks->dialogs.last(), QStringLiteral("3:确定退出系统？"));
    EXPECT_FALSE(Frm_Main->isVisible());
}

TEST_F(Hub, MissingStatePictureIsReportedAndThePictureKept) {
    // The hover picture is removed before the pointer enters, so the enter handler fails to load
    // it.
    QFile::remove(install().root() + "Images/Img_KaoSTK_2.jpg");
    PictureButton *questionBank = find<PictureButton>(Frm_Main, "Img_KaoSTK");
    const QImage before = questionBank->pixmap().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(questionBank, &enter);
    // Exactly one system box names the missing file, and the button keeps its previous picture
    // instead of going blank.
    ASSERT_EQ(hooks->systemBoxes.size(), 1);
    EXPECT_TRUE(hooks->systemBoxes[0].contains(QStringLiteral("Img_KaoSTK_2.jpg")));
    EXPECT_EQ(questionBank->pixmap().toImage(), before);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(questionBank, &leave);
    // Leave loads the normal picture, which still exists.
    EXPECT_EQ(questionBank->pixmap().toImage(),
              QPixmap(install().root() + "Images/Img_KaoSTK_1.jpg").toImage());
}

TEST_F(Hub, TheCountdownLinkOpensTheDateWindowAndSavingTwiceKeepsOneRow) {
    // The main window owns a single date window that is reused by every show below, so it keeps
    // its last date.
    ExamDateDialog *date = Frm_Main->dateWindow();
    ASSERT_TRUE(date);
    // A queued question answered right today with a memory of ten days: mastered for an exam in two
    // days, not for one that has passed.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // One review row for the first question of ICOM_RADIO_LEVEL_TABLE: reviewed today and right,
    // stability 10, due in ten days, not yet mastered.
    run->exec(
        "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, STABILITY, DIFFICULTY, LAST_REVIEW, DUE, "
        "REPS, LAPSES, MASTERED, LAST_RIGHT) select 1, LEVEL_ID, TREE_ID, 10, 5, '" +
        today + "', '" + QDate::currentDate().addDays(10).toString("yyyy-MM-dd") +
        "', 2, 1, 0, 1 from ICOM_RADIO_LEVEL_TABLE limit 1");
    // The link under the countdown shows the date window modally; the first date is set there.
    bool shown = false;
    // The date window is modal, so the click below blocks until it closes. This zero timer runs
    // inside the modal loop, sets a date two days ahead and saves. If save left the window open,
    // reject ends the loop so the test cannot hang.
    QTimer::singleShot(0, date, [&] {
        shown = date->isVisible();
        EXPECT_EQ(date->windowTitle(), QStringLiteral("设置考试日期"));
        EXPECT_EQ(find<QDateEdit>(date, "Dk_SetDate")->date(), QDate::currentDate());
        find<QDateEdit>(date, "Dk_SetDate")->setDate(QDate::currentDate().addDays(2));
        click(find<PictureButton>(date, "AeroButton1"));
        if (date->isVisible())
            date->reject();
    });
    QLabel *countdown = find<QLabel>(Frm_Main, "lbl_showDate");
    click(find<QLabel>(Frm_Main, "Label2"));
    EXPECT_TRUE(shown);
    // Saving updates the countdown, shows the success box and recomputes mastery: the row due in
    // ten days counts as mastered for an exam two days away.
    EXPECT_EQ(countdown->text(), QStringLiteral("1"));
    EXPECT_EQ(hooks->systemBoxes, QStringList{QStringLiteral("Quelvo|考试时间设定成功！！！")});
    EXPECT_FALSE(date->isVisible());
    EXPECT_EQ(run->count("select count(*) from study_review where MASTERED=1"), 1);
    EXPECT_TRUE(find<QLabel>(Frm_Main, "lblStudyDue")->text().contains(QStringLiteral("已掌握：1题")));

    date->show();
    EXPECT_EQ(find<QDateEdit>(date, "Dk_SetDate")->date(), QDate::currentDate().addDays(2));
    // Typing does not change the date.
    key(find<QDateEdit>(date, "Dk_SetDate"), Qt::Key_1);
    EXPECT_EQ(find<QDateEdit>(date, "Dk_SetDate")->date(), QDate::currentDate().addDays(2));
    find<QDateEdit>(date, "Dk_SetDate")->setDate(QDate::currentDate().addDays(-1));
    click(find<PictureButton>(date, "AeroButton1"));
    // A past exam date gives a negative countdown and clears all mastery.
    EXPECT_EQ(countdown->text(), QStringLiteral("-1"));
    // The exam has passed: nothing is mastered, and the question is due at its interval.
    EXPECT_EQ(run->count("select count(*) from study_review where MASTERED=1"), 0);
    EXPECT_TRUE(find<QLabel>(Frm_Main, "lblStudyDue")->text().contains(QStringLiteral("已掌握：0题")));

    // After two saves TBL_SETDATE holds one row with id 1, so saving replaces the row instead of
    // adding one.
    EXPECT_EQ(run->count(QStringLiteral("select count(*) from TBL_SETDATE")), 1);
    EXPECT_EQ(run->count(QStringLiteral("select max(id) from TBL_SETDATE")), 1);

    // Cancelling stores nothing.
    date->show();
    find<QDateEdit>(date, "Dk_SetDate")->setDate(QDate::currentDate().addDays(30));
    // AeroButton2 cancels: the thirty-day date is neither stored nor shown.
    click(find<PictureButton>(date, "AeroButton2"));
    EXPECT_EQ(countdown->text(), QStringLiteral("-1"));
    EXPECT_EQ(run->count(QStringLiteral("select count(*) from TBL_SETDATE")), 1);

    // Mastered again for an exam in two days; then the date cleared: no exam day bounds the plan.
    date->show();
    find<QDateEdit>(date, "Dk_SetDate")->setDate(QDate::currentDate().addDays(2));
    click(find<PictureButton>(date, "AeroButton1"));
    EXPECT_EQ(run->count("select count(*) from study_review where MASTERED=1"), 1);
    date->show();
    // Clearing deletes the stored date, closes the window, resets the countdown to 0 and leaves
    // nothing mastered.
    click(find<QPushButton>(date, "btnClearDate"));
    EXPECT_FALSE(date->isVisible());
    EXPECT_EQ(run->count(QStringLiteral("select count(*) from TBL_SETDATE")), 0);
    EXPECT_EQ(run->count("select count(*) from study_review where MASTERED=1"), 0);
    EXPECT_EQ(countdown->text(), QStringLiteral("0"));
}

TEST_F(Hub, RightButtonDoesNothingInAPage) {
    // 错题题库 with nothing marked shows the collection panel with an empty page.
    click(find<PictureButton>(Frm_Main, "Img_ErrorProblem"));
    ASSERT_TRUE(find<QWidget>(Frm_Main, "rzpnlCommon")->isVisible());
    pages::PageBrowser &wb = *find<pages::PageBrowser>(Frm_Main, "wb2");
    // Scripts are evaluated only after ReadyState returns 4.
    ASSERT_TRUE(waitFor([&] { return wb.ReadyState() == 4; }));
    // showAnswer being a function shows the collection page's own script has loaded.
    EXPECT_EQ(wb.evaluate(QStringLiteral("typeof showAnswer")).toString(), QStringLiteral("function"));
    // The page is replaced by a plain 400-pixel block, so no question script handles the mouse.
    pages::loadQuestionPage(&wb, QStringLiteral("<div style=\"height:400px\"></div>"));
    ASSERT_TRUE(waitFor([&] { return wb.ReadyState() == 4; }));
    // The test's own listeners count what reaches the page (a question's script would not run).
    ASSERT_EQ(wb
                  .evaluate(QStringLiteral(
                      "window.__r=0;"
                      "document.addEventListener('mousedown',function(e){if(e.button==2)window.__r++;},true);"
                      "document.addEventListener('contextmenu',function(){window.__r++;},true);0"))
                  .toInt(),
              0);
    // The web view may pass input to a focus proxy child; events sent to the view itself could
    // miss the page.
    QWidget *target = wb.view()->focusProxy() ? wb.view()->focusProxy() : wb.view();
    const QPoint at(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QElapsedTimer t;
    t.start();
    // Events are processed for 400 ms so any forwarded mouse or context-menu event has time to
    // reach the page's listeners.
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Neither listener counted anything and no popup menu is open, so the right button never
    // reaches the page.
    EXPECT_EQ(wb.evaluate(QStringLiteral("window.__r")).toInt(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Each case damages the bank before start-up. The start must fail with exactly one system box
// naming the bank path and the problem, and no splash or main window may exist when the box
// appears or afterwards.
TEST(Startup, ABankThatCannotBeUsedGivesOneMessageNamingFileAndProblemBeforeAnyWindow) {
    struct Case {
        const char *name;
        std::function<void(const testsupport::Install &)> damage;
        const char *says;
    } cases[] = {
        {"missing", [](const testsupport::Install &i) { QFile::remove(i.bankFile()); }, "不存在"},
        {"empty",
         [](const testsupport::Install &i) {
             QFile f(i.bankFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         },
         "不是加密的题库"},
        {"plain",
         [](const testsupport::Install &i) {
             QFile f(i.bankFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // A plain SQLite header followed by zeros, 4096 bytes in all, reads as an unencrypted
             // database.
             f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
         },
         "不是加密的题库"},
        {"random",
         [](const testsupport::Install &i) {
             QFile f(i.bankFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'x'));
         },
         "密钥"},
        {"truncated",
         [](const testsupport::Install &i) {
             QFile f(i.bankFile());
             ASSERT_TRUE(f.resize(f.size() / 2 + 100));
         },
         "题库"},
        {"another key",
         [](const testsupport::Install &i) { i.buildBank(testsupport::tinySource(), "another key"); },
         "密钥"},
        {"no kemu table",
         [](const testsupport::Install &i) {
             // Opening with the correct key means only the dropped table or column is wrong.
             db::Connection c;
             db::openBank(c, i.bankFile(), testsupport::kKey);
             c.execute(QStringLiteral("drop table kemu"));
         },
         "缺少数据表 kemu"},
        {"a column missing",
         [](const testsupport::Install &i) {
             db::Connection c;
             db::openBank(c, i.bankFile(), testsupport::kKey);
             // TBL_SETDATE is recreated with just an id column, so the check must name the missing
             // KAOSDATE column.
             c.execute(QStringLiteral("drop table TBL_SETDATE; create table TBL_SETDATE (id)"));
         },
         "TBL_SETDATE 缺少列 KAOSDATE"},
        {"a folder in its place",
         [](const testsupport::Install &i) {
             QFile::remove(i.bankFile());
             // mkpath on the bank's own path leaves a folder where the file should be.
             QDir().mkpath(i.bankFile());
         },
         "是一个文件夹"},
    };
    for (const Case &c : cases) {
        // The boxes, and whether a splash or main window existed when one came up.
        QStringList boxes;
        bool windowAtBox = false;
        testsupport::RunOptions options;
        // The hook is installed inside prepare, before start-up, so every box shown during
        // start-up is caught; at each box it scans the top-level widgets for a splash or main
        // window.
        options.prepare = [&](const testsupport::Install &i) {
            c.damage(i);
            setSystemBoxHook([&](const QString &caption, const QString &text, SystemIcon) {
                boxes << caption + "|" + text;
                for (QWidget *w : QApplication::topLevelWidgets())
                    windowAtBox =
                        windowAtBox || qobject_cast<SplashScreen *>(w) || qobject_cast<MainWindow *>(w);
            });
        };
        testsupport::AppRun run(options);
        // run.app stays empty when start-up refuses the bank.
        EXPECT_FALSE(run.app) << c.name;
        EXPECT_FALSE(windowAtBox) << c.name;
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.says))) << c.name << ": " << boxes[0];
        EXPECT_TRUE(boxes[0].contains(run.install.bankFile())) << c.name << ": " << boxes[0];
        EXPECT_FALSE(testsupport::shownWindow<SplashScreen>()) << c.name;
        EXPECT_FALSE(testsupport::shownWindow<MainWindow>()) << c.name;
    }
}

TEST_F(Hub, AMissingPictureIsReportedOnceAndTheWindowStillResponds) {
    QFile::remove(install().root() + "Images/imgClose_1.png");
    // A real box moves the pointer off the image under it: the leave handler runs while the
    // box is up. The hook does the same, a few levels deep at most.
    PictureButton *imgClose = find<PictureButton>(Frm_Main, "imgClose");
    int depth = 0;
    // The hook sends Leave to the button at most five levels deep, imitating a real box moving the
    // pointer off it; a handler that reported the missing picture on every leave would produce
    // more boxes.
    setSystemBoxHook([&](const QString &caption, const QString &text, SystemIcon) {
        hooks->systemBoxes << caption + "|" + text;
        if (depth < 5) {
            ++depth;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(imgClose, &leave);
        }
    });
    // Answer 2 cancels the exit question the click raises, so the window stays open.
    hooks->answer = 2;
    click(imgClose);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(imgClose, &leave);
    QApplication::sendEvent(imgClose, &leave);
    // Repeated leave events still give only one box for the missing picture.
    ASSERT_EQ(hooks->systemBoxes.size(), 1) << hooks->systemBoxes.join("\n").toStdString();
    EXPECT_TRUE(hooks->systemBoxes[0].contains(QStringLiteral("imgClose_1.png")));
    EXPECT_TRUE(readLog(install()).contains(QStringLiteral("imgClose_1.png")));
    // Still answering: the question-bank panel opens.
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    EXPECT_EQ(Frm_Main->view(), MainView::QuestionBank);
}

TEST(Startup, AReadOnlyBankOrFolderIsDetected) {
    // As another, unprivileged user (root may write anything): a bank in a folder of someone
    // else's, readable but not writable, is not writable; a private copy is.
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    QFile::setPermissions(install.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(install.root() + "data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(install.bankFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Without root, removing the owner's write bit is enough to make the bank unwritable to this
    // process.
    if (getuid() != 0) {
        QFile::setPermissions(install.bankFile(), QFile::ReadOwner);
        EXPECT_FALSE(bankWritable(install.bankFile()));
        return;
    }
    // As root the check passes, since root may write anything.
    EXPECT_TRUE(bankWritable(install.bankFile()));
    // The check runs in a forked child that drops to group and user 65534. The exit code carries
    // the answer back: 0 not writable, 1 writable, 2 when the ids could not be changed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid must come before setuid, since after giving up root the process could no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit ends the child without running the parent's gtest and Qt clean-up a second time.
        _exit(bankWritable(install.bankFile()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a bank another user owns counted as writable";
}
