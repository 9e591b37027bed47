// The practice road end to end on a copy of the shipped bank, in the real browser engine:
// question bank -> chapter -> answers on the answer card, favourites, card jumps.
#include "core/base/apppath.h"
#include "core/base/preferences.h"
#include "core/database/datamodule.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/pictures.h"
#include "gui/practice/mistakepicker.h"
#include "gui/practice/practicesetdialog.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"
#include "support/guihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::click;
using testsupport::find;
using testsupport::openedBy;
using testsupport::waitFor;

namespace {

class Practice : public testsupport::AppTest {
protected:
    void SetUp() override { startApp(); }
    const testsupport::Install &install() const { return run->install; }
    // A window's question page, and the text of its label `name`.
    static pages::PageBrowser *page(QWidget *w) { return find<pages::PageBrowser>(w, "wb1"); }
    static QString text(QWidget *w, const char *name) { return find<QLabel>(w, name)->text(); }

    // Double-clicks chapter row `row` of the list and waits for its page.
    // The first row of the chapter list whose title contains `part` (-1 when none does).
    int chapterRow(const QString &part) const {
        const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->text().contains(part))
                return r;
        return -1;
    }
    PracticeWindow *openChapter(int row) {
        const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
        const QRect r = grid->visualItemRect(grid->item(row, 1));
        PracticeWindow *w =
            openedBy<PracticeWindow>([&] { testsupport::doubleClick(grid->viewport(), r.center()); });
        if (!w)
            return nullptr;
        const bool ready = waitFor([w] {
            return page(w)->ReadyState() == 4 &&
                   page(w)->evaluate("document.getElementById('point_1') != null").toBool();
        });
        return ready ? w : nullptr;
    }
    static QString js(PracticeWindow *w, const QString &code) { return page(w)->evaluate(code).toString(); }
    // The answer letters and the id of question `n` of a choice page.
    static QString rightLetters(PracticeWindow *w, int n) {
        return js(w, QStringLiteral("document.getElementById('point_%1').querySelector('.Answer')"
                                    ".getAttribute('value')")
                         .arg(n));
    }
    static QString questionId(PracticeWindow *w, int n) {
        return js(w,
                  QStringLiteral("document.getElementById('point_%1').querySelector('span').id.substring(8)")
                      .arg(n));
    }
    static void tick(PracticeWindow *w, int n, const QString &letter) {
        ASSERT_TRUE(testsupport::clickInPage(
            page(w), QStringLiteral("#point_%1 input[value=\"%2\"]").arg(n).arg(letter)));
    }
    // The colour the button is drawn in, read inside its border.
    static QString buttonFill(PracticeWindow *w, int n) {
        return w->findChild<QPushButton *>(QStringLiteral("Dy_panel%1").arg(n))
            ->grab()
            .toImage()
            .pixelColor(4, 4)
            .name();
    }
};

} // namespace

TEST_F(Practice, QuestionBankToAnswerCard) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    EXPECT_EQ(Frm_Main->view(), MainView::QuestionBank);
    ASSERT_TRUE(find<QWidget>(Frm_Main, "rzpnlKaoSProblem")->isVisible());
    // The first section of the first subject is selected and its chapters are listed.
    QTreeWidget *tree = Frm_Main->findChild<QTreeWidget *>("dxDBTreeView2");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QString("总题数"));
    EXPECT_EQ(grid->item(0, 0)->text(), QString("第1章"));
    EXPECT_EQ(grid->item(0, 2)->text(), QString("40"));

    PracticeWindow *single = openChapter(0);
    ASSERT_TRUE(single);
    EXPECT_EQ(run->app->runValues().first_Row1, grid->item(0, 1)->text());
    EXPECT_EQ(text(single, "Lbl_Title"), grid->item(0, 1)->text());
    EXPECT_EQ(text(single, "StatusPanel0"), text(Frm_Main, "StatusPanel0"));
    EXPECT_EQ(text(single, "LblTotal"), QString("共    计：40题"));
    EXPECT_EQ(text(single, "Lbl_Not_Result"), QString("未完成：40题"));
    EXPECT_EQ(single->findChild<QPushButton *>("Dy_panel7")->geometry(), QRect(10, 150, 27, 27));
    EXPECT_FALSE(single->findChild<QPushButton *>("Dy_panel41"));

    // Question 1 right, question 2 wrong.
    tick(single, 1, rightLetters(single, 1));
    ASSERT_TRUE(waitFor([&] { return single->card().state(1) == practice::AnswerCard::Right; }));
    // Right, but not surely: 加入复习 from its card button's menu (the right button works there).
    {
        QPushButton *b1 = single->findChild<QPushButton *>("Dy_panel1");
        QMenu *menu = openedBy<QMenu>([&] {
            QTest::mouseClick(b1, Qt::RightButton);
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), b1->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(b1, &e);
        });
        ASSERT_TRUE(menu);
        QAction *add = menu->findChild<QAction *>("actAddToReview");
        ASSERT_TRUE(add);
        add->trigger();
        EXPECT_EQ(hooks->dialogs.last(), QString("0:第 1 题已加入复习。"));
        EXPECT_EQ(count("select count(*) from study_review where LEVEL_ID=" + questionId(single, 1)), 1);
        menu->close();
    }
    EXPECT_EQ(buttonFill(single, 1), QString("#43a047"));
    EXPECT_EQ(text(single, "Lbl_Result"), QString("已完成：1题"));
    EXPECT_EQ(text(single, "Lbl_Not_Result"), QString("未完成：39题"));
    const QString wrong = rightLetters(single, 2) == "A" ? "B" : "A";
    tick(single, 2, wrong);
    ASSERT_TRUE(waitFor([&] { return single->card().state(2) == practice::AnswerCard::Wrong; }));
    EXPECT_EQ(buttonFill(single, 2), QString("#e53935"));
    EXPECT_EQ(text(single, "Lbl_Result"), QString("已完成：2题"));

    // Collect and uncollect question 1.
    const QString id = questionId(single, 1);
    ASSERT_TRUE(testsupport::clickInPageId(page(single), "scbt_" + id));
    ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == 1; }));
    EXPECT_EQ(hooks->systemBoxes.last(), QString("Quelvo|收藏成功"));
    EXPECT_EQ(page(single)->getValue("scbt_" + id), QString("取消收藏"));
    EXPECT_EQ(
        count("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_TYPE=1 and LEVEL_ID=" + id),
        1);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1"), 3);
    ASSERT_TRUE(testsupport::clickInPageId(page(single), "scbt_" + id));
    ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == 2; }));
    EXPECT_EQ(hooks->systemBoxes.last(), QString("Quelvo|取消收藏成功！"));
    EXPECT_EQ(page(single)->getValue("scbt_" + id), QString("收藏本题"));
    EXPECT_EQ(count("select count(*) from tbl_collect"), 0);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE"), 0);

    // Card button 7 scrolls the page; the jump is no command and the page stays.
    QStringList cancelled;
    QObject::connect(page(single), &pages::PageBrowser::commandArrived, single,
                     [&](const pages::PageCommand &cmd) { cancelled << cmd.url; });
    click(single->findChild<QPushButton *>("Dy_panel7"));
    ASSERT_TRUE(waitFor([&] { return page(single)->evaluate("window.scrollY").toDouble() > 100; }));
    EXPECT_EQ(page(single)->evaluate("location.hash").toString(), QString("#point_7"));
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(single->card().done(), 2);

    // A second window, on the multiple-choice chapter: its own card. Ticking the right boxes one
    // after the other counts nothing until the set is confirmed (Enter), then it is green.
    PracticeWindow *multiple = openChapter(2);
    ASSERT_TRUE(multiple);
    ASSERT_NE(multiple, single);
    QString letters = rightLetters(multiple, 1);
    ASSERT_GE(letters.size(), 2);
    tick(multiple, 1, letters.left(1));
    QTest::qWait(200);
    EXPECT_EQ(multiple->card().state(1), practice::AnswerCard::Open);
    for (const QChar l : letters.mid(1))
        tick(multiple, 1, l);
    QTest::qWait(200);
    QTest::keyClick(multiple, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return multiple->card().state(1) == practice::AnswerCard::Right; }));
    EXPECT_EQ(text(multiple, "Lbl_Result"), QString("已完成：1题"));
    EXPECT_EQ(single->card().done(), 2);

    // Closing frees the window.
    QPointer<PracticeWindow> gone(multiple);
    click(find<PictureButton>(multiple, "imgClose"));
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
}

TEST_F(Practice, AnswersAreKeptAcrossAReopenAndAChapterCanStartOver) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QString("已做"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QString("正确率"));
    EXPECT_EQ(grid->item(0, 3)->text(), QString("0/40"));
    EXPECT_EQ(grid->item(0, 4)->text(), QString("—"));

    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    const QString right1 = rightLetters(w, 1);
    const QString wrong2 = rightLetters(w, 2) == "A" ? "B" : "A";
    const QString id2 = questionId(w, 2);
    tick(w, 1, right1);
    tick(w, 2, wrong2);
    ASSERT_TRUE(waitFor([&] { return w->card().done() == 2; }));
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from study_latest") == 2; }));
    EXPECT_EQ(count("select count(*) from study_review where LEVEL_ID=" + id2), 1);
    QPointer<PracticeWindow> gone(w);
    click(find<PictureButton>(w, "imgClose"));
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // The list shows the chapter's progress once its window has closed.
    EXPECT_EQ(grid->item(0, 3)->text(), QString("2/40"));
    EXPECT_EQ(grid->item(0, 4)->text(), QString("50%"));

    // Reopened: the card, the counters and the ticked options are back.
    w = openChapter(0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->card().state(1), practice::AnswerCard::Right);
    EXPECT_EQ(w->card().state(2), practice::AnswerCard::Wrong);
    EXPECT_EQ(buttonFill(w, 2), QString("#e53935"));
    EXPECT_EQ(text(w, "Lbl_Result"), QString("已完成：2题"));
    EXPECT_EQ(text(w, "Lbl_Not_Result"), QString("未完成：38题"));
    const QString checked2 =
        QStringLiteral("document.getElementById('point_2').querySelector('input[value=\"%1\"]').checked")
            .arg(wrong2);
    ASSERT_TRUE(waitFor([&] { return page(w)->evaluate(checked2).toBool(); }));
    EXPECT_EQ(page(w)->getValue("result_" + id2), QString("error"));
    // 继续上次: the page opens at the question after the one answered last.
    EXPECT_TRUE(waitFor([&] {
        return std::abs(page(w)
                            ->evaluate("document.getElementById('point_3').getBoundingClientRect().top")
                            .toDouble()) < 2;
    })) << page(w)->evaluate("window.scrollY").toDouble();

    // 重新练习, cancelled: nothing changes; confirmed: the chapter starts over.
    QPushButton *restart = find<QPushButton>(w, "btnRestart");
    ASSERT_TRUE(restart && restart->isVisible());
    hooks->answer = 2;
    click(restart);
    EXPECT_EQ(hooks->dialogs.last(), QString("3:确定清除本章的练习记录，重新练习吗？"));
    EXPECT_EQ(w->card().done(), 2);
    hooks->answer = 1;
    click(restart);
    EXPECT_EQ(w->card().done(), 0);
    EXPECT_EQ(buttonFill(w, 2), buttonFill(w, 3));
    EXPECT_EQ(text(w, "Lbl_Result"), QString("已完成：0题"));
    EXPECT_EQ(count("select count(*) from study_latest"), 0);
    ASSERT_TRUE(waitFor([&] {
        return page(w)->ReadyState() == 4 &&
               page(w)->evaluate("document.getElementById('point_2') != null").toBool();
    }));
    EXPECT_FALSE(page(w)->evaluate(checked2).toBool());
    // The review queue keeps the missed question.
    EXPECT_EQ(count("select count(*) from study_review where LEVEL_ID=" + id2), 1);
}

TEST_F(Practice, TheHomePanelsReviewTakesTheDueQuestionsAndReschedulesThem) {
    QPushButton *review = find<QPushButton>(Frm_Main, "btnReview");
    ASSERT_TRUE(review && review->isVisible());
    EXPECT_EQ(text(Frm_Main, "lblStudyProgress"), QString("已做：0题    正确率：—"));
    // Nothing due: a message and no window.
    EXPECT_FALSE(openedBy<PracticeWindow>([&] { click(review); }));
    EXPECT_EQ(hooks->dialogs.last(), QString("0:今天没有需要复习的题目。七天内没有安排复习。"));

    // A question missed in practice is due the next day; a day later it is due.
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    const QString right = rightLetters(w, 3);
    const QString id = questionId(w, 3);
    tick(w, 3, right == "A" ? "B" : "A");
    ASSERT_TRUE(
        waitFor([&] { return count("select count(*) from study_review where LEVEL_ID=" + id) == 1; }));
    w->close();
    run->exec("update study_review set DUE='" + QDate::currentDate().toString("yyyy-MM-dd") + "'");
    click(find<PictureButton>(Frm_Main, "Img_HomePage"));
    EXPECT_EQ(text(Frm_Main, "lblStudyProgress"), QString("已做：1题    正确率：0%"));
    EXPECT_EQ(text(Frm_Main, "lblStudyDue"), QString("今日待复习：1题    已掌握：0题"));

    PracticeWindow *r = openedBy<PracticeWindow>([&] { click(review); });
    ASSERT_TRUE(r);
    EXPECT_EQ(text(r, "Lbl_Title"), QString("今日复习（1题）"));
    EXPECT_FALSE(find<QPushButton>(r, "btnRestart"));
    ASSERT_TRUE(waitFor([&] {
        return page(r)->ReadyState() == 4 &&
               page(r)->evaluate("document.getElementById('point_1') != null").toBool();
    }));
    EXPECT_EQ(questionId(r, 1), id);
    EXPECT_EQ(r->card().count(), 1);
    tick(r, 1, right);
    ASSERT_TRUE(waitFor([&] { return r->card().state(1) == practice::AnswerCard::Right; }));
    ASSERT_TRUE(waitFor([&] { return count("select REPS from study_review where LEVEL_ID=" + id) == 2; }));
    EXPECT_EQ(count("select count(*) from study_answer where SOURCE=2"), 1);
    QPointer<PracticeWindow> gone(r);
    r->close();
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(text(Frm_Main, "lblStudyDue"), QString("今日待复习：0题    已掌握：0题"));
    // Nothing left today: the message says when the next reviews fall.
    EXPECT_FALSE(openedBy<PracticeWindow>([&] { click(review); }));
    EXPECT_EQ(hooks->dialogs.last(), QString("0:今天没有需要复习的题目。明天 1 题，七天内 1 题。"));
}

// 错题重练 from the home card: the chapters of the open mistakes to choose from, a window of the
// chosen ones graded with feedback, and the answers kept as 错题重练's.
TEST_F(Practice, TheHomeCardsMistakePracticeTakesTheOpenMistakesAndRecordsTheAnswers) {
    QPushButton *mistakes = find<QPushButton>(Frm_Main, "btnMistakes");
    ASSERT_TRUE(mistakes && mistakes->isVisible());
    EXPECT_FALSE(openedBy<MistakePicker>([&] { click(mistakes); }));
    EXPECT_EQ(hooks->dialogs.last(), QString("0:目前没有需要重练的错题。"));

    // Two questions of the first chapter missed in practice.
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    const QString chapter = w->context().treeTitle;
    const QString right2 = rightLetters(w, 2), right4 = rightLetters(w, 4);
    const QString id2 = questionId(w, 2), id4 = questionId(w, 4);
    tick(w, 2, right2 == "A" ? "B" : "A");
    tick(w, 4, right4 == "A" ? "B" : "A");
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from study_answer where IS_RIGHT=0") == 2; }));
    w->close();
    click(find<PictureButton>(Frm_Main, "Img_HomePage"));
    EXPECT_EQ(text(Frm_Main, "lblMistakes"), QString("待重练错题：2题"));
    EXPECT_EQ(mistakes->text(), QString("错题重练 2"));

    // The chooser: the chapter with its two questions, chosen; 开始练习 opens their window.
    MistakePicker *picker = openedBy<MistakePicker>([&] { click(mistakes); });
    ASSERT_TRUE(picker);
    QTreeWidget *tree = find<QTreeWidget>(picker, "treeMistakes");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), chapter + QString("（2题）"));
    EXPECT_EQ(text(picker, "lblChosen"), QString("已选 2 题"));
    PracticeWindow *r = openedBy<PracticeWindow>([&] { click(find<QPushButton>(picker, "btnStart")); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->objectName(), QString("Frm_Mistakes"));
    EXPECT_EQ(text(r, "Lbl_Title"), QString("错题重练（2题）"));
    ASSERT_TRUE(waitFor([&] {
        return page(r)->ReadyState() == 4 &&
               page(r)->evaluate("document.getElementById('point_2') != null").toBool();
    }));
    EXPECT_EQ(questionId(r, 1), id2);
    // Right this time: the card says so, and the answer is kept as 错题重练's.
    tick(r, 1, right2);
    ASSERT_TRUE(waitFor([&] { return r->card().state(1) == practice::AnswerCard::Right; }));
    ASSERT_TRUE(waitFor([&] {
        return count("select count(*) from study_answer where SOURCE=4 and IS_RIGHT=1 and LEVEL_ID=" + id2) ==
               1;
    }));
    QPointer<PracticeWindow> gone(r);
    r->close();
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // One right answer is not yet enough: both stay open until answered right on another day too.
    EXPECT_EQ(text(Frm_Main, "lblMistakes"), QString("待重练错题：2题"));
    // 错题题库 leads there too.
    click(find<PictureButton>(Frm_Main, "Img_ErrorProblem"));
    QPushButton *fromBook = find<QPushButton>(Frm_Main, "btnPanelMistakes");
    ASSERT_TRUE(fromBook);
    EXPECT_TRUE(fromBook->isVisible());
    MistakePicker *again = openedBy<MistakePicker>([&] { click(fromBook); });
    ASSERT_TRUE(again);
    EXPECT_EQ(text(again, "lblChosen"), QString("已选 2 题"));
    again->reject();
    click(find<PictureButton>(Frm_Main, "Img_MySC"));
    EXPECT_FALSE(fromBook->isVisible()); // not in the favourites
}

// The answer that counts in the real page: a multiple-choice set counts once confirmed (Enter), a
// choice made with the answer shown counts as wrong, and a later change only colours the card.
TEST_F(Practice, TheAnswerThatCountsInAPage) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const int multi = chapterRow(QString("多选"));
    ASSERT_GE(multi, 0);
    PracticeWindow *w = openChapter(multi);
    ASSERT_TRUE(w);
    const QString right = rightLetters(w, 1), id = questionId(w, 1);
    ASSERT_GE(right.size(), 2);
    // The first right letter alone: graded wrong by the page, but nothing counts yet.
    tick(w, 1, right.left(1));
    QTest::qWait(300);
    EXPECT_EQ(w->card().state(1), practice::AnswerCard::Open);
    EXPECT_EQ(count("select count(*) from study_answer where LEVEL_ID=" + id), 0);
    for (int i = 1; i < right.size(); ++i)
        tick(w, 1, right.mid(i, 1));
    QTest::qWait(300);
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return w->card().state(1) == practice::AnswerCard::Right; }));
    EXPECT_EQ(count("select count(*) from study_answer where IS_RIGHT=1 and USER_ANSWER='" + right +
                    "' and LEVEL_ID=" + id),
              1);
    // Question 2: its answer shown first, then the right set: counted wrong, and queued.
    const QString right2 = rightLetters(w, 2), id2 = questionId(w, 2);
    ASSERT_TRUE(testsupport::clickInPageId(page(w), "display_answer_" + id2));
    for (int i = 0; i < right2.size(); ++i)
        tick(w, 2, right2.mid(i, 1));
    QTest::qWait(300);
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return w->card().state(2) == practice::AnswerCard::Wrong; }));
    EXPECT_EQ(count("select IS_RIGHT from study_answer where LEVEL_ID=" + id2), 0);
    EXPECT_EQ(count("select count(*) from study_review where LEVEL_ID=" + id2), 1);
    // Question 1 changed afterwards: the card follows the page, the counted answer stays.
    tick(w, 1, right.left(1));
    ASSERT_TRUE(waitFor([&] { return w->card().state(1) == practice::AnswerCard::Wrong; }));
    EXPECT_EQ(count("select count(*) from study_answer where IS_RIGHT=1 and LEVEL_ID=" + id), 1);
    EXPECT_EQ(count("select count(*) from study_answer where LEVEL_ID=" + id), 1);
}

// A long review comes in batches of a hundred, the next one on 下一批.
TEST_F(Practice, ALongReviewComesInBatches) {
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    run->exec(
        "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, STABILITY, DIFFICULTY, LAST_REVIEW, DUE, "
        "REPS, LAPSES, MASTERED, LAST_RIGHT) select 1, LEVEL_ID, TREE_ID, 1, 6, '" +
        today + "', '" + today + "', 1, 1, 0, 0 from ICOM_RADIO_LEVEL_TABLE limit 130");
    ASSERT_EQ(count("select count(*) from study_review"), 130);
    click(find<PictureButton>(Frm_Main, "Img_HomePage"));
    PracticeWindow *r = openedBy<PracticeWindow>([&] { click(find<QPushButton>(Frm_Main, "btnReview")); });
    ASSERT_TRUE(r);
    EXPECT_EQ(text(r, "Lbl_Title"), QString("今日复习（130题）"));
    EXPECT_EQ(r->card().count(), 100);
    QPushButton *next = find<QPushButton>(r, "btnNextBatch");
    ASSERT_TRUE(next);
    ASSERT_TRUE(waitFor([&] { return next->isVisible(); }));
    EXPECT_EQ(next->text(), QString("下一批（剩 30 题）"));
    ASSERT_TRUE(waitFor([&] {
        return page(r)->ReadyState() == 4 &&
               page(r)->evaluate("document.getElementById('point_100') != null").toBool();
    }));
    click(next);
    EXPECT_EQ(r->card().count(), 30);
    EXPECT_FALSE(next->isVisible());
    ASSERT_TRUE(waitFor([&] {
        return page(r)->ReadyState() == 4 &&
               page(r)->evaluate("document.getElementById('point_30') != null").toBool() &&
               page(r)->evaluate("document.getElementById('point_31') == null").toBool();
    }));
}

// A case's shared stem stays at the top of the view while its sub-questions are read, and gives
// way to the next case's stem.
TEST_F(Practice, ACasesStemStaysInViewWhileItsSubQuestionsAreRead) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const int row = chapterRow(QString("案例分析"));
    ASSERT_GE(row, 0);
    PracticeWindow *w = openChapter(row);
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return js(w, "document.querySelectorAll('.quelvo-stem').length") != "0"; }));
    // The first case's last sub-question at the top: its stem is above it, stuck at the top.
    const auto top = [&](const QString &selector) {
        return page(w)
            ->evaluate(QStringLiteral("document.querySelector(%1).getBoundingClientRect().top")
                           .arg(pages::PageBrowser::jsString(selector)))
            .toDouble();
    };
    page(w)->execScript("var s=document.querySelector('.quelvo-case');var b=s.querySelectorAll('.wk');"
                        "b[b.length-1].scrollIntoView();");
    ASSERT_TRUE(waitFor([&] { return page(w)->evaluate("window.scrollY").toDouble() > 200; }));
    EXPECT_NEAR(top(".quelvo-case .quelvo-stem"), 0, 1.5);
    // A card jump to the case's second question stops below the stem, not under it.
    click(w->findChild<QPushButton *>(QStringLiteral("Dy_panel2")));
    const QString stemBottom =
        "document.querySelector('.quelvo-case .quelvo-stem').getBoundingClientRect().bottom";
    EXPECT_TRUE(waitFor([&] {
        return std::abs(top("#point_2") - page(w)->evaluate(stemBottom).toDouble() - 8) < 2;
    })) << top("#point_2")
        << " " << page(w)->evaluate(stemBottom).toDouble();
    // Further down, the next case's stem is the one at the top.
    page(w)->execScript("var s=document.querySelectorAll('.quelvo-case')[1];var b=s.querySelectorAll('.wk');"
                        "b[b.length-1].scrollIntoView();");
    ASSERT_TRUE(waitFor([&] {
        return std::abs(top(".quelvo-case:nth-of-type(2) .quelvo-stem")) < 1.5 ||
               js(w, "document.querySelectorAll('.quelvo-case').length") == "1";
    }));
    EXPECT_LT(top(".quelvo-case .quelvo-stem"), -10);
}

TEST_F(Practice, BTypeCardButtonsJumpAndABTypeChoiceMarksTheCard) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text().contains(QString("B1型题")))
            row = r;
    ASSERT_GE(row, 0);
    const QRect r = grid->visualItemRect(grid->item(row, 1));
    PracticeWindow *w =
        openedBy<PracticeWindow>([&] { testsupport::doubleClick(grid->viewport(), r.center()); });
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] {
        return page(w)->ReadyState() == 4 &&
               page(w)->evaluate("document.querySelector('select') != null").toBool();
    }));
    // A card button brings its item into view, although B-type items have no numbered box.
    const int last = w->card().count();
    ASSERT_GT(last, 10);
    click(w->findChild<QPushButton *>(QStringLiteral("Dy_panel%1").arg(last)));
    ASSERT_TRUE(waitFor([&] { return page(w)->evaluate("window.scrollY").toDouble() > 100; }));

    // Choosing in the first item's list: the page grades it and the card follows, right or wrong.
    const QString first = js(w, "document.querySelector('select').id.substring(8)");
    const QString right = page(w)->getValue("answer_result_" + first);
    const QString wrongLetter = right == "A" ? "B" : "A";
    const QString number =
        js(w, "document.querySelector('select').nextElementSibling.textContent.split('、')[0].trim()");
    auto choose = [&](const QString &letter) {
        // Chosen from the keyboard in the focused list, as a user may.
        EXPECT_TRUE(testsupport::chooseInList(page(w), "problem_" + first, letter.at(0)));
    };
    choose(wrongLetter);
    ASSERT_TRUE(waitFor([&] { return w->card().state(number.toInt()) == practice::AnswerCard::Wrong; }));
    choose(right);
    ASSERT_TRUE(waitFor([&] { return w->card().state(number.toInt()) == practice::AnswerCard::Right; }));
    // The first choice is the one that counts; the change only colours the card.
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from study_latest") == 1; }));
    // The keys of a focused item: ↓ goes to the next item without answering this one, and the
    // next item takes the letter typed at once.
    const QString second = js(w, "document.querySelectorAll('select')[1].id");
    page(w)->execScript(QStringLiteral("document.getElementById('problem_%1').focus();").arg(first));
    EXPECT_TRUE(testsupport::typeInPage(page(w), Qt::Key_Down));
    EXPECT_EQ(js(w, "document.activeElement.id"), second);
    EXPECT_EQ(js(w, "document.activeElement.value"), QString("daan"));
    EXPECT_TRUE(testsupport::typeInPage(page(w), Qt::Key_C));
    EXPECT_EQ(js(w, "document.activeElement.value"), QString("C"));
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from study_latest") == 2; }));
    EXPECT_EQ(
        count("select count(*) from study_latest where IS_RIGHT=0 and USER_ANSWER='" + wrongLetter + "'"), 1);
    // A B-type mistake comes back too: the review page shows B-type items in their own shape.
    EXPECT_EQ(count("select count(*) from study_review where LEVEL_TYPE=8"), 1);

    // Reopened, the list shows the kept (counted) choice.
    QPointer<PracticeWindow> gone(w);
    w->close();
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    w = openedBy<PracticeWindow>([&] { testsupport::doubleClick(grid->viewport(), r.center()); });
    ASSERT_TRUE(w);
    EXPECT_TRUE(waitFor([&] { return w->card().state(number.toInt()) == practice::AnswerCard::Wrong; }));
    ASSERT_TRUE(waitFor([&] {
        return page(w)->ReadyState() == 4 &&
               js(w, QStringLiteral("var s=document.getElementById('problem_%1'); s ? s.value : ''")
                         .arg(first)) == wrongLetter;
    }));
}

TEST_F(Practice, TextSizeAndPageThemeReachEveryPageAndAreRemembered) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(page(w)->zoom(), 1.0);
    // Ctrl+= in the page, then A+: two steps up, kept in the preferences.
    w->activateWindow();
    QWidget *view = page(w)->view()->focusProxy() ? page(w)->view()->focusProxy() : page(w)->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page(w)->zoom(), 1.1);
    click(find<QPushButton>(w, "btnTextLarger"));
    EXPECT_DOUBLE_EQ(page(w)->zoom(), 1.2);
    EXPECT_DOUBLE_EQ(prefs::pageZoom(), 1.2);
    // 夜间: the open page turns dark, and so does a page opened later, at the same size.
    QComboBox *theme = find<QComboBox>(w, "cmbTheme");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->currentText(), QString("标准"));
    const QString background = "getComputedStyle(document.body).backgroundColor";
    const QString standard = js(w, background);
    theme->setCurrentIndex(2);
    emit theme->activated(2);
    EXPECT_EQ(prefs::pageTheme(), prefs::PageTheme::Night);
    ASSERT_TRUE(waitFor([&] { return js(w, background) == QString("rgb(29, 31, 35)"); }));
    PracticeWindow *second = openChapter(1);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(page(second)->zoom(), 1.2);
    EXPECT_EQ(js(second, background), QString("rgb(29, 31, 35)"));
    EXPECT_EQ(find<QComboBox>(second, "cmbTheme")->currentText(), QString("夜间"));
    // The whole window is dark too, in both windows: title bar, answer card and status bar.
    const auto chrome = [&](QWidget *window) {
        const QImage title = find<QLabel>(window, "rzpnlTopBg")->grab().toImage();
        return QStringList{title.pixelColor(title.width() / 2, title.height() / 2).name(),
                           find<QWidget>(window, "ScrollBox1Card")->palette().color(QPalette::Window).name(),
                           find<QWidget>(window, "Pnl_Bottom")->styleSheet()};
    };
    for (PracticeWindow *window : {w, second}) {
        const QStringList c = chrome(window);
        EXPECT_EQ(c[0], QString("#16181b"));
        EXPECT_EQ(c[1], QString("#25282d"));
        EXPECT_TRUE(c[2].contains("#1d1f23")) << c[2].toStdString();
    }
    // 护眼 is warm; the answer blocks keep their own colour apart from the question boxes.
    theme->setCurrentIndex(1);
    emit theme->activated(1);
    ASSERT_TRUE(waitFor([&] { return js(second, background) == QString("rgb(243, 234, 211)"); }));
    EXPECT_NE(js(second, "getComputedStyle(document.querySelector('.Answer')).backgroundColor"),
              js(second, "getComputedStyle(document.querySelector('.wk')).backgroundColor"));
    // Ctrl+0 (in the window now in front) and 标准 bring every page back.
    second->activateWindow();
    QWidget *view2 =
        page(second)->view()->focusProxy() ? page(second)->view()->focusProxy() : page(second)->view();
    view2->setFocus();
    QTest::keyClick(view2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page(w)->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(page(second)->zoom(), 1.0);
    theme->setCurrentIndex(0);
    emit theme->activated(0);
    ASSERT_TRUE(waitFor([&] { return js(second, background) == standard; }));
    EXPECT_EQ(prefs::pageTheme(), prefs::PageTheme::Standard);
    EXPECT_EQ(chrome(second)[1], QString("#e3eef8"));
    EXPECT_NE(chrome(second)[0], QString("#16181b")); // the title bar's own picture again
    EXPECT_DOUBLE_EQ(prefs::pageZoom(), 1.0);
}

TEST_F(Practice, TheKeyboardAnswersTheQuestionNearestTheTop) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    w->activateWindow();
    QWidget *view = page(w)->view()->focusProxy() ? page(w)->view()->focusProxy() : page(w)->view();
    view->setFocus();
    auto key = [&](Qt::Key k, const QString &text = QString()) {
        QTest::keyClick(view, k, Qt::NoModifier);
        (void)text;
    };
    // The first question is current and outlined.
    ASSERT_TRUE(waitFor([&] {
        return js(w, "document.querySelector('.quelvo-current') ? "
                     "document.querySelector('.quelvo-current').id : ''") == QString("point_1");
    }));
    // A letter answers it; J moves on; its right letter answers the second.
    const QString right1 = rightLetters(w, 1);
    key(Qt::Key(Qt::Key_A + (right1.at(0).unicode() - 'A')));
    ASSERT_TRUE(waitFor([&] { return w->card().state(1) == practice::AnswerCard::Right; }));
    key(Qt::Key_J);
    ASSERT_TRUE(
        waitFor([&] { return js(w, "document.querySelector('.quelvo-current').id") == QString("point_2"); }));
    const QString right2 = rightLetters(w, 2);
    key(Qt::Key(Qt::Key_1 + (right2.at(0).unicode() - 'A')));
    ASSERT_TRUE(waitFor([&] { return w->card().state(2) == practice::AnswerCard::Right; }));
    // Space shows its answer, F collects it, K goes back to the first.
    const QString id2 = questionId(w, 2);
    key(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] {
        return js(w, "document.getElementById('answer_result_" + id2 + "').style.display") == QString();
    }));
    key(Qt::Key_F);
    ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == 1; }));
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=" + id2), 1);
    key(Qt::Key_K);
    ASSERT_TRUE(
        waitFor([&] { return js(w, "document.querySelector('.quelvo-current').id") == QString("point_1"); }));
    // ↓ reaches every box, the last ones too, although they can never scroll to the top.
    const int boxes = page(w)->evaluate("document.querySelectorAll('.wk').length").toInt();
    ASSERT_GT(boxes, 3);
    for (int i = 1; i < boxes; ++i)
        key(Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] {
        return page(w)
            ->evaluate("document.querySelector('.quelvo-current') === "
                       "document.querySelectorAll('.wk')[document.querySelectorAll('.wk').length - 1]")
            .toBool();
    }));
    // F1 lists the keys.
    QTest::keyClick(w, Qt::Key_F1);
    ASSERT_FALSE(hooks->dialogs.isEmpty());
    EXPECT_TRUE(hooks->dialogs.last().startsWith(QString("0:A–E 或 1–5：选择当前题的选项")));
}

TEST_F(Practice, SubjectsWithSectionsAndEmptyListsChangeNothing) {
    click(find<PictureButton>(Frm_Main, "Img_Mnks"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    const int rows = grid->rowCount();
    ASSERT_GT(rows, 0);
    // Clicking the subject (it has sections) leaves the list as it is.
    QTreeWidget *tree = Frm_Main->findChild<QTreeWidget *>("dxDBTreeView2");
    tree->setCurrentItem(tree->topLevelItem(0));
    Frm_Main->questionBankPanel()->sectionClicked();
    EXPECT_EQ(grid->rowCount(), rows);
    // A section without chapters: an empty list, and a double-click opens nothing.
    run->dm().connection.execute("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, "
                                 "TREE_TITLE, LEVEL_TYPE, ORDERNUMBER) values "
                                 "(999, 1, '空部分', 0, 99999)");
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    QTreeWidgetItem *empty = tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
    ASSERT_EQ(empty->text(0), QString("空部分"));
    tree->setCurrentItem(empty);
    Frm_Main->questionBankPanel()->sectionClicked();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(openedBy<PracticeWindow>([&] { Frm_Main->questionBankPanel()->openCurrentChapter(); }));
}

TEST_F(Practice, EachWindowHasItsOwnChromeAndMinimisingTakesTheWholeApplication) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    testsupport::gridOf(Frm_Main, "CRDBGrid1")->setCurrentCell(0, 1);
    PracticeWindow *first =
        openedBy<PracticeWindow>([&] { Frm_Main->questionBankPanel()->openCurrentChapter(); });
    // The same chapter again: another window.
    PracticeWindow *second =
        openedBy<PracticeWindow>([&] { Frm_Main->questionBankPanel()->openCurrentChapter(); });
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->context().treeId, second->context().treeId);
    EXPECT_EQ(first->size(), QSize(1050, 712));

    const QImage max2 = QPixmap(install().root() + "Images/max2.png").toImage();
    const QImage max1 = QPixmap(install().root() + "Images/max1.png").toImage();
    PictureButton *imgMax = find<PictureButton>(first, "imgMax");
    click(imgMax);
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(second->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(imgMax->pixmap().toImage(), max2);
    click(imgMax);
    EXPECT_FALSE(first->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(imgMax->pixmap().toImage(), max1);

    click(find<PictureButton>(second, "imgMin"));
    EXPECT_TRUE(Frm_Main->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(first->windowState() & Qt::WindowMinimized);
}

TEST_F(Practice, ClosingTheWindowWhileACommandRunsLetsTheCommandFinish) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    const QString id = questionId(w, 1);
    ASSERT_TRUE(testsupport::clickInPageId(page(w), "scbt_" + id));
    ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == 1; }));
    ASSERT_EQ(count("select count(*) from COLLECT_TREE"), 3);
    // The user closes the window while the uncollect message is up; the command still sets the
    // caption and removes the emptied tree nodes, then the window goes.
    QPointer<PracticeWindow> alive(w);
    setSystemBoxHook([&](const QString &, const QString &, SystemIcon) {
        w->close();
        waitFor([] { return false; }, 300); // events keep flowing, as under a real message box
    });
    ASSERT_TRUE(testsupport::clickInPageId(page(w), "scbt_" + id));
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(count("select count(*) from tbl_collect"), 0);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE"), 0);
}

// Collect and uncollect in quick succession: every command carries its button's caption as the
// page had it, and each is carried out, in order.
TEST_F(Practice, RepeatedCollectClicksAllComplete) {
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    PracticeWindow *w = openChapter(0);
    ASSERT_TRUE(w);
    for (int i = 0; i < 16; ++i) {
        const QString id = questionId(w, 1 + i % 4);
        const qsizetype before = hooks->systemBoxes.size();
        ASSERT_TRUE(testsupport::clickInPageId(page(w), "scbt_" + id));
        ASSERT_TRUE(waitFor([&] { return hooks->systemBoxes.size() == before + 1; })) << i;
        EXPECT_EQ(hooks->systemBoxes.last(),
                  i / 4 % 2 == 0 ? QString("Quelvo|收藏成功") : QString("Quelvo|取消收藏成功！"));
    }
    EXPECT_EQ(count("select count(*) from tbl_collect"), 0);
}

TEST_F(Practice, ALongCardMakesItsButtonsAsTheyComeIntoViewAndKeepsTheirColours) {
    // A chapter of 200 single-choice questions: the first chapter's 40, five times over.
    db::Connection &c = run->dm().connection;
    c.execute("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, "
              "ORDERNUMBER) values (998, 10, '长章', 1, 99998)");
    for (int k = 0; k < 5; ++k) {
        const QString from =
            QStringLiteral("(select TREE_ID from ICOM_RADIO_LEVEL_TABLE group by TREE_ID having "
                           "count(*) = 40 order by TREE_ID limit 1)");
        c.execute(
            QStringLiteral("insert into ICOM_RADIO_QUESTION_TABLE select QUESTION_ID + %1, LEVEL_ID + %1, "
                           "QUESTION_CODE, QUESTION_VALUE, IF_RIGHT from ICOM_RADIO_QUESTION_TABLE where "
                           "LEVEL_ID in (select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID = %2)")
                .arg((k + 1) * 1000000)
                .arg(from));
        c.execute(
            QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE select LEVEL_ID + %1, 998, LEVEL_CODE + %2, "
                           "LEVEL_VALUE, EXPLAIN_VALUE, CONFIG_ID, SUBJECT_ID from ICOM_RADIO_LEVEL_TABLE "
                           "where TREE_ID = %3")
                .arg((k + 1) * 1000000)
                .arg(k * 40)
                .arg(from));
    }
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    const int row = grid->rowCount() - 1;
    ASSERT_EQ(grid->item(row, 2)->text(), QString("200"));
    PracticeWindow *w = openChapter(row);
    ASSERT_TRUE(w);
    auto made = [w](int n) { return w->findChild<QPushButton *>(QStringLiteral("Dy_panel%1").arg(n)); };
    // The buttons in view are there at once, the ones further down not yet.
    ASSERT_TRUE(made(1));
    EXPECT_EQ(made(1)->geometry(), QRect(10, 110, 27, 27));
    EXPECT_FALSE(made(200));
    EXPECT_LT(w->findChildren<QPushButton *>(QRegularExpression("^Dy_panel")).size(), 100);

    // Answers to questions whose buttons are not made yet still colour them.
    tick(w, 200, rightLetters(w, 200) == "A" ? "B" : "A");
    tick(w, 199, rightLetters(w, 199));
    tick(w, 100, rightLetters(w, 100) == "A" ? "B" : "A");
    ASSERT_TRUE(waitFor([&] { return w->card().done() == 3; }));
    auto scrollCardTo = [w](int value) {
        QScrollBar *bar = find<QScrollArea>(w, "ScrollBox1")->verticalScrollBar();
        bar->setValue(value < 0 ? bar->maximum() : value);
        QApplication::processEvents();
    };
    scrollCardTo(-1);
    ASSERT_TRUE(made(200));
    EXPECT_EQ(made(200)->geometry(), QRect(10 + 30, 110 + 33 * 40, 27, 27));
    EXPECT_TRUE(made(200)->isVisible());
    EXPECT_EQ(buttonFill(w, 200), QString("#e53935"));
    EXPECT_EQ(buttonFill(w, 199), QString("#43a047"));
    EXPECT_FALSE(made(100)); // the middle of the card has not been in view

    // A made button jumps as any other; starting over clears the colours of made and unmade ones.
    click(made(200));
    ASSERT_TRUE(waitFor([&] { return page(w)->evaluate("window.scrollY").toDouble() > 1000; }));
    hooks->answer = 1;
    click(find<QPushButton>(w, "btnRestart"));
    EXPECT_EQ(buttonFill(w, 200), QString("#f0f0f0"));
    scrollCardTo(made(1)->y() + 16 * 40);
    ASSERT_TRUE(made(100));
    EXPECT_EQ(buttonFill(w, 100), QString("#f0f0f0"));
}

TEST_F(Practice, AnEmptyChapterGetsACardWithoutButtons) {
    run->dm().connection.execute("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, "
                                 "TREE_TITLE, LEVEL_TYPE, ORDERNUMBER) values "
                                 "(998, 10, '空章', 1, 99998)");
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    const int last = grid->rowCount() - 1;
    ASSERT_EQ(grid->item(last, 1)->text(), QString("空章"));
    EXPECT_EQ(grid->item(last, 2)->text(), QString("0"));
    grid->setCurrentCell(last, 1);
    PracticeWindow *w =
        openedBy<PracticeWindow>([&] { Frm_Main->questionBankPanel()->openCurrentChapter(); });
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([w] { return text(w, "LblTotal") == QString("共    计：0题"); }));
    EXPECT_EQ(text(w, "Lbl_Not_Result"), QString("未完成：0题"));
    EXPECT_TRUE(w->findChildren<QPushButton *>(QRegularExpression("^Dy_panel")).isEmpty());
}

// 组卷练习 from the home card: a set of ten single-choice questions in chapter order, answered in
// its window; the result at the end, the answers counted for their chapter, and 再做一遍.
TEST_F(Practice, APracticeSetIsDrawnAnsweredAndCountedForItsChapters) {
    QPushButton *sets = find<QPushButton>(Frm_Main, "btnPracticeSet");
    ASSERT_TRUE(sets && sets->isVisible());
    auto *dialog = openedBy<PracticeSetDialog>([&] { click(sets); });
    ASSERT_TRUE(dialog);
    for (const char *kind : {"chkMultiple", "chkCase", "chkBType", "chkExercise"})
        click(find<QCheckBox>(dialog, kind));
    find<QSpinBox>(dialog, "spinCount")->setValue(10);
    find<QComboBox>(dialog, "cmbOrder")->setCurrentIndex(1); // chapter order
    PracticeWindow *w = openedBy<PracticeWindow>([&] { click(find<QPushButton>(dialog, "btnStart")); });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QString("Frm_Set"));
    EXPECT_EQ(text(w, "Lbl_Title"), QString("组卷练习（10题）"));
    ASSERT_EQ(w->setQuestions().size(), 10u);
    ASSERT_TRUE(waitFor([&] {
        return page(w)->ReadyState() == 4 &&
               page(w)->evaluate("document.getElementById('point_10') != null").toBool();
    }));
    const qint64 chapter = w->setQuestions()[0].treeId;
    for (const auto &q : w->setQuestions())
        EXPECT_EQ(q.key.levelType, 1);
    // Every question answered, the first one wrong: the result comes at the end.
    hooks->dialogs.clear();
    for (int n = 1; n <= 10; ++n) {
        const QString right = rightLetters(w, n);
        tick(w, n, n == 1 ? (right == "A" ? "B" : "A") : right);
    }
    ASSERT_TRUE(waitFor([&] { return find<QPushButton>(w, "btnSetAgain")->isVisible(); }));
    ASSERT_FALSE(hooks->dialogs.isEmpty());
    EXPECT_TRUE(
        hooks->dialogs.last().startsWith(QString("0:本组练习完成。\r答对 9 / 10 题（正确率 90%），用时 ")))
        << hooks->dialogs.last();
    EXPECT_TRUE(text(w, "lblSetResult").contains(QString("最需要加强的章节")));
    // Kept as a set's answers, and as the chapter's practice at each question's own number.
    EXPECT_EQ(count("select count(*) from study_answer where SOURCE=5"), 10);
    EXPECT_EQ(count(QString("select count(*) from study_latest l join ICOM_RADIO_LEVEL_TABLE q on "
                            "q.LEVEL_ID=l.LEVEL_ID and q.LEVEL_CODE=l.PROBLEM_NO where l.TREE_ID=%1")
                        .arg(chapter)),
              10);
    // 再做一遍: the same questions on a fresh card.
    const auto first = w->setQuestions();
    click(find<QPushButton>(w, "btnSetAgain"));
    ASSERT_TRUE(
        waitFor([&] { return w->card().done() == 0 && !find<QPushButton>(w, "btnSetAgain")->isVisible(); }));
    EXPECT_EQ(w->setQuestions(), first);
    QPointer<PracticeWindow> gone(w);
    w->close();
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // The chapter's progress counts them.
    click(find<PictureButton>(Frm_Main, "Img_KaoSTK"));
    const testsupport::Grid grid = testsupport::gridOf(Frm_Main, "CRDBGrid1");
    EXPECT_EQ(grid->item(0, 3)->text(), QString("10/40"));
    EXPECT_EQ(grid->item(0, 4)->text(), QString("90%"));
}
