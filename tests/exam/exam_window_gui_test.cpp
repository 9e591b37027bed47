// The exam room end to end on a copy of the shipped bank, in the real browser engine: answers
// recorded from the page, the part-leaving rule and its notices, the hand-in with its score
// window, the error book and the review; the countdown, the calculator and closing.
#include "core/database/datamodule.h"
#include "core/exam/history.h"
#include "core/exam/partrules.h"
#include "core/pages/pagecommand.h"
#include "gui/browser/pagebrowser.h"
#include "gui/exam/candidatecard.h"
#include "gui/exam/examentry.h"
#include "gui/exam/examhistorywindow.h"
#include "gui/exam/examloginwindow.h"
#include "gui/exam/examwindow.h"
#include "gui/exam/scoredialog.h"
#include "gui/kit/messagebox.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"
#include "support/guihelpers.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <utility>

using namespace quelvo;
using testsupport::click;
using testsupport::find;
using testsupport::waitFor;

namespace {

const QString kLeave = QStringLiteral("0:请答完您所答的题型，才允许答下一个题型");
const QString kTwice = QStringLiteral("0:已交卷，不允许重复交卷！");
const QString kNoticeHead =
    QStringLiteral("0:提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r");

class ExamRoom : public testsupport::AppTest {
protected:
    ExamWindow *exam = nullptr;
    // The exam page's commands as the window got them, each after the window's own handler.
    QList<pages::PageCommand> commands;
    // A box shown by showBoxes() that nothing closed.
    bool boxLeftOpen = false;

    void SetUp() override { startApp(); }

    ExamEntry &entry() const { return run->app->exam(); }
    ScoreDialog &score() const { return entry().score(); }

    // Main window → 人机对话 → 登录考场 → title item `item` → 开始考试; waits for question 1.
    void startExam(int item) {
        click(find<PictureButton>(run->main(), "ImgPeopleMachine"));
        QTimer onCard; // dies with this call, whether or not the card came up
        onCard.setSingleShot(true);
        QObject::connect(&onCard, &QTimer::timeout, [this, item] {
            testsupport::find<RadioGroup>(&entry().card(), "RzRadioGroup1")->item(item)->click();
            click(testsupport::find<PictureButton>(&entry().card(), "SpeedButton2"));
        });
        onCard.start(0);
        click(testsupport::find<QPushButton>(&entry().login(), "RzBitBtn1"));
        exam = entry().examWindow();
        ASSERT_TRUE(exam);
        QObject::connect(page(), &pages::PageBrowser::commandArrived, exam,
                         [this](const pages::PageCommand &cmd) { commands << cmd; });
        ASSERT_TRUE(onPage(1));
        hooks->dialogs.clear();
    }

    // From now on the boxes are recorded as the run's hooks record them, and `whileOpen` runs
    // while the next one is up.
    void onNextBox(std::function<void()> whileOpen) {
        setDialogHook(
            [this, whileOpen = std::move(whileOpen), pending = true](int kind, const QString &text) mutable {
                hooks->dialogs << QStringLiteral("%1:%2").arg(kind).arg(text);
                if (std::exchange(pending, false))
                    whileOpen();
                return kind == 0 ? 1 : hooks->answer;
            });
    }
    // From now on the boxes are recorded and also shown, as showInfo shows them, so that they
    // are open until something closes them; one left open is closed after 10 s (boxLeftOpen).
    void showBoxes() {
        MessageBox::setFadeMs(0);
        setDialogHook([this](int kind, const QString &text) {
            hooks->dialogs << QStringLiteral("%1:%2").arg(kind).arg(text);
            auto *box = new MessageBox; // frees itself once closed
            box->setTag(kind);
            box->ViewCaption = text;
            QTimer::singleShot(10000, box, [this, box] {
                boxLeftOpen = true;
                box->done(2);
            });
            return box->exec();
        });
    }
    static bool boxOpen() { return testsupport::shownWindow<MessageBox>() != nullptr; }

    // The exam window's question page, its label `name`'s text and its picture button `name`.
    pages::PageBrowser *page() const { return find<pages::PageBrowser>(exam, "wb1"); }
    QString text(const char *name) const { return find<QLabel>(exam, name)->text(); }
    PictureButton *button(const char *name) const { return find<PictureButton>(exam, name); }
    QString js(const QString &code) { return page()->evaluate(code).toString(); }
    // True once question `n`'s page is loaded.
    bool onPage(int n) {
        return waitFor([&] {
            return exam->questionOnScreen() == n && page()->ReadyState() == 4 &&
                   page()
                       ->evaluate(QStringLiteral("document.getElementById('problem_%1') != null").arg(n))
                       .toBool();
        });
    }
    QString rightLetters(int n) {
        return js(QStringLiteral("document.getElementById('answer_result_%1').getAttribute('value')").arg(n));
    }
    QString wrongLetter(int n) {
        const QString right = rightLetters(n);
        for (QChar c : QStringLiteral("ABCDE"))
            if (!right.contains(c))
                return c;
        return QString();
    }
    // Clicks option `letter` of the question on screen.
    void tick(const QString &letter) {
        ASSERT_TRUE(testsupport::clickInPage(page(), QStringLiteral("input[value=\"%1\"]").arg(letter)));
    }
    // Waits for the page's next command after `before` had come; its handler has run then.
    bool commandCame(qsizetype before) {
        return waitFor([&] { return commands.size() > before; });
    }
    qint64 count(const QString &sql) { return run->count(sql); }
    QString row(int serial, const char *field) {
        const db::Result r = run->dm().connection.read(
            QStringLiteral("select * from ICOM_Person_Machine where level_type not in (3,7) and lsid=%1")
                .arg(serial));
        return r.empty() ? QString() : r.front().asString(QLatin1String(field));
    }
    bool recorded(int serial, const QString &ifTrue) {
        return waitFor([&] { return row(serial, "IF_TRUE") == ifTrue; });
    }
    // Marks questions `first` … `last` right in the scratch table, as answering them would.
    void answerInTable(int first, int last) {
        run->exec(QStringLiteral(
                      "update ICOM_Person_Machine set IF_TRUE=1, USER_ANSWER='A' where level_type not in "
                      "(3,7) and lsid between %1 and %2")
                      .arg(first)
                      .arg(last));
    }
    QStringList scoreRows() {
        return testsupport::rowsAsText(run->dm().connection,
                                       QStringLiteral("select * from TBL_KNOWLEDGE_SCORE order by rowid"));
    }
    AnswerCardView::Colour colour(int n) { return exam->cardColour(n); }
    QPushButton *cardButton(int n) { return find<QPushButton>(exam, QStringLiteral("Dy_panel%1").arg(n)); }
    // Presses `button` and, once the score window is up, runs `inside` there.
    void handIn(QWidget *button, const std::function<void(ScoreDialog *)> &inside) {
        EXPECT_TRUE(testsupport::whileShown<ScoreDialog>(
            [&] {
                if (button)
                    click(button);
            },
            inside, [](ScoreDialog *k) { return QApplication::activeModalWidget() == k; }));
    }
};

} // namespace

TEST_F(ExamRoom, AssociateSeniorExamFromFirstAnswerToReview) {
    startExam(1);
    const int total = int(count("select count(*) from ICOM_Person_Machine where level_type not in (3,7)"));
    const int shared = int(count("select count(*) from ICOM_Person_Machine where level_type=99"));

    // Opening: question 1 red, "上一题" off, the counters, the countdown, the card's places.
    EXPECT_EQ(colour(1), AnswerCardView::Red);
    EXPECT_FALSE(button("btn_Prev")->isEnabled());
    EXPECT_TRUE(button("btn_Next")->isEnabled());
    EXPECT_EQ(text("Lbl_Total"), QStringLiteral("/%1").arg(total));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("0"));
    EXPECT_EQ(find<QProgressBar>(exam, "ProgressBar1")->maximum(), total);
    EXPECT_EQ(text("Label9"), QStringLiteral("120"));
    EXPECT_TRUE(exam->clock().running());
    EXPECT_EQ(exam->clock().minuteMs(), 60000);
    EXPECT_EQ(find<QScrollArea>(exam, "ScrollBox1")->width(),
              234); // six buttons, equal margins, the scroll bar beside them
    const QRect b1 = cardButton(1)->geometry();
    EXPECT_EQ(b1.size(), QSize(30, 28));
    EXPECT_EQ(b1.left(), 14);
    EXPECT_EQ(cardButton(2)->geometry().topLeft(), b1.topLeft() + QPoint(34, 0));
    EXPECT_EQ(cardButton(7)->geometry().topLeft(), b1.topLeft() + QPoint(0, 34));
    EXPECT_EQ(cardButton(31)->text(), QStringLiteral("31.1"));
    EXPECT_EQ(cardButton(31 + shared)->text(), QStringLiteral("39.1"));
    EXPECT_FALSE(cardButton(total + 1));
    const QLabel *area = find<QLabel>(exam, "Image3");
    EXPECT_EQ(page()->geometry(),
              QRect(20, area->y(), find<QWidget>(exam, "pnlQuestion")->width() - 40, area->height()));
    EXPECT_EQ(text("lblHeader2"), QStringLiteral("姓名：测试考生 "));

    // Question 1 right, question 2 wrong: recorded at once, the card green, the counters up.
    tick(rightLetters(1));
    ASSERT_TRUE(recorded(1, "1"));
    EXPECT_EQ(row(1, "USER_ANSWER"), rightLetters(1));
    EXPECT_TRUE(waitFor([&] { return colour(1) == AnswerCardView::Green; }));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("1"));
    EXPECT_EQ(find<QProgressBar>(exam, "ProgressBar1")->value(), 1);
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(colour(1), AnswerCardView::Green);
    EXPECT_EQ(colour(2), AnswerCardView::Red);
    EXPECT_TRUE(button("btn_Prev")->isEnabled());
    const QString wrong = wrongLetter(2);
    tick(wrong);
    ASSERT_TRUE(recorded(2, "2"));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("2"));

    // Back on question 1 its choice is pre-selected. A click whose page is gone before the
    // window could read the answer from it (here the page empties itself right after the click)
    // records nothing, for that question or any other.
    click(button("btn_Prev"));
    ASSERT_TRUE(onPage(1));
    const QString right1 = rightLetters(1);
    EXPECT_EQ(js("document.querySelector('input:checked').value"), right1);
    const qsizetype sent = commands.size();
    // The page is emptied by the same click, right after the option has sent its command.
    page()->evaluate(QStringLiteral("window.addEventListener('click', function () {"
                                    " document.body.innerHTML = ''; }); 1"));
    ASSERT_TRUE(testsupport::clickInPage(page(), QStringLiteral("input[value=\"%1\"]").arg(wrongLetter(1))));
    ASSERT_TRUE(commandCame(sent));
    EXPECT_EQ(commands.last().id, 1);
    EXPECT_FALSE(commands.last().valuesFound);
    EXPECT_EQ(row(1, "IF_TRUE"), QStringLiteral("1"));
    EXPECT_EQ(row(1, "USER_ANSWER"), right1);
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("2"));
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(row(2, "USER_ANSWER"), wrong);

    // The single-choice part cannot be left with questions open: by card or by "下一题".
    click(cardButton(25));
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});
    EXPECT_EQ(exam->questionOnScreen(), 2);
    click(cardButton(20));
    ASSERT_TRUE(onPage(20));
    click(button("btn_Next"));
    EXPECT_EQ(hooks->dialogs, QStringList({kLeave, kLeave}));
    EXPECT_EQ(exam->questionOnScreen(), 20);

    // The rest of the part answered (question 20 wrong for now): on into the multiple-choice part
    // with its notice, once. Question 20 answered again while that notice is up: the answer is
    // read from its page at once, but recorded after the move, still as question 20's.
    answerInTable(3, 19);
    const QString right20 = rightLetters(20);
    tick(wrongLetter(20));
    ASSERT_TRUE(recorded(20, "2"));
    hooks->dialogs.clear();
    onNextBox([&] {
        const qsizetype before = commands.size();
        tick(right20);
        ASSERT_TRUE(commandCame(before));
        EXPECT_EQ(commands.last().id, 20);
        EXPECT_TRUE(commands.last().valuesFound);
        EXPECT_EQ(row(20, "IF_TRUE"), QStringLiteral("2")); // waits behind the notice
    });
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(21));
    ASSERT_EQ(hooks->dialogs.size(), 1);
    EXPECT_TRUE(hooks->dialogs[0].startsWith(kNoticeHead + QStringLiteral("多选题：（每题2个得分点）")));
    EXPECT_EQ(row(20, "IF_TRUE"), QStringLiteral("1"));
    EXPECT_EQ(row(20, "USER_ANSWER"), right20);
    EXPECT_EQ(row(21, "IF_TRUE"), QStringLiteral("0"));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("20"));
    EXPECT_EQ(colour(20), AnswerCardView::Green);
    EXPECT_EQ(colour(21), AnswerCardView::Red);

    // A multiple-choice answer is stored as its letters in order; clearing every tick makes the
    // question unanswered again: on the card, in the count and in the paper.
    tick("B");
    tick("A");
    ASSERT_TRUE(waitFor([&] { return row(21, "USER_ANSWER") == QStringLiteral("AB"); }));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("21"));
    EXPECT_EQ(colour(21), AnswerCardView::Green);
    tick("A");
    tick("B");
    ASSERT_TRUE(waitFor([&] { return row(21, "USER_ANSWER").isEmpty() && row(21, "IF_TRUE") == "0"; }));
    EXPECT_EQ(text("Lbl_Curr_Total"), QStringLiteral("20"));
    EXPECT_EQ(colour(21), AnswerCardView::Red);
    // Leaving the multiple-choice part backward is blocked while it has open questions.
    hooks->dialogs.clear();
    click(button("btn_Prev"));
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});
    EXPECT_EQ(exam->questionOnScreen(), 21);
    // With the part answered the way back is open, and coming in again brings no notice.
    answerInTable(21, 30);
    click(button("btn_Prev"));
    ASSERT_TRUE(onPage(20));
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(21));
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});

    // 交卷 asks first, naming what is left; 否 goes to the first unanswered question.
    const qint64 open =
        count("select count(*) from ICOM_Person_Machine where level_type not in (3,7) and IF_TRUE=0");
    const qint64 firstOpen =
        count("select min(lsid) from ICOM_Person_Machine where level_type not in (3,7) and IF_TRUE=0");
    hooks->dialogs.clear();
    hooks->answer = 7;
    click(button("btn5"));
    ASSERT_FALSE(hooks->dialogs.isEmpty());
    EXPECT_EQ(hooks->dialogs[0], QStringLiteral("4:还有 %1 题未答，确定交卷吗？").arg(open));
    EXPECT_FALSE(exam->handedIn());
    EXPECT_TRUE(onPage(int(firstOpen)));
    EXPECT_TRUE(scoreRows().isEmpty());
    hooks->answer = 6;

    // Hand-in: score rows, the score window, the review.
    const qint64 wrongMultiple =
        count("select count(*) from ICOM_Person_Machine where level_type=2 and IF_TRUE=2");
    handIn(button("btn5"), [&](ScoreDialog *k) {
        EXPECT_EQ(k->windowTitle(), QStringLiteral("考试成绩"));
        EXPECT_EQ(testsupport::find<QLabel>(k, "lblTitle")->text(), QStringLiteral("Quelvo"));
        const testsupport::Grid grid = testsupport::gridOf(k, "RzDBGrid1");
        ASSERT_EQ(grid->rowCount(), 4);
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles,
                  QStringList({"科目ID", "题型名称", "试题数目", "答对数目", "总分", "得分", "正确率"}));
        EXPECT_TRUE(grid.view()->isColumnHidden(0));
        // The part titles stay on one line, and no column is scrolled out of sight.
        EXPECT_GE(grid.view()->columnWidth(1),
                  grid.view()->fontMetrics().horizontalAdvance(QStringLiteral("共用题干单选题")));
        EXPECT_LE(grid.view()->horizontalHeader()->length(), grid.viewport()->width());
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("单选题"));
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("19"));
        EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("95%"));
        EXPECT_EQ(grid->item(3, 6)->text(), QStringLiteral("0%"));
        // Handed in from its scoring: nothing is recorded while the score window is open.
        EXPECT_TRUE(exam->handedIn());
        click(testsupport::find<QPushButton>(k, "SpeedButton1"));
    });
    EXPECT_TRUE(exam->handedIn());
    const QStringList scores = scoreRows();
    ASSERT_EQ(scores.size(), 4);
    EXPECT_EQ(scores[0], QStringLiteral("1|单选题|20|19|20|19|95"));
    EXPECT_EQ(scores[1], QStringLiteral("2|多选题|10|%1|20|%2|%3")
                             .arg(10 - wrongMultiple)
                             .arg(2 * (10 - wrongMultiple))
                             .arg(10 * (10 - wrongMultiple)));
    EXPECT_TRUE(scores[2].startsWith(QStringLiteral("3|共用题干单选题|%1|0|").arg(shared)));
    // The error book: question 2 under the single-choice kind, the wrong multiples, their chapters.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3 and LEVEL_TYPE=1 and "
                             "LEVEL_ID=%1")
                  .arg(row(2, "LEVEL_ID"))),
        1);
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=3"), 1 + wrongMultiple);
    EXPECT_EQ(count(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE=3 and TREE_ID=%1")
                        .arg(row(2, "TREE_ID"))),
              1);
    // Review: right green, wrong red, open questions as they were; the legend says so.
    EXPECT_EQ(colour(1), AnswerCardView::Green);
    EXPECT_EQ(colour(2), AnswerCardView::Red);
    EXPECT_EQ(colour(21), AnswerCardView::Green);
    EXPECT_EQ(colour(40), AnswerCardView::Plain);
    EXPECT_EQ(text("Lbl_right"), QStringLiteral("正确"));
    EXPECT_EQ(text("Lbl_Error"), QStringLiteral("错误"));
    EXPECT_EQ(text("label3"), QStringLiteral("未答"));

    // Handed in: the question on screen shows its answer at once, and so does every page; moves
    // keep the review's colours; clicks record nothing.
    EXPECT_TRUE(waitFor([&] {
        return page()->ReadyState() == 4 &&
               js(QStringLiteral(
                      "var e = document.getElementById('answer_result_%1'); e ? e.style.display : 'none'")
                      .arg(firstOpen))
                   .isEmpty();
    }));
    click(cardButton(20));
    ASSERT_TRUE(onPage(20));
    EXPECT_EQ(js("document.getElementById('answer_result_20').style.display"), QString());
    EXPECT_EQ(colour(20), AnswerCardView::Green);
    EXPECT_EQ(colour(2), AnswerCardView::Red);
    click(cardButton(2));
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(colour(2), AnswerCardView::Red);
    const qsizetype sent2 = commands.size();
    tick(rightLetters(2));
    ASSERT_TRUE(commandCame(sent2));
    EXPECT_EQ(row(2, "IF_TRUE"), QStringLiteral("2"));
    EXPECT_EQ(row(2, "USER_ANSWER"), wrong);

    // The review walks the whole paper: across parts, both ways, without a notice; each page
    // shows its explanation under the right answer.
    hooks->dialogs.clear();
    run->exec("update ICOM_Person_Machine set EXPLAIN_VALUE='解析<b>二</b>' where lsid=2 and level_type not "
              "in (3,7)");
    click(cardButton(40));
    ASSERT_TRUE(onPage(40));
    click(cardButton(1));
    ASSERT_TRUE(onPage(1));
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(2));
    EXPECT_TRUE(hooks->dialogs.isEmpty()) << hooks->dialogs.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] {
        return js("var e = document.getElementById('answer_result_2'); e ? e.textContent : ''")
            .contains(QStringLiteral("答案解析：解析二"));
    }));

    // 只看错题: the questions answered right leave the card, the others stay; unticked, all return.
    QCheckBox *onlyWrong = find<QCheckBox>(exam, "chkOnlyWrong");
    ASSERT_TRUE(onlyWrong && onlyWrong->isVisible());
    onlyWrong->setChecked(true);
    EXPECT_FALSE(cardButton(1)->isVisible());
    EXPECT_TRUE(cardButton(2)->isVisible());
    EXPECT_TRUE(cardButton(40)->isVisible());
    EXPECT_LT(cardButton(2)->y(), cardButton(40)->y());
    click(cardButton(40));
    ASSERT_TRUE(onPage(40));
    onlyWrong->setChecked(false);
    EXPECT_TRUE(cardButton(1)->isVisible());

    // A second hand-in is refused and changes nothing. The clock stopped at the hand-in: time
    // passing changes neither the minutes shown nor anything else.
    hooks->dialogs.clear();
    click(button("btn5"));
    EXPECT_EQ(hooks->dialogs, QStringList{kTwice});
    EXPECT_EQ(scoreRows(), scores);
    EXPECT_FALSE(exam->clock().running());
    const QString minutesAtHandIn = text("Label9");
    exam->clock().advance(120);
    EXPECT_EQ(text("Label9"), minutesAtHandIn);
    EXPECT_EQ(hooks->dialogs, QStringList{kTwice});
    EXPECT_EQ(scoreRows(), scores);

    // The calculator is the configured program; closing asks nothing.
    hooks->dialogs.clear();
    click(button("btn3"));
    ASSERT_EQ(hooks->dialogs.size(), 1);
    EXPECT_TRUE(hooks->dialogs[0].startsWith("shell:"));
    click(button("img2"));
    ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));
    EXPECT_EQ(hooks->dialogs.size(), 1);
}

TEST_F(ExamRoom, FullSeniorExamHandedInByTheCountdown) {
    startExam(0);
    const int cases = int(count("select count(*) from ICOM_Person_Machine where level_type=88"));
    EXPECT_EQ(text("Lbl_Total"), QStringLiteral("/%1").arg(21 + cases));
    EXPECT_EQ(cardButton(22)->text(), QStringLiteral("22.1"));
    // Question 1 is a multiple choice: check boxes.
    EXPECT_EQ(js("document.querySelector('input').type"), QStringLiteral("checkbox"));

    // The multiple-choice part cannot be left while open; done, the case notice comes once.
    click(cardButton(30));
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});
    answerInTable(1, 21);
    click(cardButton(21));
    ASSERT_TRUE(onPage(21));
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(22));
    ASSERT_EQ(hooks->dialogs.size(), 2);
    EXPECT_TRUE(hooks->dialogs[1].startsWith(kNoticeHead + QStringLiteral("案例分析题：")));
    // A case sub-question stands under its case text.
    EXPECT_TRUE(js("document.body.textContent").contains(QStringLiteral("第22题")));
    tick(rightLetters(22).left(1));
    ASSERT_TRUE(waitFor([&] { return row(22, "IF_TRUE") != QStringLiteral("0"); }));
    // Forward inside the case part is free, backward out of it is not.
    click(button("btn_Next"));
    ASSERT_TRUE(onPage(23));
    hooks->dialogs.clear();
    click(cardButton(5));
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});

    // The countdown reaching 0 hands in whatever has been answered, asking nothing, then stops.
    hooks->dialogs.clear();
    exam->clock().advance(119);
    EXPECT_EQ(text("Label9"), QStringLiteral("1"));
    QTimer::singleShot(0, exam, [&] { exam->clock().advance(); });
    handIn(nullptr, [&](ScoreDialog *k) { click(testsupport::find<PictureButton>(k, "imgClose")); });
    EXPECT_EQ(text("Label9"), QStringLiteral("0"));
    EXPECT_FALSE(exam->clock().running());
    EXPECT_TRUE(exam->handedIn());
    const QStringList scores = scoreRows();
    ASSERT_EQ(scores.size(), 2);
    EXPECT_EQ(scores[0], QStringLiteral("2|多选题|21|21|42|42|100"));
    EXPECT_TRUE(scores[1].startsWith(QStringLiteral("7|案例分析题|%1|").arg(cases)));
    EXPECT_FALSE(hooks->dialogs.join('\n').contains(QStringLiteral("确定交卷")));
    // The close image ran the review as well.
    EXPECT_EQ(text("Lbl_right"), QStringLiteral("正确"));
    EXPECT_EQ(colour(1), AnswerCardView::Green);
    // The question on screen at the hand-in was open: in review it is no longer red.
    EXPECT_EQ(row(23, "IF_TRUE"), QStringLiteral("0"));
    EXPECT_EQ(colour(23), AnswerCardView::Plain);
}

TEST_F(ExamRoom, TheCountdownGoesOnUnderAnOpenNoticeAndAtZeroClosesItAndHandsIn) {
    startExam(1);
    tick(rightLetters(1));
    ASSERT_TRUE(recorded(1, "1"));
    showBoxes();
    // After each tick: the minutes shown and whether a box is still open. At the first tick a
    // second card click comes in behind the box; it waits for the running one, runs before the
    // hand-in and, the hand-in being due, shows no notice.
    exam->clock().advance(118);
    QStringList ticks;
    QObject::connect(&exam->clock(), &exam::ExamClock::minutePassed, exam, [&] {
        ticks << text("Label9") + (boxOpen() ? QStringLiteral("|open") : QStringLiteral("|closed"));
        if (ticks.size() == 1)
            click(cardButton(25));
    });
    // A minute every 20 ms from here on, whatever box is open.
    QTimer minutes;
    QObject::connect(&minutes, &QTimer::timeout, exam, [&] { exam->clock().advance(); });
    minutes.start(20);
    // Leaving the part with questions open: its notice stays up until the countdown closes it.
    handIn(cardButton(25), [](ScoreDialog *k) { click(testsupport::find<QPushButton>(k, "SpeedButton1")); });
    EXPECT_EQ(ticks, QStringList({"1|open", "0|closed"}));
    EXPECT_FALSE(boxLeftOpen);
    EXPECT_EQ(hooks->dialogs, QStringList{kLeave});
    EXPECT_EQ(exam->questionOnScreen(), 1);
    EXPECT_FALSE(exam->clock().running());
    EXPECT_TRUE(exam->handedIn());
    const QStringList scores = scoreRows();
    ASSERT_EQ(scores.size(), 4);
    EXPECT_TRUE(scores[0].startsWith(QStringLiteral("1|单选题|20|1|"))) << scores[0];
}

TEST_F(ExamRoom, ClosingMidExamHandsNothingInAndKeepsTheAnswers) {
    startExam(1);
    run->exec("insert into TBL_KNOWLEDGE_SCORE values (1, '上次', 20, 1, 20, 1, 5)");
    tick(rightLetters(1));
    ASSERT_TRUE(recorded(1, "1"));
    click(button("img2"));
    ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));
    EXPECT_TRUE(hooks->dialogs.isEmpty());
    EXPECT_EQ(row(1, "IF_TRUE"), QStringLiteral("1"));
    EXPECT_EQ(scoreRows(), QStringList{"1|上次|20|1|20|1|5"});
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=3"), 0);
}

TEST(ExamMessages, PartNoticesFitTheMessageBox) {
    // The box does not grow: the longest notice is set smaller, short texts keep 19 pixels.
    MessageBox::setFadeMs(0);
    auto shown = [](const QString &text) {
        auto *box = new MessageBox;
        box->setTag(0);
        box->ViewCaption = text;
        box->show();
        const int fits = box->lblText->heightForWidth(box->lblText->width()) <= box->lblText->height();
        const int px = box->lblText->font().pixelSize();
        const QPointer<MessageBox> alive(box);
        box->done(1);
        if (alive)
            alive->deleteLater();
        return std::make_pair(fits, px);
    };
    for (exam::PartNotice n :
         {exam::PartNotice::Multiple, exam::PartNotice::SharedStem, exam::PartNotice::Case}) {
        const auto [fits, px] = shown(exam::noticeText(n));
        EXPECT_TRUE(fits) << int(n);
        EXPECT_GE(px, 12) << int(n);
    }
    EXPECT_EQ(shown(QStringLiteral("已交卷，不允许重复交卷！")).second, 19);
}

TEST_F(ExamRoom, AHandInThatFailsIsReportedAndChangesNothing) {
    startExam(1);
    run->exec("insert into TBL_KNOWLEDGE_SCORE values (1, '上次', 20, 1, 20, 1, 5)");
    // A wrong answer whose chapter path cannot be written.
    run->exec("update ICOM_Person_Machine set IF_TRUE=2, USER_ANSWER='A' where level_type=1 and lsid=1");
    run->exec("alter table COLLECT_TREE rename to COLLECT_TREE_GONE");
    hooks->answer = 6; // 是 to the confirmation
    click(button("btn5"));
    EXPECT_EQ(hooks->systemBoxes, QStringList{"Quelvo|no such table: COLLECT_TREE."});
    EXPECT_FALSE(score().isVisible());
    EXPECT_FALSE(exam->handedIn());
    EXPECT_EQ(scoreRows(), QStringList{"1|上次|20|1|20|1|5"});
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=3"), 0);
    // Once the cause is gone the paper can still be handed in.
    run->exec("alter table COLLECT_TREE_GONE rename to COLLECT_TREE");
    handIn(button("btn5"), [](ScoreDialog *k) { click(testsupport::find<QPushButton>(k, "SpeedButton1")); });
    EXPECT_TRUE(exam->handedIn());
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=3"), 1);
}

TEST_F(ExamRoom, TheScoreWindowShowsThePassLineAndEveryHandInIsInTheHistory) {
    // A paper scored by hand: the 20 single-choice questions right, nothing else answered.
    startExam(1);
    answerInTable(1, 20);
    hooks->answer = 6;
    handIn(button("btn5"), [&](ScoreDialog *k) {
        // The pass line is 60% of the paper's nominal 100 points, and the time used is shown.
        const QString total = testsupport::find<QLabel>(k, "lblTotal")->text();
        EXPECT_TRUE(total.contains(QStringLiteral("总分：20</b> / 100&"))) << total.toStdString();
        EXPECT_TRUE(total.contains(QStringLiteral("及格线：60&"))) << total.toStdString();
        EXPECT_TRUE(total.contains(QStringLiteral("未及格")));
        EXPECT_TRUE(total.contains(QRegularExpression(QStringLiteral("用时：\\d+ 分 \\d\\d 秒"))))
            << total.toStdString();
        // 考试记录 over the score window: this hand-in.
        click(testsupport::find<QPushButton>(k, "btnHistory"));
        auto *history = testsupport::shownWindow<ExamHistoryWindow>();
        ASSERT_TRUE(history);
        EXPECT_EQ(QApplication::activeModalWidget(), history);
        const testsupport::Grid grid = testsupport::gridOf(history, "gridAttempts");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("20"));
        EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("未及格"));
        EXPECT_TRUE(grid->item(0, 5)->text().endsWith(QStringLiteral(" 秒")));
        QPointer<ExamHistoryWindow> gone(history);
        click(testsupport::find<PictureButton>(history, "imgClose"));
        ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
        click(testsupport::find<QPushButton>(k, "SpeedButton1"));
    });
    ASSERT_TRUE(exam->handedIn());
    click(button("img2"));
    ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));

    // A second exam, of the other level, every question answered right: passed.
    startExam(0);
    run->exec("update ICOM_Person_Machine set IF_TRUE=1, USER_ANSWER='A' where level_type not in (3,7)");
    handIn(button("btn5"), [&](ScoreDialog *k) {
        EXPECT_TRUE(testsupport::find<QLabel>(k, "lblTotal")->text().contains(QStringLiteral(">及格<")));
        click(testsupport::find<QPushButton>(k, "SpeedButton1"));
    });
    click(button("img2"));
    ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));

    // A third, of the first level again, every question right.
    startExam(1);
    run->exec("update ICOM_Person_Machine set IF_TRUE=1, USER_ANSWER='A' where level_type not in (3,7)");
    handIn(button("btn5"), [&](ScoreDialog *k) { click(testsupport::find<QPushButton>(k, "SpeedButton1")); });
    click(button("img2"));
    ASSERT_TRUE(waitFor([&] { return !entry().examWindow(); }));

    // From the home panel: all three, newest first, and the chart of the total, the pass line and
    // each part kind's accuracy; the single-choice line breaks at the senior paper, which has none.
    click(find<QPushButton>(run->main(), "btnExamHistory"));
    auto *history = testsupport::shownWindow<ExamHistoryWindow>();
    ASSERT_TRUE(history);
    const testsupport::Grid grid = testsupport::gridOf(history, "gridAttempts");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(1, 1)->text(), exam::titleLevelName(exam::TitleLevel::FullSenior));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("及格"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("及格"));
    EXPECT_EQ(grid->item(2, 4)->text(), QStringLiteral("未及格"));
    EXPECT_FALSE(testsupport::find<QLabel>(history, "lblEmpty")->isVisible());
    const auto lines = [&] {
        std::map<QString, std::vector<std::vector<QPointF>>> out;
        for (QAbstractSeries *s : testsupport::find<QChartView>(history, "chartHistory")->chart()->series()) {
            const QList<QPointF> points = static_cast<QLineSeries *>(s)->points();
            out[s->name()].emplace_back(points.begin(), points.end());
        }
        return out;
    };
    auto drawn = lines();
    ASSERT_EQ(drawn["总分"].size(), 1u);
    EXPECT_EQ(drawn["总分"][0].size(), 3u);
    EXPECT_EQ(drawn["总分"][0][0], QPointF(1, 20));
    EXPECT_EQ(drawn["单选题"], (std::vector<std::vector<QPointF>>{{QPointF(1, 100)}, {QPointF(3, 100)}}));
    ASSERT_EQ(drawn["多选题"].size(), 1u);
    EXPECT_EQ(drawn["多选题"][0].size(), 3u);
    // One level apart: the senior attempt alone.
    testsupport::find<QComboBox>(history, "cmbLevel")->setCurrentIndex(2);
    ASSERT_EQ(grid->rowCount(), 1);
    drawn = lines();
    ASSERT_EQ(drawn["总分"].size(), 1u);
    EXPECT_EQ(drawn["总分"][0].size(), 1u);
    EXPECT_EQ(drawn.count("单选题"), 0u);
    history->close();
}

TEST_F(ExamRoom, TheKeyboardAnswersAndMovesByThePartRules) {
    startExam(1);
    exam->activateWindow();
    QWidget *view = page()->view()->focusProxy() ? page()->view()->focusProxy() : page()->view();
    view->setFocus();
    // A letter chooses an option of the question on the page.
    const QString right = rightLetters(1);
    QTest::keyClick(view, Qt::Key(Qt::Key_A + (right.at(0).unicode() - 'A')));
    ASSERT_TRUE(recorded(1, "1"));
    // → and ← move as 下一题 and 上一题; ← on question 1 does nothing; Enter hands nothing in.
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(onPage(2));
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_TRUE(onPage(1));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(exam->questionOnScreen(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(exam->handedIn());
    EXPECT_TRUE(hooks->dialogs.isEmpty()) << hooks->dialogs.join('\n').toStdString();
    QTest::keyClick(exam, Qt::Key_F1);
    ASSERT_EQ(hooks->dialogs.size(), 1);
    EXPECT_TRUE(hooks->dialogs[0].startsWith(QStringLiteral("0:A–E 或 1–5：选择选项")));
}

// 标记 by button and by key, the keys after a notice and a card jump (sent to whatever has the
// keyboard, as the window system sends them), and the hand-in question naming what is left.
TEST_F(ExamRoom, MarksAndKeysKeepWorkingAndTheHandInNamesWhatIsLeft) {
    startExam(1);
    exam->activateWindow();
    const auto typed = [&](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the keyboard";
        EXPECT_EQ(focus->window(), exam) << "the keyboard is elsewhere";
        QTest::keyClick(focus, key);
    };
    // Question 1 marked with the button: its own colour on the card, also while on screen.
    click(button("btnMark"));
    EXPECT_EQ(exam->marked(), (std::set<int>{1}));
    EXPECT_EQ(exam->cardColour(1), AnswerCardView::Marked);
    typed(Qt::Key_Right);
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(exam->cardColour(1), AnswerCardView::Marked);
    EXPECT_EQ(exam->cardColour(2), AnswerCardView::Red);
    // M marks the question on screen, and M again takes the mark away.
    typed(Qt::Key_M);
    EXPECT_EQ(exam->cardColour(2), AnswerCardView::Marked);
    typed(Qt::Key_M);
    EXPECT_EQ(exam->cardColour(2), AnswerCardView::Red);
    typed(Qt::Key_M);
    // A card jump, then a notice (F1): the keys still move.
    click(exam->findChild<QPushButton *>(QStringLiteral("Dy_panel5")));
    ASSERT_TRUE(onPage(5));
    QTest::keyClick(exam, Qt::Key_F1);
    ASSERT_EQ(hooks->dialogs.size(), 1);
    typed(Qt::Key_Left);
    ASSERT_TRUE(onPage(4));
    typed(Qt::Key_Right);
    ASSERT_TRUE(onPage(5));
    // An answered, marked question keeps its mark colour; the hand-in names both counts, and 否
    // goes to the first unanswered question.
    tick(rightLetters(5));
    ASSERT_TRUE(recorded(5, "1"));
    const qint64 open =
        count("select count(*) from ICOM_Person_Machine where level_type not in (3,7) and IF_TRUE=0");
    hooks->dialogs.clear();
    hooks->answer = 7;
    click(button("btn5"));
    ASSERT_FALSE(hooks->dialogs.isEmpty());
    EXPECT_EQ(hooks->dialogs[0], QStringLiteral("4:还有 %1 题未答、2 题已标记，确定交卷吗？").arg(open));
    ASSERT_TRUE(onPage(1));
    EXPECT_FALSE(exam->handedIn());
}
