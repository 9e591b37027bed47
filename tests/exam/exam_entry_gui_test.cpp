// The way into the simulated exam: main window → login → candidate card → exam window, on a copy
// of the shipped bank; the choice of title level, the start messages and their moment, a paper
// that cannot be built, one exam at a time, and the entry as the first thing clicked after start.
#include "core/database/datamodule.h"
#include "gui/browser/pagebrowser.h"
#include "gui/exam/candidatecard.h"
#include "gui/exam/examentry.h"
#include "gui/exam/examloginwindow.h"
#include "gui/exam/examwindow.h"
#include "gui/kit/messagebox.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash.h"
#include "support/apprun.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

// The fixture below is called ExamEntry as well, so the application's names come in one by one.
namespace db = quelvo::db;
namespace exam = quelvo::exam;
using quelvo::AnswerCardView;
using quelvo::CandidateCard;
using quelvo::ExamLoginWindow;
using quelvo::ExamWindow;
using quelvo::MainWindow;
using quelvo::MessageBox;
using quelvo::PictureButton;
using quelvo::RadioGroup;
using testsupport::click;
using testsupport::waitFor;

namespace {

const QString kAssociateParts =
    QStringLiteral("0:第一部分单选题\r第二部分是多选题\r第三部分是共用题干单选题\r第四部分是案例分析题");
const QString kAssociateFirst =
    QStringLiteral("0:单选题：（每题1个得分点）：以下每道考题有五个备选答案，请选择一个最佳答案");
const QString kFullParts = QStringLiteral("0:第一部分是多选题\r第二部分是案例分析题");
const QString kFullFirst =
    QStringLiteral("0:多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确"
                   "答案，多选、少选、漏选均不得分。");

// The exam windows still on screen (a closed one may wait for its deletion).
int openExamWindows() {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ExamWindow *>(w) && w->isVisible())
            ++n;
    return n;
}

class ExamEntry : public testsupport::AppTest {
protected:
    // What was true when the first message of a start came up.
    qint64 rowsAtFirstMessage = -1;
    bool questionOneShownAtFirstMessage = false;

    void SetUp() override {
        startApp();
        if (HasFatalFailure())
            return;
        // Recorded as the run's hooks record them, and the state at the first message noted.
        quelvo::setDialogHook([this](int kind, const QString &text) {
            if (hooks->dialogs.isEmpty()) {
                rowsAtFirstMessage = count("select count(*) from ICOM_Person_Machine");
                ExamWindow *exam = entry().examWindow();
                // Question 1's page was handed to the browser: once loaded, it is that page.
                questionOneShownAtFirstMessage =
                    exam && exam->isVisible() && exam->questionOnScreen() == 1 &&
                    exam->cardColour(1) == AnswerCardView::Red && waitFor([exam] {
                        auto *page = testsupport::find<quelvo::pages::PageBrowser>(exam, "wb1");
                        return page->ReadyState() == 4 &&
                               page->evaluate("document.getElementById('problem_1') != null").toBool();
                    });
            }
            hooks->dialogs << QStringLiteral("%1:%2").arg(kind).arg(text);
            return 1;
        });
    }
    quelvo::ExamEntry &entry() const { return run->app->exam(); }
    ExamLoginWindow &login() const { return entry().login(); }
    CandidateCard &card() const { return entry().card(); }
    QStringList paperRows() const {
        return testsupport::rowsAsText(
            run->dm().connection,
            QStringLiteral(
                "select level_id, level_type, lsid, serino from ICOM_Person_Machine order by rowid"));
    }

    // Presses "登录考场" and runs `act` inside the card's modal showing; the showing must have
    // ended when `act` returns.
    void onCard(const std::function<void()> &act) {
        bool ran = false;
        QTimer inside; // dies with this call, whether or not the card came up
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            ran = true;
            EXPECT_EQ(QApplication::activeModalWidget(), &card());
            act();
        });
        inside.start(0);
        click(testsupport::find<QPushButton>(&login(), "RzBitBtn1"));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(card().isVisible());
    }

    // Main window → 人机对话 → "开始考试" with title item `item`.
    void startExam(int item) {
        click(testsupport::find<PictureButton>(Frm_Main, "ImgPeopleMachine"));
        onCard([&] {
            testsupport::find<RadioGroup>(&card(), "RzRadioGroup1")->item(item)->click();
            click(testsupport::find<PictureButton>(&card(), "SpeedButton2"));
        });
    }

    void closeExam() {
        ASSERT_TRUE(entry().examWindow());
        click(testsupport::find<PictureButton>(entry().examWindow(), "img2"));
        ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));
    }
};

} // namespace

TEST_F(ExamEntry, LoginAndCardShowTheirFixedTextsAndTheCardKeepsItsChoice) {
    click(testsupport::find<PictureButton>(Frm_Main, "ImgPeopleMachine"));
    ExamLoginWindow *l = &login();
    ASSERT_TRUE(l->isVisible());
    EXPECT_EQ(l->geometry(), l->screen()->geometry());
    EXPECT_TRUE(l->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Frm_Main->isVisible()); // not blocked, not hidden
    EXPECT_EQ(testsupport::find<QLabel>(l, "lblHeading")->text(), QStringLiteral("卫生专业技术资格考试"));
    EXPECT_EQ(testsupport::find<QLabel>(l, "Label1")->text(), QStringLiteral("准考证号："));
    EXPECT_EQ(testsupport::find<QLineEdit>(l, "RzEdit1")->text(), QStringLiteral("00000000001"));
    EXPECT_FALSE(testsupport::find<QLineEdit>(l, "RzEdit1")->hasFrame());
    EXPECT_EQ(testsupport::find<QPushButton>(l, "RzBitBtn1")->text(), QStringLiteral("登录考场"));
    EXPECT_EQ(testsupport::find<QPushButton>(l, "RzBitBtn2")->text(), QStringLiteral("退出考场"));

    // Whatever the admission number, the same card; "重新登录" goes back and keeps the choice.
    const QStringList lines = {QStringLiteral("      姓名：测试考生"), QStringLiteral("      性别：男"),
                               QStringLiteral("准考证号：00000001"),   QStringLiteral("报考专业：测试专业"),
                               QStringLiteral("报考级别：测试级别"),   QStringLiteral("证件类型：身份证")};
    const QStringList tail = {QStringLiteral("所在考场：XX大学考场"), QStringLiteral("当前场次：测试场次"),
                              QStringLiteral("所在教室：01教室"), QStringLiteral("所在单位：测试单位")};
    int expectedItem = 1;
    for (const QString &number : {QStringLiteral("00000000001"), QString(), QStringLiteral("随便写的 abc")}) {
        testsupport::find<QLineEdit>(l, "RzEdit1")->setText(number);
        onCard([&] {
            CandidateCard *c = &card();
            EXPECT_TRUE(c->isVisible());
            EXPECT_EQ(c->geometry(), c->screen()->geometry());
            EXPECT_EQ(testsupport::find<QLabel>(c, "lblHeading")->text(),
                      QStringLiteral("卫生专业技术资格考试"));
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(testsupport::find<QLabel>(c, QStringLiteral("Label%1").arg(i + 1))->text(),
                          lines[i])
                    << i;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^证件编号：\\d{18}$"))
                            .match(testsupport::find<QLabel>(c, QStringLiteral("Label%1").arg(6 + 1))->text())
                            .hasMatch());
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(testsupport::find<QLabel>(c, QStringLiteral("Label%1").arg(7 + i + 1))->text(),
                          tail[i])
                    << i;
            EXPECT_EQ(testsupport::find<QLabel>(c, QStringLiteral("Label%1").arg(0 + 1))->font().pixelSize(),
                      19);
            EXPECT_EQ(testsupport::find<RadioGroup>(c, "RzRadioGroup1")->title(), QStringLiteral("选择职称"));
            EXPECT_EQ(testsupport::find<RadioGroup>(c, "RzRadioGroup1")->item(0)->text(),
                      QStringLiteral("正高级职称"));
            EXPECT_EQ(testsupport::find<RadioGroup>(c, "RzRadioGroup1")->item(1)->text(),
                      QStringLiteral("副高级职称"));
            EXPECT_EQ(testsupport::find<PictureButton>(c, "SpeedButton1")->toolTip(),
                      QStringLiteral("重新登录"));
            EXPECT_EQ(testsupport::find<PictureButton>(c, "SpeedButton2")->toolTip(),
                      QStringLiteral("开始考试"));
            EXPECT_EQ(testsupport::find<RadioGroup>(c, "RzRadioGroup1")->itemIndex(), expectedItem);
            expectedItem = 1 - expectedItem;
            testsupport::find<RadioGroup>(c, "RzRadioGroup1")->item(expectedItem)->click();
            click(testsupport::find<PictureButton>(c, "SpeedButton1"));
        });
        EXPECT_TRUE(l->isVisible());
        EXPECT_EQ(openExamWindows(), 0);
    }
    EXPECT_TRUE(hooks->dialogs.isEmpty());

    // "退出考场" hides the login window; the main window is still there.
    click(testsupport::find<QPushButton>(l, "RzBitBtn2"));
    EXPECT_FALSE(l->isVisible());
    EXPECT_TRUE(Frm_Main->isVisible());
}

TEST_F(ExamEntry, StartBuildsThePaperShowsQuestionOneThenTellsThePartsForEachLevel) {
    struct Case {
        int item;
        QStringList messages;
        qint64 singles, multiples;
    } cases[] = {{0, {kFullParts, kFullFirst}, 0, 21}, {1, {kAssociateParts, kAssociateFirst}, 20, 10}};
    for (const Case &c : cases) {
        hooks->dialogs.clear();
        rowsAtFirstMessage = -1;
        questionOneShownAtFirstMessage = false;
        startExam(c.item);
        EXPECT_EQ(hooks->dialogs, c.messages) << c.item;
        // The messages came after the paper of this level was built and question 1 was shown.
        EXPECT_GT(rowsAtFirstMessage, 0) << c.item;
        EXPECT_TRUE(questionOneShownAtFirstMessage) << c.item;
        EXPECT_EQ(count("select count(*) from ICOM_Person_Machine where level_type=1"), c.singles);
        EXPECT_EQ(count("select count(*) from ICOM_Person_Machine where level_type=2"), c.multiples);

        // Both entry windows are gone; the exam window is open on that paper.
        EXPECT_FALSE(login().isVisible());
        EXPECT_FALSE(card().isVisible());
        ExamWindow *exam = entry().examWindow();
        ASSERT_TRUE(exam);
        EXPECT_TRUE(exam->isVisible());
        EXPECT_TRUE(exam->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(exam->paper().level, exam::titleLevelOfItem(c.item));
        const qint64 questions =
            count("select count(*) from ICOM_Person_Machine where level_type not in (3,7)");
        EXPECT_EQ(exam->findChildren<QPushButton *>(QRegularExpression("^Dy_panel")).size(), questions);
        EXPECT_EQ(testsupport::find<QLabel>(exam, "Lbl_Total")->text(), QStringLiteral("/%1").arg(questions));
        const QPushButton *first = testsupport::find<QPushButton>(exam, "Dy_panel1");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->text(), QStringLiteral("1"));
        closeExam();
        EXPECT_EQ(openExamWindows(), 0);
    }
    // The card still holds the last choice for the next exam.
    EXPECT_EQ(testsupport::find<RadioGroup>(&card(), "RzRadioGroup1")->itemIndex(), 1);
    EXPECT_EQ(card().titleLevel(), exam::titleLevelOfItem(1));
}

TEST_F(ExamEntry, APaperThatCannotBeBuiltOpensNoExamWindowAndKeepsThePreviousOne) {
    startExam(0);
    closeExam();
    const QStringList before = paperRows();
    ASSERT_FALSE(before.isEmpty());
    struct Case {
        const char *what;
        int item;
        const char *damage;
        QString message;
    } cases[] = {
        {"bank too small", 1,
         "delete from ICOM_RADIO_LEVEL_TABLE where level_id not in "
         "(select level_id from ICOM_RADIO_LEVEL_TABLE limit 19)",
         QStringLiteral("Quelvo|题库中的单选题不足 20 道（现有 19 道），无法生成试卷.")},
        {"statement fails", 0, "drop table ICOM_Person_Machine_Answer",
         QStringLiteral("Quelvo|no such table: ICOM_Person_Machine_Answer.")},
    };
    for (const Case &c : cases) {
        run->exec(QString::fromUtf8(c.damage));
        hooks->dialogs.clear();
        hooks->systemBoxes.clear();
        startExam(c.item);
        EXPECT_EQ(hooks->systemBoxes, QStringList{c.message}) << c.what;
        EXPECT_TRUE(hooks->dialogs.isEmpty()) << c.what;
        EXPECT_EQ(openExamWindows(), 0) << c.what;
        EXPECT_TRUE(waitFor([&] { return !entry().examWindow(); })) << c.what;
        EXPECT_EQ(paperRows(), before) << c.what;
        // 人机对话 starts the entry again.
        click(testsupport::find<PictureButton>(Frm_Main, "ImgPeopleMachine"));
        EXPECT_TRUE(login().isVisible()) << c.what;
        click(testsupport::find<QPushButton>(&login(), "RzBitBtn2"));
    }
}

TEST_F(ExamEntry, WhileAnExamIsOpenTheEntryBringsItBack) {
    startExam(1);
    ExamWindow *exam = entry().examWindow();
    ASSERT_TRUE(exam);
    const QStringList paper = paperRows();
    hooks->dialogs.clear();
    exam->showMinimized();
    click(testsupport::find<PictureButton>(Frm_Main, "ImgPeopleMachine"));
    EXPECT_EQ(entry().examWindow(), exam);
    EXPECT_TRUE(exam->isVisible());
    EXPECT_FALSE(exam->isMinimized());
    EXPECT_FALSE(login().isVisible());
    EXPECT_TRUE(hooks->dialogs.isEmpty());
    EXPECT_EQ(paperRows(), paper);
    // Once it is closed, the entry starts from the login window again.
    closeExam();
    click(testsupport::find<PictureButton>(Frm_Main, "ImgPeopleMachine"));
    EXPECT_TRUE(login().isVisible());
}

TEST(ExamEntryStartup, PeopleMachineClickedFirstAfterStartReachesTheCard) {
    // Through the window system, where modal blocking applies: right after the splash has
    // handed over, the login window shown from the main window and the card shown modally over
    // it must take input.
    testsupport::AppRun run;
    ASSERT_TRUE(run.main() && run.main()->isVisible());
    EXPECT_FALSE(run.app->splash().isVisible());
    quelvo::ExamEntry &entry = run.app->exam();

    auto exposed = [](QWidget *w) {
        return waitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 3000);
    };
    auto clickThroughWindow = [](QWidget *target) {
        QWidget *top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapTo(top, target->rect().center()));
    };
    ASSERT_TRUE(exposed(run.main()));
    clickThroughWindow(testsupport::find<PictureButton>(run.main(), "ImgPeopleMachine"));
    ASSERT_TRUE(entry.login().isVisible());
    ASSERT_TRUE(exposed(&entry.login()));

    // The card's modal showing runs inside the click; look at it and leave it from there.
    bool cardShown = false;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        cardShown = entry.card().isVisible() && exposed(&entry.card());
        if (cardShown)
            clickThroughWindow(testsupport::find<PictureButton>(&entry.card(), "SpeedButton1"));
        if (entry.card().isVisible())
            entry.card().reject(); // never leave the test blocked
    });
    inside.start(0);
    clickThroughWindow(testsupport::find<QPushButton>(&entry.login(), "RzBitBtn1"));
    EXPECT_TRUE(cardShown);
    EXPECT_FALSE(entry.card().isVisible());
    EXPECT_TRUE(entry.login().isVisible());
}

TEST(ExamMessages, ThePartListShowsOneLinePerPart) {
    // The start messages separate their lines with a carriage return.
    MessageBox::setFadeMs(0);
    auto *box = new MessageBox;
    box->setTag(0);
    box->ViewCaption = kAssociateParts.mid(2);
    box->show();
    EXPECT_EQ(
        box->lblText->text().split(QChar(u'\n')),
        QStringList({QStringLiteral("第一部分单选题"), QStringLiteral("第二部分是多选题"),
                     QStringLiteral("第三部分是共用题干单选题"), QStringLiteral("第四部分是案例分析题")}));
    const QPointer<MessageBox> alive(box);
    box->done(1);
    if (alive)
        alive->deleteLater();
}
