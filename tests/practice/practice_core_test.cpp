// Chapter list, answer card and the practice page's commands, on fixture banks and a plain
// in-memory page.
#include "core/database/datamodule.h"
#include "core/pages/pageaccess.h"
#include "core/practice/answercard.h"
#include "core/practice/chapterlist.h"
#include "core/practice/commands.h"
#include "core/records/study.h"
#include "support/memorypage.h"
#include "support/testbank.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace quelvo;
using QS = QString;

namespace {

using testsupport::MemoryPage;

class PracticeCore : public ::testing::Test {
protected:
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    qint64 count(const QS &sql) { return data->count(sql); }
    QStringList chapterRows() {
        QStringList rows;
        for (const practice::ChapterRow &r : practice::chapterList(dm()))
            rows << r.label + "|" + r.title + "|" + QString::number(r.questions) + "|" +
                        QString::number(r.levelType);
        return rows;
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

} // namespace

TEST_F(PracticeCore, ChapterListLabelsAndCounts) {
    // Gaps in ORDERNUMBER do not skip labels; a type without a count statement counts 0 and does
    // not disturb the chapter after it.
    data->exec("update ICOM_QUESTION_TREE_TABLE set ORDERNUMBER = ORDERNUMBER * 10 where ICO_TREE_ID = 10");
    data->exec("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, "
               "ORDERNUMBER) values "
               "(104, 10, '代码5', 5, 100000), (105, 10, '空章', 1, 100001)");
    practice::rebuildChapterList(dm(), 10);
    EXPECT_EQ(chapterRows(), QStringList({"第1章|高血压|2|1", "第2章|冠心病|1|2", "第3章|病例|3|3",
                                          "第4章|代码5|0|5", "第5章|空章|0|1"}));
    practice::rebuildChapterList(dm(), 20);
    EXPECT_EQ(chapterRows(), QStringList({"第1章|练习|5|4", "第2章|简答|2|6", "第3章|配伍|2|8"}));
    practice::rebuildChapterList(dm(), 101); // a chapter has no chapters below it
    EXPECT_TRUE(chapterRows().isEmpty());
}

TEST_F(PracticeCore, FailedChapterListRebuildIsRolledBack) {
    practice::rebuildChapterList(dm(), 20);
    // The second chapter's table is gone: its count fails after the first row was written.
    data->exec("drop table ICOM_CHECK_LEVEL_TABLE");
    EXPECT_THROW(practice::rebuildChapterList(dm(), 10), std::exception);
    EXPECT_FALSE(dm().connection.inTransaction());
    EXPECT_EQ(count("select count(*) from tbl_temp_threetree"), 0);
    practice::rebuildChapterList(dm(), 20); // the connection is usable afterwards
    EXPECT_EQ(count("select count(*) from tbl_temp_threetree"), 3);
}

TEST(AnswerCardLayout, RowsByCardSize) {
    struct Case {
        int total, first, gap;
    } cases[] = {{20, 111, 35},  {21, 110, 26},  {30, 110, 35},  {45, 110, 45},  {55, 110, 35},
                 {100, 120, 40}, {110, 110, 40}, {111, 110, 40}, {1000, 110, 40}};
    for (const Case &c : cases) {
        EXPECT_EQ(practice::cardButtonPlace(1, c.total).top, c.first) << c.total;
        EXPECT_EQ(practice::cardButtonPlace(7, c.total).top - practice::cardButtonPlace(1, c.total).top,
                  c.gap)
            << c.total;
    }
    // Six columns 30 pixels apart: 6 ends the first row, 7 starts the second.
    EXPECT_EQ(practice::cardButtonPlace(1, 20).left, 10);
    EXPECT_EQ(practice::cardButtonPlace(6, 20).left, 160);
    EXPECT_EQ(practice::cardButtonPlace(6, 20).top, 111);
    EXPECT_EQ(practice::cardButtonPlace(7, 20).left, 10);
    EXPECT_EQ(practice::cardButtonPlace(20, 20).top, 111 + 3 * 35);
    EXPECT_EQ(practice::cardButtonPlace(20, 20).left, 40);
}

TEST(AnswerCardState, ColoursAndCounters) {
    practice::AnswerCard card(3);
    EXPECT_EQ(card.openText(), QS("未完成：3题"));
    EXPECT_TRUE(card.mark(1, true));
    EXPECT_TRUE(card.mark(1, false)); // right, then wrong: counted once
    EXPECT_EQ(card.state(1), practice::AnswerCard::Wrong);
    EXPECT_EQ(card.doneText(), QS("已完成：1题"));
    EXPECT_EQ(card.openText(), QS("未完成：2题"));
    EXPECT_FALSE(card.mark(4, true));
    EXPECT_FALSE(card.mark(0, true));
    EXPECT_EQ(practice::AnswerCard(0).openText(), QS("未完成：0题"));
}

namespace {
struct Commands {
    Commands(db::DataModule &dm, practice::PracticeContext ctx, int cards = 10)
        : card(cards), run(dm, ctx, page, card, {[this](const QS &m) { messages << m; }, {}, {}}) {}
    Commands(db::DataModule &dm, std::vector<records::QuestionKey> numbered)
        : card(int(numbered.size())),
          run(dm, std::move(numbered), page, card, {[this](const QS &m) { messages << m; }, {}, {}}) {}
    void send(const QS &url) { run.run(page.arrive(*practice::parsePracticeCommand(url))); }
    MemoryPage page;
    practice::AnswerCard card;
    QStringList messages;
    practice::PracticeCommands run;
};
} // namespace

TEST_F(PracticeCore, StatColoursTheCard) {
    Commands c(dm(), {101, "高血压", 1, 10});
    c.page.values["result_55"] = "right";
    c.send("http://stat2_55/");
    EXPECT_EQ(c.card.state(2), practice::AnswerCard::Right);
    c.page.values["result_55"] = "error";
    c.send("http://stat2_55/");
    EXPECT_EQ(c.card.state(2), practice::AnswerCard::Wrong); // the card follows the page
    c.page.values["result_56"] = "maybe";
    c.send("http://stat3_56/");
    EXPECT_EQ(c.card.state(3), practice::AnswerCard::Open);
    // No button of that number, or arguments that are not numbers: nothing changes.
    c.page.values["result_57"] = "right";
    for (const char *url : {"http://stat11_57/", "http://stat0_57/", "http://stat1_5x/", "http://stat1/"})
        c.send(url);
    EXPECT_EQ(c.card.done(), 1);
    // The graded answer is kept with the letters chosen, the first answer of the visit counting.
    const auto kept = records::chapterAnswers(dm(), 101);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].question, (records::QuestionKey{1, 55}));
    EXPECT_EQ(kept[0].number, 2);
    EXPECT_TRUE(kept[0].right);
}

// The answer that counts, as click sequences: each step is a grading the page sends (the letters
// ticked, whether that is right, whether the answer is shown, and how the question is answered),
// or the candidate moving on ("commit": Enter, a card jump, closing). The counted answer and its
// rating (a wrong one queues the question) are read from the records.
TEST_F(PracticeCore, TheAnswerThatCountsIsTheFirstCommittedOne) {
    struct Click {
        const char *letters; // empty: the candidate moves on
        bool right = false;
        bool shown = false;
    };
    struct Sequence {
        const char *what;
        const char *kind; // "radio", "checkbox" or "select-one"
        std::vector<Click> clicks;
        const char *counted; // the letters that count; empty: no answer counts yet
        bool right;
    } sequences[] = {
        {"a wrong choice changed to the right one", "radio", {{"A"}, {"B", true}}, "A", false},
        {"the right choice first, then another", "radio", {{"B", true}, {"A"}}, "B", true},
        {"the answer shown, then the right choice", "radio", {{"B", true, true}}, "B", false},
        {"a B-type item's first choice", "select-one", {{"C"}, {"D", true}}, "C", false},
        {"ticks built up to the right set, then Enter", "checkbox", {{"A"}, {"AB", true}, {""}}, "AB", true},
        {"ticks not yet confirmed", "checkbox", {{"A"}, {"AB", true}}, "", false},
        {"a wrong set confirmed, then corrected", "checkbox", {{"A"}, {""}, {"AB", true}, {""}}, "A", false},
        {"the answer shown while ticking", "checkbox", {{"A"}, {"AB", true, true}, {""}}, "AB", false},
    };
    qint64 id = 60;
    for (const Sequence &seq : sequences) {
        SCOPED_TRACE(seq.what);
        ++id;
        Commands c(dm(), {101, "高血压", 1, 10});
        const QString q = QString::number(id);
        for (const Click &click : seq.clicks) {
            if (!*click.letters) {
                c.run.commit();
                continue;
            }
            c.page.values["result_" + q] = click.right ? "right" : "error";
            c.page.values["@answer_" + q] = click.letters;
            c.page.values["!answer_result_" + q] = click.shown ? "1" : "";
            c.page.values["#answer_" + q] = seq.kind;
            c.send("http://stat1_" + q + "/");
        }
        const auto kept = records::chapterAnswers(dm(), 101);
        const auto mine = std::find_if(kept.begin(), kept.end(), [&](const records::GradedAnswer &a) {
            return a.question.levelId == id;
        });
        if (!*seq.counted) {
            EXPECT_EQ(mine, kept.end());
            EXPECT_EQ(c.card.state(1), practice::AnswerCard::Open);
            continue;
        }
        ASSERT_NE(mine, kept.end());
        EXPECT_EQ(mine->answer, QS(seq.counted));
        EXPECT_EQ(mine->right, seq.right);
        EXPECT_EQ(data->count(QS("select count(*) from study_answer where LEVEL_ID=%1").arg(id)), 1);
        // Rated as counted: a wrong answer brings the question into the queue, a right one not.
        EXPECT_EQ(bool(records::reviewState(dm(), {1, id})), !seq.right);
    }
}

TEST_F(PracticeCore, GradedAnswersAreKeptAndReviewPagesNameTheirOwnQuestions) {
    {
        Commands c(dm(), {101, "高血压", 1, 10});
        c.page.values["result_55"] = "error";
        c.page.values["@answer_55"] = "C";
        c.send("http://stat2_55/");
    }
    EXPECT_EQ(records::chapterAnswers(dm(), 101).at(0).answer, QS("C"));
    ASSERT_TRUE(records::reviewState(dm(), {1, 55}));

    // On the review page question 1 is (1, 55): its right answer is a review; a number that does
    // not name that id on the page is nothing.
    Commands review(dm(), std::vector<records::QuestionKey>{{1, 55}});
    review.page.values["result_55"] = "right";
    review.page.values["@answer_55"] = "A";
    review.send("http://stat2_55/");
    EXPECT_EQ(review.card.done(), 0);
    review.send("http://stat1_55/");
    EXPECT_EQ(review.card.state(1), practice::AnswerCard::Right);
    EXPECT_EQ(records::reviewState(dm(), {1, 55})->reps, 2);
    EXPECT_EQ(records::reviewState(dm(), {1, 55})->treeId, 101);
    // A review is no chapter practice.
    EXPECT_EQ(records::chapterAnswers(dm(), 101).at(0).answer, QS("C"));
}

TEST_F(PracticeCore, CollectWalksAddAndRemoveTreeNodes) {
    auto nodes = [&] {
        QStringList list;
        for (const db::Result::Row q :
             dm().connection.read("select * from COLLECT_TREE where FUNCTION_TYPE=1 order by TREE_ID"))
            list << q.asString("TREE_ID") + ">" + q.asString("ICO_TREE_ID") + ":" + q.asString("TREE_TITLE") +
                        ":" + q.asString("LEVEL_TYPE");
        return list;
    };
    auto favourites = [&] { return count("select count(*) from tbl_collect where FUNCTION_TYPE=1"); };
    // Nodes of another mark kind do not count as favourite nodes.
    data->exec("insert into COLLECT_TREE (TREE_ID, ICO_TREE_ID, TREE_TITLE, FUNCTION_TYPE) values (101, 10, "
               "'x', 2)");

    Commands hyp(dm(), {101, "高血压", 1, 2});
    Commands cad(dm(), {102, "冠心病", 2, 1});
    for (const char *id : {"1", "2"})
        hyp.page.values[QS("scbt_") + id] = "收藏本题";
    cad.page.values["scbt_3"] = "收藏本题";

    hyp.send("http://ctfk1/"); // first favourite of the subject: chapter, section, subject
    EXPECT_EQ(hyp.page.values["scbt_1"], QS("取消收藏"));
    EXPECT_EQ(hyp.messages, QStringList{"收藏成功"});
    EXPECT_EQ(nodes(), QStringList({"1>-1:内科学:0", "10>1:心血管:0", "101>10:高血压:1"}));
    EXPECT_EQ(
        count("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=1 and LEVEL_TYPE=1 and "
              "TREE_ID=101"),
        1);
    hyp.send("http://ctfk2/"); // the chapter has a node already: only the mark
    EXPECT_EQ(favourites(), 2);
    // A second click that read "收藏本题" before the first one's caption changed: still one mark.
    hyp.page.values[QS("scbt_2")] = "收藏本题";
    hyp.send("http://ctfk2/");
    EXPECT_EQ(favourites(), 2);
    hyp.page.values[QS("scbt_2")] = "取消收藏";
    EXPECT_EQ(nodes().size(), 3);
    cad.send("http://ctfk3/"); // section and subject present: only the chapter node
    EXPECT_EQ(nodes().size(), 4);

    hyp.send("http://ctfk1/"); // one of two: no node goes
    EXPECT_EQ(hyp.page.values["scbt_1"], QS("收藏本题"));
    EXPECT_EQ(hyp.messages.last(), QS("取消收藏成功！"));
    EXPECT_EQ(nodes().size(), 4);
    hyp.send("http://ctfk2/"); // the last of the chapter: its node goes, the section stays
    EXPECT_EQ(nodes(), QStringList({"1>-1:内科学:0", "10>1:心血管:0", "102>10:冠心病:2"}));
    cad.send("http://ctfk3/"); // the last favourite of all: every node goes
    EXPECT_TRUE(nodes().isEmpty());
    EXPECT_EQ(favourites(), 0);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=2"), 1);
}

TEST_F(PracticeCore, UncollectRemovesMarksOfEveryTypeAndOddArgumentsDoNothing) {
    data->exec(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (1, 3, 103, 1), "
        "(1, 1, 101, 1), (1, 1, 101, 2)");
    Commands c(dm(), {101, "高血压", 1, 2});
    c.page.values["scbt_1"] = "取消收藏";
    c.send("http://ctfk1/");
    EXPECT_EQ(count("select count(*) from tbl_collect where LEVEL_ID=1 and FUNCTION_TYPE=1"), 0);
    EXPECT_EQ(count("select count(*) from tbl_collect where LEVEL_ID=1 and FUNCTION_TYPE=2"), 1);
    // A caption that cannot be read (no such button, or no answer from the page) changes nothing.
    data->exec(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (2, 1, 101, 1)");
    c.send("http://ctfk2/");
    EXPECT_EQ(count("select count(*) from tbl_collect where LEVEL_ID=2 and FUNCTION_TYPE=1"), 1);
    EXPECT_TRUE(c.messages.size() == 1);
    data->exec("delete from tbl_collect where LEVEL_ID=2");
    // Arguments go into statements: anything but digits is refused.
    c.page.values["scbt_1 or 1=1"] = "收藏本题";
    c.send("http://ctfk1%20or%201=1/");
    c.send("http://ctfk1 or 1=1/");
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1"), 0);
    // Notes: the caption follows the note marks once the notes window is closed.
    c.send("http://note1/");
    EXPECT_EQ(c.run.reportedQuestion(), QS("1"));
    EXPECT_EQ(c.page.values["notes_1"], QS("查看笔记"));
    c.send("http://note2/");
    EXPECT_EQ(c.page.values["notes_2"], QS("添加笔记"));
    c.send("http://ctsc7/");
    EXPECT_EQ(c.run.reportedQuestion(), QS("7"));
}

// 加入复习: a question answered right but not surely enters the queue (rated Hard); one not answered
// in the visit, or already queued, says so.
TEST_F(PracticeCore, AQuestionAnsweredRightCanBeAddedToTheReview) {
    Commands c(dm(), {101, "高血压", 1, 10});
    EXPECT_EQ(c.run.addToReview(), QS("请先作答一道题，再把它加入复习。"));
    c.page.values["result_55"] = "right";
    c.page.values["@answer_55"] = "B";
    c.send("http://stat2_55/");
    EXPECT_FALSE(records::reviewState(dm(), {1, 55}));
    EXPECT_EQ(c.run.addToReview(3), QS("请先作答第 3 题，再把它加入复习。"));
    EXPECT_EQ(c.run.addToReview(), QS("第 2 题已加入复习。"));
    const auto s = records::reviewState(dm(), {1, 55});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->treeId, 101);
    EXPECT_NEAR(s->memory.stability, 1.2931, 1e-9); // a first Hard rating
    EXPECT_EQ(s->due, QDate::currentDate().addDays(1));
    EXPECT_EQ(c.run.addToReview(2), QS("第 2 题已在复习队列中。"));
}
