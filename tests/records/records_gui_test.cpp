// Notes, error reports and the search from the user's side, in the real engine, on a copy of
// the shipped bank and a throwaway report server.
#include "core/database/datamodule.h"
#include "gui/browser/pagebrowser.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/practice/practicewindow.h"
#include "gui/practice/questionbankpanel.h"
#include "gui/records/collectionpanel.h"
#include "gui/records/errorreportwindow.h"
#include "gui/records/notewindow.h"
#include "gui/records/searchwindow.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"
#include "support/guihelpers.h"
#include "support/pgserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quelvo;
using testsupport::waitFor;

namespace {

const char *kRemoteTable =
    "CREATE TABLE TBL_ERROR_FEEDBACK (lei VARCHAR(50), xueke VARCHAR(200), first_Row1 VARCHAR(400), "
    "image_not_show INTEGER, not_in_outline INTEGER, not_in_subject INTEGER, old_problem INTEGER, error_word "
    "INTEGER, "
    "train_not_stem INTEGER, train_not_image INTEGER, train_not_answer INTEGER, train_error_word INTEGER, "
    "repeat_problem INTEGER, FEEDBACK_CONTENT TEXT, LEVEL_ID BIGINT, LEVEL_TYPE INTEGER)";

class RecordsGui : public testsupport::AppTest {
protected:
    testsupport::ThrowawayPostgres server;
    SearchWindow *Frm_Problem_Search = nullptr;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        server.psql(QString::fromLatin1(kRemoteTable));
        testsupport::RunOptions options = shippedBank();
        const QString connection = server.connection();
        options.prepare = [connection](const testsupport::Install &install) {
            QFile ini(install.root() + "Quelvo.ini");
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("[ReportServer]\nConnection=" + connection.toUtf8() + "\nTimeoutSeconds=3\n");
        };
        startApp(options);
        if (Frm_Main)
            Frm_Problem_Search = Frm_Main->searchWindow();
    }
    // Opens a chapter of the search results (the first or the last) in the collection panel and
    // gives its page; null when the results are empty.
    pages::PageBrowser *openResultChapter(bool last) {
        QTreeWidget *tree = Frm_Main->findChild<QTreeWidget *>("dxDBTreeView3");
        QTreeWidgetItem *chapter = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && (last || !chapter); ++it)
            if ((*it)->childCount() == 0)
                chapter = *it;
        if (!tree->isEnabled() || !chapter)
            return nullptr;
        tree->setCurrentItem(chapter);
        Frm_Main->collectionPanel()->collectionNodeClicked();
        return testsupport::find<pages::PageBrowser>(Frm_Main, "wb2");
    }
    // The window's question view is loaded and shows question `id`.
    static bool viewShows(pages::PageBrowser *b, const QString &id) {
        return b->ReadyState() == 4 &&
               b->evaluate(QStringLiteral("document.getElementById('problem_%1') != null").arg(id)).toBool();
    }
    PracticeWindow *openFirstChapter() {
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_KaoSTK"));
        testsupport::gridOf(Frm_Main, "CRDBGrid1")->setCurrentCell(0, 1);
        PracticeWindow *w = testsupport::openedBy<PracticeWindow>(
            [&] { Frm_Main->questionBankPanel()->openCurrentChapter(); });
        if (!w)
            return nullptr;
        const bool ready = waitFor([w] {
            pages::PageBrowser *page = testsupport::find<pages::PageBrowser>(w, "wb1");
            return page->ReadyState() == 4 &&
                   page->evaluate("document.getElementById('point_1') != null").toBool();
        });
        return ready ? w : nullptr;
    }
    // Runs `inside` once the window of type W that `open` shows is up and `ready`; the window
    // must have closed again.
    template <class W>
    void whileModal(const std::function<void()> &open, const std::function<void(W *)> &inside,
                    const std::function<bool(W *)> &ready) {
        EXPECT_TRUE(testsupport::whileShown<W>(open, inside, ready));
    }
};

} // namespace

TEST_F(RecordsGui, NoteReportAndSearchFromThePages) {
    PracticeWindow *practice = openFirstChapter();
    ASSERT_TRUE(practice);
    pages::PageBrowser *practicePage = testsupport::find<pages::PageBrowser>(practice, "wb1");
    const QString id =
        practicePage->evaluate("document.getElementById('point_1').querySelector('span').id.substring(8)")
            .toString();
    const auto click = [&](const char *button) {
        return [&, button] {
            ASSERT_TRUE(testsupport::clickInPageId(practicePage, QLatin1String(button) + id));
        };
    };
    const auto noteReady = [&](NoteWindow *w) {
        return viewShows(w->findChild<pages::PageBrowser *>("WebBrowser1"), id);
    };
    const auto reportReady = [&](ErrorReportWindow *w) {
        return viewShows(w->findChild<pages::PageBrowser *>("Wb_ErrorProblem"), id);
    };

    // A note closed without saving: nothing changes and the caption stays.
    whileModal<NoteWindow>(
        click("notes_"),
        [&](NoteWindow *w) {
            w->findChild<QPlainTextEdit *>("Memo1")->setPlainText(QStringLiteral("不保存"));
            w->findChild<QPushButton *>("SpeedButton2")->click();
        },
        noteReady);
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=2"), 0);
    ASSERT_TRUE(waitFor([&] { return practicePage->getValue("notes_" + id) == QStringLiteral("添加笔记"); }));

    // Saved twice in one opening: one row with the latest text, the window stays open, the
    // caption follows once it is closed.
    whileModal<NoteWindow>(
        click("notes_"),
        [&](NoteWindow *w) {
            w->findChild<QPlainTextEdit *>("Memo1")->setPlainText(QStringLiteral("第一遍"));
            w->findChild<QPushButton *>("SpeedButton1")->click();
            w->findChild<QPlainTextEdit *>("Memo1")->setPlainText(QStringLiteral("第二遍"));
            w->findChild<QPushButton *>("SpeedButton1")->click();
            EXPECT_TRUE(w->isVisible());
            w->findChild<QPushButton *>("SpeedButton2")->click();
        },
        noteReady);
    EXPECT_EQ(
        count("select count(*) from tbl_collect where FUNCTION_TYPE=2 and notes='第二遍' and LEVEL_ID=" + id),
        1);
    EXPECT_EQ(hooks->dialogs.count(QStringLiteral("0:笔记保存成功！")), 2);
    ASSERT_TRUE(waitFor([&] { return practicePage->getValue("notes_" + id) == QStringLiteral("查看笔记"); }));

    // An error report: stored locally and on the report server.
    whileModal<ErrorReportWindow>(
        click("errorProblem_"),
        [&](ErrorReportWindow *w) {
            w->findChild<QCheckBox *>("ck_image_not_show")->setChecked(true);
            w->findChild<QPlainTextEdit *>("Memo1")->setPlainText(QStringLiteral("选项 'B' 有误"));
            w->findChild<QPushButton *>("SpeedButton1")->click();
            EXPECT_FALSE(w->findChild<QPushButton *>("SpeedButton1")
                             ->isEnabled()); // sending: further clicks are ignored
        },
        reportReady);
    EXPECT_TRUE(hooks->dialogs.contains(QStringLiteral("0:错题反馈成功！")))
        << hooks->dialogs.join(";").toStdString();
    EXPECT_EQ(count("select count(*) from TBL_ERROR_FEEDBACK where image_not_show=1 and LEVEL_ID=" + id), 1);
    EXPECT_EQ(server.psql("select FEEDBACK_CONTENT from TBL_ERROR_FEEDBACK where LEVEL_ID=" + id).trimmed(),
              QStringLiteral("选项 'B' 有误"));

    // The second opening is pre-filled; with the server stopped the report fails, the local
    // row is updated and the window closes.
    server.stop();
    whileModal<ErrorReportWindow>(
        click("errorProblem_"),
        [&](ErrorReportWindow *w) {
            EXPECT_TRUE(w->findChild<QCheckBox *>("ck_image_not_show")->isChecked());
            EXPECT_EQ(w->findChild<QPlainTextEdit *>("Memo1")->toPlainText(),
                      QStringLiteral("选项 'B' 有误"));
            w->findChild<QCheckBox *>("ck_error_word")->setChecked(true);
            w->findChild<QPushButton *>("SpeedButton1")->click();
        },
        [&](ErrorReportWindow *w) { return reportReady(w) && w->reportExists(); });
    EXPECT_TRUE(hooks->dialogs.contains(
        QStringLiteral("0:错题反馈失败！\r反馈已保存在本机，可稍后再打开本题的错题反馈重新发送。")));
    EXPECT_EQ(count("select count(*) from TBL_ERROR_FEEDBACK where error_word=1 and LEVEL_ID=" + id), 1);
    EXPECT_EQ(count("select count(*) from TBL_ERROR_FEEDBACK"), 1);

    // The search: 试题查询, a phrase from the question, then the search view and a chapter of it.
    const QString phrase = testsupport::searchPhrase(practicePage, id);
    practice->close();
    bool searched = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (searched || !Frm_Problem_Search->isVisible())
            return;
        searched = true;
        Frm_Problem_Search->findChild<QLineEdit *>("Edit1")->setText(phrase);
        Frm_Problem_Search->findChild<QCheckBox *>("RadioProblem")->setChecked(true);
        Frm_Problem_Search->findChild<QPushButton *>("Button1")->click();
        Frm_Problem_Search->findChild<QPushButton *>("Button3")->click();
    });
    poll.start(30);
    testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_ProblemSearch"));
    ASSERT_TRUE(searched);
    EXPECT_EQ(Frm_Main->view(), MainView::SearchResults);
    pages::PageBrowser *wb2 = openResultChapter(true);
    ASSERT_TRUE(wb2) << phrase.toStdString();
    ASSERT_TRUE(waitFor([&] {
        return wb2->ReadyState() == 4 &&
               wb2->evaluate(QStringLiteral("document.getElementById('problem_%1') != null").arg(id))
                   .toBool();
    }));
}

// The search looks in every family the first time and in the last search's families after that,
// finds B-type items by their choices, says how many it found, and marks the phrase on the pages
// of its results.
TEST_F(RecordsGui, TheSearchRemembersItsFamiliesSaysWhatItFoundAndMarksThePhrase) {
    // A phrase from a B-type stem's choices, without its markup.
    const QString choices =
        run->dm()
            .connection
            .read("select s.LEVEL_VALUE from ICOM_B_RADIO_LEVEL_TABLE s where s.UPPER_LEVEL_ID=-1 and exists "
                  "(select 1 "
                  "from ICOM_B_RADIO_LEVEL_TABLE i where i.UPPER_LEVEL_ID=s.LEVEL_ID) limit 1")
            .front()
            .asString("LEVEL_VALUE");
    // Four Chinese characters in a row: as the text stores them, whatever its markup.
    const QRegularExpressionMatch run =
        QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]{4,}")).match(choices);
    ASSERT_TRUE(run.hasMatch()) << choices;
    const QString phrase = run.captured(0).left(4);

    SearchWindow *search = Frm_Main->searchWindow();
    QStringList ticked, found;
    const auto searchWith = [&](const std::function<void()> &inside) {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !search->isVisible())
                return;
            done = true;
            ticked.clear();
            for (const char *box :
                 {"RadioProblem", "MultiProblem", "ReadProblem", "BProblem", "ExerciseProblem"})
                if (search->findChild<QCheckBox *>(box)->isChecked())
                    ticked << box;
            inside();
            search->findChild<QPushButton *>("Button3")->click();
        });
        poll.start(30);
        testsupport::click(testsupport::find<PictureButton>(Frm_Main, "Img_ProblemSearch"));
        EXPECT_TRUE(done);
    };
    searchWith([&] {
        for (const char *box : {"RadioProblem", "MultiProblem", "ReadProblem", "ExerciseProblem"})
            search->findChild<QCheckBox *>(box)->setChecked(false);
        search->findChild<QLineEdit *>("Edit1")->setText(phrase);
        search->findChild<QPushButton *>("Button1")->click();
        found << search->findChild<QLabel *>("lblFound")->text();
    });
    EXPECT_EQ(ticked.size(), 5); // every family, the first time
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^找到 [1-9][0-9]* 道试题，关闭查找后显示。$"))
                    .match(found[0])
                    .hasMatch())
        << found[0];
    EXPECT_GT(count("select count(*) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_TYPE=8"), 0);
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=4 and LEVEL_TYPE<>8"), 0);

    // A chapter of the results: its page, with the phrase marked.
    pages::PageBrowser *wb2 = openResultChapter(false);
    ASSERT_TRUE(wb2);
    ASSERT_TRUE(waitFor([&] {
        return wb2->ReadyState() == 4 &&
               wb2->evaluate("document.querySelectorAll('mark.quelvo-hit').length").toInt() > 0;
    }));
    EXPECT_EQ(wb2->evaluate("document.querySelector('mark.quelvo-hit').textContent").toString(), phrase);

    // The next search starts from the families of this one.
    searchWith([] {});
    EXPECT_EQ(ticked, QStringList{"BProblem"});
}
