// Practice page bodies, byte for byte, on a fixture bank whose rows are written directly so that
// every odd case (options stored out of order, empty answer modes, missing headings) is present.
#include "core/database/datamodule.h"
#include "core/pages/markup.h"
#include "core/practice/builders.h"
#include "core/practice/reviewpage.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;
using QS = QString;

namespace {

// Templates transcribed independently of the code under test.
QS h1(const QS &t) {
    // The chapter-type heading that the objective builders and Exercise write: a bold line in an
    // 18px div.
    return "<div style=\"font-size:18px\"><p><b>" + t + "</b></p></div>";
}
QS h2(const QS &t) {
    // The smaller heading that Subjective and B_Radio write, with no div around it.
    return "<p><b>" + t + "</b></p>";
}
QS result(const QS &id) {
    // A hidden per-question div whose id is result_<id> and whose value starts as "error".
    return "<div  style=\"DISPLAY: none\" value=\"error\" id=\"result_" + id + "\"></div>";
}
QS head(const QS &span, const QS &code, const QS &id, const QS &text) {
    // Opens a numbered box, point_<code>, around the question's span. The box div is left open,
    // and each expected item closes it with "</div>" after its buttons and answer. "&nbsp&nbsp"
    // without semicolons is compared exactly as written.
    return "<div class=\"wk\"  style=\"font-size:16px\" id = point_" + code + "><span" + span +
           "id=problem_" + id + "><p>" + code + "、&nbsp&nbsp" + text + "</p>" + result(id) + "</span>";
}
QS q1(const QS &c, const QS &id, const QS &t) {
    // The three span variants differ only in whitespace and font size: q1 is for
    // Single_Multi_Problem, q2 for CaseAnalyse and q3 for Exercise.
    return head("  style=\"font-size:16px\"  ", c, id, t);
}
QS q2(const QS &c, const QS &id, const QS &t) {
    return head("   style=\"font-size:16px\" ", c, id, t);
}
QS q3(const QS &c, const QS &id, const QS &t) {
    return head("  style=\"font-size:18px\" ", c, id, t);
}
QS input(bool radio, bool tight, const QS &code, const QS &id, const QS &qid, const QS &l, const QS &text) {
    // One option line. Radios call selectAnswer and checkboxes selectCheckboxAnswer, and both then
    // send stat<code>_<id>. tight gives one space before name= (Single_Multi_Problem) instead of
    // two (CaseAnalyse, Exercise). The element id carries the option row's QUESTION_ID.
    return QS("<input  style=\"cursor:hand;\" onclick=") +
           (radio ? "selectAnswer(this)" : "selectCheckboxAnswer(this)") +
           ";window.location.href('http://stat" + code + "_" + id + "')" + (tight ? " " : "  ") +
           "name=\"answer_" + id + "\"  id=\"answer_select_" + qid + "\" type=\"" +
           (radio ? "radio" : "checkbox") + "\" value=\"" + l + "\" />" + l + "、" + text + "</br></br>";
}
QS answer(const QS &id, const QS &letters, const QS *explain) {
    // The answer block of an objective question. letters are the right options' codes, joined in
    // option order. The explanation paragraph appears only when explain is non-null.
    return "<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_" + id +
           " class=Answer value=\"" + letters + "\">正确答案：" + letters +
           (explain ? "<p>答案解析：" + *explain + "</p>" : QS()) + "</DIV></TD></TR>";
}
QS subjAnswer(const QS &id, const QS &e) {
    // A subjective answer has no letters and always carries its explanation paragraph, even an
    // empty one.
    return "<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_" + id +
           " class=Answer value=\"\">答案解析：" + e + "</DIV></TD></TR>";
}
QS bAnswer(const QS &id, const QS &a, const QS &e) {
    // A B-type answer carries the stored ANSWER letter and always has an explanation paragraph,
    // even an empty one.
    return "<DIV style=\"DISPLAY: none;background-color:#eff9ff\" id=answer_result_" + id +
           " class=Answer value=\"" + a + "\">正确答案：" + a + "<p>答案解析：" + e + "</p></DIV></TD></TR>";
}
QS buttons(const QS &id, bool collected = false, bool noted = false) {
    // The collect and note labels change when the question is a favourite or has a note.
    return pages::PublicFourButton(id, collected ? "取消收藏" : "收藏本题", noted ? "查看笔记" : "添加笔记");
}
QS subjItem(const QS &code, const QS &id, const QS &t, const char *cols) {
    // An unboxed subjective item followed by its answer textarea; cols is "40" in Subjective and
    // "20" in Exercise.
    return "<span id=problem_" + id + "><p>" + code + "、&nbsp&nbsp" + t + "</p>" + result(id) +
           "</span><textarea rows=\"3\" cols=\"" + cols + "\"></textarea>";
}
QS bItem(bool grades, const QS &code, const QS &id, const QS &t, const QS &opts) {
    // A B-type item shown as a select list. Only B_Radio pages (grades true) add the onchange
    // handler that grades the choice. opts is the stem's letter list from bTypeOptions.
    return QS(" <select name=\"cars\" ") + (grades ? "onchange=\"B_radio_select(this)\" " : "") +
           "id=\"problem_" + id + "\"> <option value=\"daan\" selected>答案 " + opts + "</select><span>" +
           code + "、&nbsp&nbsp" + t + "</span>" + result(id) + "</span>";
}

class Builders : public ::testing::Test {
protected:
    // Each test starts from the tiny bank, then deletes or inserts rows directly, so the expected
    // page depends only on the rows the test writes.
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    void exec(const QS &sql) { data->exec(sql); }
    // Rows of the single and multiple-choice tables: (id, tree, code, value, explain, config).
    void plain(const char *table, const QS &values) {
        // values is a literal SQL tuple list, spliced in exactly as written.
        exec(QS("insert into ") + table +
             " (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, CONFIG_ID) values " + values);
    }
    // Rows of tables with stems: (id, tree, upper, code, type, value, explain, config).
    void nested(const char *table, const QS &values) {
        exec(QS("insert into ") + table +
             " (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_CODE, LEVEL_TYPE, LEVEL_VALUE, EXPLAIN_VALUE, "
             "CONFIG_ID) values " +
             values);
    }
    void options(const char *table, const QS &values) {
        // IF_RIGHT 1 marks a right option; QUESTION_ID becomes the option's element id.
        exec(QS("insert into ") + table +
             " (QUESTION_ID, LEVEL_ID, QUESTION_CODE, QUESTION_VALUE, IF_RIGHT) values " + values);
    }
    db::DataModule &dm() { return data->dm; }

    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

} // namespace

// Id 12 gives the show-answer, collect (ctfk12), feedback (ctsc12) and note (note12) buttons, in
// that order.
TEST(Markup, FourButtonBlock) {
    EXPECT_EQ(
        pages::PublicFourButton("12", "收藏本题", "添加笔记"),
        QS("<div style=\" width:100%; margin:0px auto; text-align:right;\"><input onfocus=\"this.blur()\" "
           "class=\"button\"   id=\"display_answer_12\" name=\"\" type=\"button\" value=\"显示答案\" "
           "onclick='showAnswer(this,\"answer_result_12\")'; /><input onfocus=\"this.blur()\" "
           "class=\"button\"   "
           "name=\"\" id =\"scbt_12\" onclick=\"window.location.href('http://ctfk12')\" type=\"button\" "
           "value=\"收藏本题\" /><input onfocus=\"this.blur()\" class=\"button\"   name=\"\" id "
           "=\"errorProblem_12\" "
           "onclick=\"window.location.href('http://ctsc12')\"  type=\"button\" value=\"错题反馈\" /><input "
           "onfocus=\"this.blur()\" class=\"button\"   name=\"\" id =\"notes_12\" "
           "onclick=\"window.location.href('http://note12')\"  type=\"button\" value=\"添加笔记\" /> "
           "</div>"));
    // bTypeOptions(n) lists letters starting from A. 20 is cut to 15 letters (A to O), and 0 gives
    // nothing.
    EXPECT_EQ(pages::bTypeOptions(4), QS("<option value=\"A\">A <option value=\"B\">B <option value=\"C\">C "
                                         "<option value=\"D\">D "));
    EXPECT_EQ(pages::bTypeOptions(20).count("<option"), 15);
    EXPECT_TRUE(pages::bTypeOptions(20).endsWith("<option value=\"O\">O "));
    EXPECT_TRUE(pages::bTypeOptions(0).isEmpty());
}

TEST_F(Builders, SingleChoice) {
    // Configuration 1 gives the A1 heading and 3 the X heading, so 5003 opens a second section.
    plain("ICOM_RADIO_LEVEL_TABLE",
          "(5001, 101, 1, '单选一', '解析一', 1), (5002, 101, 2, '单选二', '略', 1), "
          "(5003, 101, 3, '单选三', '', 3)");
    // Drops the bank's own single-choice rows, whose ids are below 5000, so only these three
    // remain.
    exec("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID < 5000");
    // 5002 has only one option, and none of 5003's options is right, so 5003's letters are empty.
    options("ICOM_RADIO_QUESTION_TABLE",
            "(1, 5001, 'A', '甲', 0), (2, 5001, 'B', '乙', 1), (3, 5002, 'A', '丙', 1), "
            "(4, 5003, 'A', '丁', 0)");
    // A favourite and a note under the chapter's type count; a favourite stored under another
    // type does not.
    exec("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (5001, 1, 101, 1), "
         "(5002, 1, 101, 2), (5002, 3, 103, 1)");
    // An explanation of '略' is left out (5002 is given nullptr), but an empty explanation still
    // yields an empty 答案解析 paragraph.
    const QS e1 = "解析一", e3 = "";
    const QS expected =
        h1("A1型题") + q1("1", "5001", "单选一") + input(true, true, "1", "5001", "1", "A", "甲") +
        input(true, true, "1", "5001", "2", "B", "乙") + buttons("5001", true) + answer("5001", "B", &e1) +
        "</div>" + q1("2", "5002", "单选二") + input(true, true, "2", "5002", "3", "A", "丙") +
        buttons("5002", false, true) + answer("5002", "A", nullptr) + "</div>" + h1("X型题") +
        q1("3", "5003", "单选三") + input(true, true, "3", "5003", "4", "A", "丁") + buttons("5003") +
        answer("5003", "", &e3) + "</div>";
    EXPECT_EQ(practice::Single_Multi_Problem(dm(), "1", "101"), expected);
    // Asking for type 3 on this chapter yields an empty body.
    EXPECT_EQ(practice::Single_Multi_Problem(dm(), "3", "101"), QS());
    EXPECT_EQ(practice::Single_Multi_Problem(dm(), "1", "999"), QS()); // empty chapter
}

// The commands a chapter's page takes are those of the questions its builder wrote, whatever ids
// and buttons a question's own text holds.
TEST_F(Builders, APageTakesCommandsOnlyForTheQuestionsItsBuilderWrote) {
    // The question text carries ids and a note link for 5009, which is not a question on this
    // page.
    plain("ICOM_RADIO_LEVEL_TABLE",
          "(5001, 101, 1, '单选<b id =\"scbt_5009\"></b><div id=\"result_5009\"></div>"
          "<input id =\"notes_5009\" onclick=\"window.location.href(''http://note5009'')\">', '', 1)");
    // Leaves 5001 as the chapter's only single-choice question.
    exec("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID <> 5001");
    pages::CommandTargets targets;
    const QS body = practice::practicePageBody(dm(), practice::contextForChapter(dm(), 101), &targets);
    // The foreign ids really reach the body, so only the targets can refuse them.
    ASSERT_TRUE(body.contains("scbt_5009"));
    using W = pages::CommandWord;
    // parsePageCommand is dereferenced directly, so each URL below must parse with these four
    // command words.
    const auto allows = [&](const char *url) {
        return targets.allows(*pages::parsePageCommand(QS(url), {W::Collect, W::Feedback, W::Note, W::Stat}));
    };
    // stat1_5001 follows the form stat<code>_<id> for question code 1.
    for (const char *url : {"http://ctfk5001/", "http://ctsc5001/", "http://note5001/", "http://stat1_5001/"})
        EXPECT_TRUE(allows(url)) << url;
    // ctfk5009, note5009 and stat1_5009 come only from the question's text, so they are refused.
    for (const char *url : {"http://ctfk5009/", "http://note5009/", "http://stat1_5009/"})
        EXPECT_FALSE(allows(url)) << url;
}

// Options are stored C, A, B (ids 13, 11, 12) and come out A, B, C. With A and C right, the
// letters read "AC".
TEST_F(Builders, MultipleChoiceLettersFollowOptionOrder) {
    exec("delete from ICOM_CHECK_LEVEL_TABLE");
    // An explanation containing 'null' is left out, just like '略'.
    plain("ICOM_CHECK_LEVEL_TABLE", "(5101, 102, 1, '多选', '含null的解析', 3)");
    options("ICOM_CHECK_QUESTION_TABLE",
            "(13, 5101, 'C', '丙', 1), (11, 5101, 'A', '甲', 1), (12, 5101, 'B', '乙', 0)");
    const QS expected =
        h1("X型题") + q1("1", "5101", "多选") + input(false, true, "1", "5101", "11", "A", "甲") +
        input(false, true, "1", "5101", "12", "B", "乙") + input(false, true, "1", "5101", "13", "C", "丙") +
        buttons("5101") + answer("5101", "AC", nullptr) + "</div>";
    EXPECT_EQ(practice::Single_Multi_Problem(dm(), "2", "102"), expected);
}

// Rows come out in configuration order NULL, 1, 99, so code 3 comes before code 2. Only
// configuration 1 gets a heading. Rows 6001–6003 have no options, so no inputs appear and the
// letters are empty.
TEST_F(Builders, HeadingsSkipRowsWithoutUsableConfiguration) {
    exec("delete from ICOM_RADIO_LEVEL_TABLE");
    // Sorted by configuration: NULL (no heading), 1 (heading), 99 (no title: no heading).
    plain("ICOM_RADIO_LEVEL_TABLE", "(6001, 101, 1, 'a', '略', NULL), (6002, 101, 2, 'b', '略', 99), "
                                    "(6003, 101, 3, 'c', '略', 1)");
    const QS body = practice::Single_Multi_Problem(dm(), "1", "101");
    auto item = [](const QS &c, const QS &id, const QS &t) {
        return q1(c, id, t) + buttons(id) + answer(id, "", nullptr) + "</div>";
    };
    EXPECT_EQ(body, item("1", "6001", "a") + h1("A1型题") + item("3", "6003", "c") + item("2", "6002", "b"));
}

TEST_F(Builders, CaseAnalysisAnswerModes) {
    exec("delete from ICOM_ALL_LEVEL_TABLE");
    // Stems (UPPER_LEVEL_ID -1) have LEVEL_TYPE 0, 1, NULL and 2. Configuration 4 is headed 共用题干题
    // and configuration 5 案例分析题.
    nested("ICOM_ALL_LEVEL_TABLE",
           "(5201, 103, -1, 1, 0, '干一', NULL, 4), (5202, 103, 5201, 1, NULL, '子一', 'e', 4), "
           "(5203, 103, -1, 2, 1, '干二', NULL, 4), (5204, 103, 5203, 2, NULL, '子二', '略', 4), "
           "(5205, 103, -1, 3, NULL, '干三', NULL, 5), (5206, 103, 5205, 3, NULL, '子三', 'null', 5), "
           "(5207, 103, -1, 4, 2, '干四', NULL, 5), (5208, 103, 5207, 4, NULL, '子四', 'f', 5)");
    options("ICOM_ALL_QUESTION_TABLE",
            "(21, 5202, 'A', 'a', 1), (22, 5204, 'A', 'a', 1), (23, 5204, 'B', 'b', 1), "
            "(24, 5206, 'A', 'a', 1), (25, 5208, 'A', 'a', 1), (26, 5208, 'B', 'b', 0)");
    const QS e = "e", f = "f";
    // Stems here are plain 18px paragraphs, not bold headings.
    auto stem = [](const QS &t) { return "<div style=\"font-size:18px\"><p>" + t + "</p></div>"; };
    // The stem's LEVEL_TYPE sets the input kind. 0 gives radios, and 1 and NULL give checkboxes. 2
    // gives no inputs even though 5208 has options, yet its right letter A is still shown.
    // Explanations '略' and 'null' are dropped, while 'e' and 'f' are kept.
    const QS expected = h1("共用题干题") + stem("干一") + q2("1", "5202", "子一") +
                        input(true, false, "1", "5202", "21", "A", "a") + buttons("5202") +
                        answer("5202", "A", &e) + "</div>" + stem("干二") + q2("2", "5204", "子二") +
                        input(false, false, "2", "5204", "22", "A", "a") +
                        input(false, false, "2", "5204", "23", "B", "b") + buttons("5204") +
                        answer("5204", "AB", nullptr) + "</div>" + h1("案例分析题") + stem("干三") +
                        q2("3", "5206", "子三") + input(false, false, "3", "5206", "24", "A", "a") +
                        buttons("5206") + answer("5206", "A", nullptr) + "</div>" + stem("干四") +
                        q2("4", "5208", "子四") + buttons("5208") + answer("5208", "A", &f) + "</div>";
    EXPECT_EQ(practice::CaseAnalyse(dm(), "3", "103"), expected);
    // Type 1 asked of chapter 103 yields an empty body.
    EXPECT_EQ(practice::CaseAnalyse(dm(), "1", "103"), QS());
}

TEST_F(Builders, SubjectiveRendersStemsAndSubQuestions) {
    exec("delete from ICOM_MAIN_LEVEL_TABLE");
    // The stem and its sub-question are both rendered as answerable items, each with code 1. The
    // stem's NULL explanation gives an empty 答案解析.
    exec("insert into ICOM_MAIN_LEVEL_TABLE (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_CODE, LEVEL_VALUE, "
         "EXPLAIN_VALUE, "
         "CONFIG_ID) values (5301, 202, -1, 1, '病例', NULL, 7), (5302, 202, 5301, 1, '诊断', '要点', 7)");
    const QS expected = h2("简答题") + subjItem("1", "5301", "病例", "40") + buttons("5301") +
                        subjAnswer("5301", "") + subjItem("1", "5302", "诊断", "40") + buttons("5302") +
                        subjAnswer("5302", "要点");
    EXPECT_EQ(practice::Subjective(dm(), "6", "202"), expected);
}

TEST_F(Builders, BTypeLetterLists) {
    exec("delete from ICOM_B_RADIO_LEVEL_TABLE");
    // Stems carry Answer_Count and items carry their ANSWER letter. The stem with 20 gets only 15
    // letters, because bTypeOptions caps the list.
    exec("insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_CODE, LEVEL_VALUE, "
         "EXPLAIN_VALUE, CONFIG_ID, Answer_Count, ANSWER) values (5401, 203, -1, 1, '四项', NULL, 6, 4, "
         "NULL), "
         "(5402, 203, 5401, 1, '配一', 'e1', 6, NULL, 'B'), (5403, 203, -1, 2, '二十项', NULL, 6, 20, NULL), "
         "(5404, 203, 5403, 2, '配二', '', 6, NULL, 'O')");
    const QS four =
        "<option value=\"A\">A <option value=\"B\">B <option value=\"C\">C <option value=\"D\">D ";
    QS fifteen;
    for (char c = 'A'; c <= 'O'; ++c)
        fifteen += QS("<option value=\"%1\">%1 ").arg(QChar(c));
    // Stems appear as plain paragraphs with no number, and each item takes its stem's letter list.
    // The empty explanation of 5404 still gets a paragraph.
    const QS expected = h2("B1型题") + "<p>四项</p>" + bItem(true, "1", "5402", "配一", four) +
                        buttons("5402") + bAnswer("5402", "B", "e1") + "<p>二十项</p>" +
                        bItem(true, "2", "5404", "配二", fifteen) + buttons("5404") +
                        bAnswer("5404", "O", "");
    EXPECT_EQ(practice::B_Radio(dm(), "8", "203"), expected);
}

TEST_F(Builders, ExerciseGroupsByKind) {
    exec("delete from ICOM_EXERCISE_LEVEL_TABLE");
    // Inserted out of order; the page orders by kind, then number.
    nested("ICOM_EXERCISE_LEVEL_TABLE",
           "(5509, 201, -1, 6, 8, 'B干', NULL, 6), (5510, 201, 5509, 6, 8, 'B子', 'x', 6), "
           "(5505, 201, -1, 4, 6, '简干', NULL, 7), (5506, 201, 5505, 4, 6, '简子', '模型', 7), "
           "(5502, 201, -1, 2, 2, '多', '略', 3), (5501, 201, -1, 1, 1, '单', 'null', 1), "
           "(5507, 201, -1, 5, 7, '案干', NULL, 5), (5508, 201, 5507, 5, 7, '案子', '', 5), "
           "(5503, 201, -1, 3, 3, '共干', NULL, 4), (5504, 201, 5503, 3, 3, '共子', '略', 4), "
           "(5511, 201, -1, 7, 5, '不显示', NULL, 1)");
    // Answer_Count and ANSWER are not in nested()'s column list, so they are set afterwards.
    exec("update ICOM_EXERCISE_LEVEL_TABLE set Answer_Count=3 where LEVEL_ID=5509");
    exec("update ICOM_EXERCISE_LEVEL_TABLE set ANSWER='C' where LEVEL_ID=5510");
    options("ICOM_EXERCISE_QUESTION_TABLE",
            "(31, 5501, 'A', 'a', 1), (32, 5502, 'A', 'a', 1), (33, 5502, 'B', 'b', 1), "
            "(34, 5504, 'A', 'a', 1), (35, 5508, 'A', 'a', 1), (36, 5508, 'B', 'b', 0)");
    const QS empty;
    const QS abc = "<option value=\"A\">A <option value=\"B\">B <option value=\"C\">C ";
    // A heading is written each time the configuration changes (1, 3, 4, 1, 7, 5, 6). Unlike
    // CaseAnalyse, shared and case stems here are bold with a leading space. Subjective stems are
    // a plain paragraph, textareas are 20 columns, and the B item has no onchange.
    const QS expected =
        h1("A1型题") + q3("1", "5501", "单") + input(true, false, "1", "5501", "31", "A", "a") +
        buttons("5501") + answer("5501", "A", nullptr) + "</div>" + h1("X型题") + q3("2", "5502", "多") +
        input(false, false, "2", "5502", "32", "A", "a") + input(false, false, "2", "5502", "33", "B", "b") +
        buttons("5502") + answer("5502", "AB", nullptr) + "</div>" + h1("共用题干题") +
        "<div style=\"font-size:18px\"><p><b> 共干</b></p></div>" + q3("3", "5504", "共子") +
        input(true, false, "3", "5504", "34", "A", "a") + buttons("5504") + answer("5504", "A", nullptr) +
        "</div>" +
        // The kind-5 row shows nothing but its heading (configuration 1 after 4).
        h1("A1型题") + h1("简答题") + "<p>简干</p>" + subjItem("4", "5506", "简子", "20") + buttons("5506") +
        subjAnswer("5506", "模型") + h1("案例分析题") +
        "<div style=\"font-size:18px\"><p><b> 案干</b></p></div>" + q3("5", "5508", "案子") +
        input(false, false, "5", "5508", "35", "A", "a") + input(false, false, "5", "5508", "36", "B", "b") +
        buttons("5508") + answer("5508", "A", &empty) + "</div>" + h1("B1型题") + "<p>B干</p>" +
        bItem(false, "6", "5510", "B子", abc) + buttons("5510") + bAnswer("5510", "C", "x");
    EXPECT_EQ(practice::Exercise(dm(), "4", "201"), expected);
}

TEST_F(Builders, PageBodyFollowsChapterType) {
    // Chapter 203 of the tiny bank is a B-type chapter with two items.
    const auto ctx = practice::contextForChapter(dm(), 203);
    EXPECT_EQ(ctx.levelType, 8);
    EXPECT_EQ(ctx.problemCount, 2);
    EXPECT_EQ(ctx.treeTitle, QS("配伍"));
    EXPECT_EQ(practice::practicePageBody(dm(), ctx), practice::B_Radio(dm(), "8", "203"));
    // A context whose level type is 5 yields an empty body.
    EXPECT_EQ(practice::practicePageBody(dm(), {203, "", 5, 2}), QS());
    // An unknown chapter throws instead of returning an empty context.
    EXPECT_THROW(practice::contextForChapter(dm(), 4242), std::exception);
}

TEST_F(Builders, ReviewPageNumbersItsQuestionsUnderTheirStems) {
    exec("delete from ICOM_ALL_LEVEL_TABLE");
    nested("ICOM_ALL_LEVEL_TABLE",
           "(5201, 103, -1, 1, 0, '干一', NULL, 4), (5202, 103, 5201, 7, NULL, '子一', 'e', 4), "
           "(5203, 103, 5201, 8, NULL, '子二', 'e', 4)");
    options("ICOM_ALL_QUESTION_TABLE", "(21, 5202, 'A', 'a', 1), (22, 5203, 'A', 'a', 1)");
    plain("ICOM_RADIO_LEVEL_TABLE", "(9001, 101, 12, '单一', 'x', 1)");
    options("ICOM_RADIO_QUESTION_TABLE", "(31, 9001, 'A', 'a', 0), (32, 9001, 'B', 'b', 1)");
    // Due: a single, two sub-questions of one stem, and a question the bank no longer holds.
    const auto page = practice::reviewPageBody(dm(), {{3, 5203}, {1, 9001}, {3, 5202}, {1, 424242}});
    // The question missing from the bank is dropped and the single comes first. The two
    // sub-questions keep the order they were given, 5203 before 5202, even though their codes are
    // 8 and 7.
    ASSERT_EQ(page.numbered, (std::vector<records::QuestionKey>{{1, 9001}, {3, 5203}, {3, 5202}}));
    const QString &b = page.body;
    // Numbers follow the page, not the questions' numbers in their chapters.
    EXPECT_TRUE(b.contains("id = point_1><span") && b.contains("http://stat1_9001'"));
    EXPECT_TRUE(b.contains("http://stat2_5203'") && b.contains("http://stat3_5202'"));
    EXPECT_FALSE(b.contains("point_12"));
    // The stem is written once, above its first sub-question; a one-answer stem gives radios.
    EXPECT_EQ(b.count("干一"), 1);
    EXPECT_LT(b.indexOf("干一"), b.indexOf("子二"));
    EXPECT_TRUE(b.contains("selectAnswer(this);window.location.href('http://stat2_5203')"));
    // B is 9001's right option.
    EXPECT_TRUE(b.contains("正确答案：B"));
    // Each run of questions of one chapter says which chapter it is from, above a stem.
    EXPECT_EQ(b.count("所属章节："), 2);
    EXPECT_LT(b.indexOf("所属章节：高血压"), b.indexOf("单一"));
    EXPECT_LT(b.indexOf("所属章节：病例"), b.indexOf("干一"));
    EXPECT_TRUE(practice::reviewPageBody(dm(), {}).body.isEmpty());
    // A B-type item: under its stem, with the stem's letters in its choice list, in a numbered box.
    exec("insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, UPPER_LEVEL_ID, LEVEL_CODE, LEVEL_VALUE, "
         "EXPLAIN_VALUE, CONFIG_ID, Answer_Count, ANSWER) values (7001, 203, -1, 1, '配伍干', NULL, 6, 3, "
         "NULL), "
         "(7002, 203, 7001, 1, '配伍一', 'x', 6, NULL, 'B')");
    // Stem 7001 has an Answer_Count of 3, so the item's list holds A to C.
    const auto item = practice::reviewPageBody(dm(), {{8, 7002}});
    ASSERT_EQ(item.numbered, (std::vector<records::QuestionKey>{{8, 7002}}));
    EXPECT_LT(item.body.indexOf("配伍干"), item.body.indexOf("id = point_1>"));
    EXPECT_TRUE(item.body.contains("id=\"problem_7002\""));
    EXPECT_TRUE(item.body.contains(pages::bTypeOptions(3)));
}

TEST_F(Builders, ItemsWithoutANumberedBoxAreFoundByTheirOwnElement) {
    // Subjective and B-type chapters, and the subjective and B-type items of an exercise chapter.
    for (qint64 tree : {202, 203, 201}) {
        const practice::PracticeContext ctx = practice::contextForChapter(dm(), tree);
        const QString body = practice::practicePageBody(dm(), ctx);
        // unboxedItems pairs each item's page number with the element that holds it.
        const auto items = practice::unboxedItems(dm(), ctx);
        // Only chapters 202 and 203 are required to have such items.
        if (tree != 201) {
            EXPECT_FALSE(items.empty()) << tree;
        }
        for (const auto &[number, element] : items) {
            // Subjective items use an unquoted id=problem_<id>>, while B-type items use a quoted
            // one.
            EXPECT_TRUE(body.contains("id=" + element + ">") || body.contains("id=\"" + element + "\""))
                << tree << " " << number << " " << element.toStdString();
            // Exercise pages mix boxed and unboxed items, so only the other chapters are checked
            // for the absence of a box.
            EXPECT_FALSE(body.contains(QStringLiteral("id = point_%1>").arg(number)) && tree != 201) << tree;
        }
    }
    // All of chapter 101's single-choice questions are boxed, so none are listed.
    EXPECT_TRUE(practice::unboxedItems(dm(), practice::contextForChapter(dm(), 101)).empty());
}
