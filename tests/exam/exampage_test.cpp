// The exam window's question pages, byte for byte, for every kind of question row, unanswered,
// answered (the earlier answer pre-selected) and after the hand-in; and the bank tool's preview
// of the same page. The paper rows are written directly, options out of letter order.
#include "core/database/datamodule.h"
#include "core/exam/exampage.h"
#include "core/pages/pageshell.h"
#include "support/testbank.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace quelvo;
using QS = QString;

namespace {

// The fixed pieces of an exam page, transcribed independently of the code under test.
const QS kBox = R"(<div class="wk"  style="font-size:16px" >)";
// Closes the stem paragraph that each head opens, then adds the two hidden divs result_n and
// useranswer_n and closes the span problem_n, so both head kinds end with the same markup.
QS hidden(const QS &n) {
    return R"(</p><div  style="DISPLAY: none" value="none" id="result_)" + n +
           R"("></div><div  style="DISPLAY: none" value="none" id="useranswer_)" + n + R"("></div></span>)";
}
// Head of a top-level question: the box, the span problem_n, then "第" + code + "题" and two &nbsp
// written without semicolons before the stem text, which goes in unescaped (the "<b>" in question
// 1's stem stays markup).
QS headA(const QS &n, const QS &code, const QS &text) {
    return kBox + "<span id=problem_" + n + "><p>第" + code + "题&nbsp&nbsp" + text + hidden(n);
}
// Head of a sub-question: an empty paragraph, the group's own code and text after four &nbsp; that
// do carry semicolons, then the span with the sub-question's code followed by "、" and only two
// bare &nbsp; with an empty groupCode and groupText the outer paragraph is left empty.
QS headB(const QS &n, const QS &groupCode, const QS &groupText, const QS &code, const QS &text) {
    return kBox + "<p>" + "</p>" + "<p>第" + groupCode + "题&nbsp;&nbsp;&nbsp;&nbsp;" + groupText + "</p>" +
           "<span id=problem_" + n + "><p>" + code + "、&nbsp&nbsp" + text + hidden(n);
}
// Opening pieces by kind and state.
const QS kRadio =
    R"(<input  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_)";
// Same as kRadio with checked="true" placed right after "input"; used for the pre-selected option
// of a top-level single-choice question.
const QS kRadioChecked =
    R"(<input checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_)";
// Differs from kRadioChecked only by the extra space before checked; this is the checked opening
// for sub-question options.
const QS kRadioCheckedSub =
    R"(<input  checked="true"  style="cursor:hand;" onclick="selectAnswer(this);window.location.href('http://scbt_)";
// Check-box openings mirror the radio ones; only the click handler and, in option(), the type
// attribute differ.
const QS kCheck =
    R"(<input  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_)";
const QS kCheckChecked =
    R"(<input checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_)";
const QS kCheckCheckedSub =
    R"(<input  checked="true"  style="cursor:hand;" onclick="selectCheckboxAnswer(this);window.location.href('http://scbt_)";
// Name pieces.
const QS kName1 = R"(" name="answer_)";
const QS kName2 = R"("  name="answer_)";
const QS kName3 = R"("   name="answer_)";

// Builds one option: n appears twice, closing the scbt_ link and naming answer_n, while the id
// carries the option's own row id; the letter is both the value and the visible label. For
// example, option(kRadio, "1", kName1, "9001", true, "A", "甲") gives ...scbt_1')" name="answer_1"
// id="answer_select_9001" type="radio" value="A" />A、甲</br></br>.
QS option(const QS &opening, const QS &n, const QS &name, const QS &qid, bool radio, const QS &letter,
          const QS &text) {
    return opening + n + "'" + ")" + name + n + R"("  id="answer_select_)" + qid +
           (radio ? R"(" type="radio" value=")" : R"(" type="checkbox" value=")") + letter + R"(" />)" +
           letter + "、" + text + "</br></br>";
}
// Answer block while the exam runs: hidden, with the right letters joined in letter order (for
// example "AC") in both the value and the text, followed by the explanation.
QS blockH(const QS &n, const QS &letters, const QS &explain) {
    return R"(<DIV style="DISPLAY: none;background-color:#eff9ff" id=answer_result_)" + n +
           R"( class=Answer value=")" + letters + R"(">正确答案：)" + letters + "&nbsp&nbsp" + explain +
           "</DIV></TD></TR>";
}
// Answer block after the hand-in: shown, and without the explanation.
QS blockV(const QS &n, const QS &letters) {
    return R"(<DIV style="background-color:#eff9ff" id=answer_result_)" + n + R"( class=Answer value=")" +
           letters + R"(">正确答案：)" + letters + "</DIV></TD></TR>";
}
const QS kEnd = "<HR></div>";

// A paper of six question rows: single (1), multiple (2), a shared-stem sub-question (3, under
// group row 600), a case sub-question (4, under group row 700), a sub-question whose group is
// "-1" (5) and a single-choice question without a right option (6).
class ExamPage : public ::testing::Test {
protected:
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
    // Builds a tiny bank for the schema, then writes the paper rows straight into the scratch
    // tables. Each group row shares its lsid with its sub-question (600 and 601 both at 3), so a
    // page's serial always meets two rows there.
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
        row(501, "", 1, 1, "1", "单选<b>题干</b>", "解析一");
        row(502, "", 2, 2, "2", "多选题干", "解析二");
        row(600, "", 3, 3, "3", "共用题干文字", "无"); // group rows in paper order
        row(700, "", 7, 4, "4", "案例文字", "无");
        row(601, "600", 99, 3, "1", "共用小题", "解析三");
        row(701, "700", 88, 4, "1", "案例小题", "解析四");
        row(801, "-1", 99, 5, "2", "孤立小题", "解析五");
        row(901, "", 1, 6, "6", "无正确项", "解析六");
        // Options are inserted out of letter order; every expected page lists them A, B, C...,
        // which here is also ascending option id, so the page must order them itself rather than
        // keep insertion order.
        options(501, {{9002, "B", "乙", 0}, {9001, "A", "甲", 1}, {9003, "C", "丙", 0}});
        options(502,
                {{9014, "D", "丁", 0}, {9011, "A", "甲", 1}, {9013, "C", "丙", 1}, {9012, "B", "乙", 0}});
        options(601, {{9021, "A", "对吗", 0}, {9022, "B", "对", 1}});
        options(701, {{9033, "C", "错", 0}, {9031, "A", "对", 1}, {9032, "B", "也对", 1}});
        options(801, {{9041, "A", "甲", 1}});
        options(901, {{9051, "A", "甲", 0}, {9052, "B", "乙", 0}});
    }
    // The arguments are: LEVEL_ID, UPPER_LEVEL_ID (NULL when empty), LEVEL_TYPE, lsid, LEVEL_CODE,
    // LEVEL_VALUE, EXPLAIN_VALUE. serino is the lsid again as text, and SUBJECT_ID and TREE_ID are
    // fixed at 1 and 101.
    void row(int id, const QS &upper, int kind, int lsid, const QS &code, const QS &text, const QS &explain) {
        data->exec(QS("insert into ICOM_Person_Machine (LEVEL_ID, SUBJECT_ID, TREE_ID, UPPER_LEVEL_ID, "
                      "LEVEL_VALUE, LEVEL_CODE, EXPLAIN_VALUE, LEVEL_TYPE, lsid, serino) values "
                      "(%1, 1, 101, %2, '%3', '%4', '%5', %6, %7, '%7')")
                       .arg(id)
                       .arg(upper.isEmpty() ? QS("NULL") : upper, text, code, explain)
                       .arg(kind)
                       .arg(lsid));
    }
    // One option row; right is 1 for a right option and 0 otherwise.
    struct Opt {
        int id;
        const char *letter, *text;
        int right;
    };
    // Values go in column order: level id, option id, text, right flag, letter.
    void options(int levelId, std::initializer_list<Opt> opts) {
        for (const Opt &o : opts)
            data->exec(QS("insert into ICOM_Person_Machine_Answer values (%1, %2, '%3', %4, '%5')")
                           .arg(levelId)
                           .arg(o.id)
                           .arg(QS::fromUtf8(o.text))
                           .arg(o.right)
                           .arg(QLatin1String(o.letter)));
    }
    // Stores the candidate's letters for the question at that serial; kinds 3 and 7 are skipped,
    // so a group row sharing the serial keeps no answer.
    void answer(int lsid, const QS &letters) {
        data->exec(
            QS("update ICOM_Person_Machine set USER_ANSWER='%1' where lsid=%2 and LEVEL_TYPE not in (3,7)")
                .arg(letters)
                .arg(lsid));
    }
    // The page body for one serial, unanswered or answered, before or after the hand-in.
    QS page(int serial, bool handedIn) { return exam::examPageBody(data->dm, serial, handedIn); }
};

} // namespace

TEST_F(ExamPage, SingleChoiceUnansweredAnsweredAndHandedIn) {
    const QS head = headA("1", "1", "单选<b>题干</b>");
    // Options A–C in letter order; only the checked letter takes the checked opening, and its name
    // piece stays kName1.
    auto opts = [&](const QS &checked) {
        QS s;
        for (auto [qid, l, t] : {std::tuple{"9001", "A", "甲"}, {"9002", "B", "乙"}, {"9003", "C", "丙"}})
            s += option(checked == l ? kRadioChecked : kRadio, "1", kName1, qid, true, l, QS::fromUtf8(t));
        return s;
    };
    EXPECT_EQ(page(1, false), head + opts("") + blockH("1", "A", "解析一") + kEnd);
    answer(1, "b"); // stored letters are compared without regard to case
    EXPECT_EQ(page(1, false), head + opts("B") + blockH("1", "A", "解析一") + kEnd);
    // After the hand-in the earlier choice stays checked and the answer block becomes visible
    // without its explanation.
    EXPECT_EQ(page(1, true), head + opts("B") + blockV("1", "A") + kEnd);
}

TEST_F(ExamPage, MultipleChoiceCheckedOptionsHaveTheirOwnBlanks) {
    const QS head = headA("2", "2", "多选题干");
    // A checked check box changes both its opening and its name piece (kName2), unlike a checked
    // radio.
    auto opts = [&](const QS &checked) {
        QS s;
        for (auto [qid, l, t] :
             {std::tuple{"9011", "A", "甲"}, {"9012", "B", "乙"}, {"9013", "C", "丙"}, {"9014", "D", "丁"}}) {
            // Each stored letter checks its own box, so "AD" checks A and D and leaves B and C
            // open.
            const bool on = checked.contains(QLatin1String(l));
            s += option(on ? kCheckChecked : kCheck, "2", on ? kName2 : kName1, qid, false, l,
                        QS::fromUtf8(t));
        }
        return s;
    };
    EXPECT_EQ(page(2, false), head + opts("") + blockH("2", "AC", "解析二") + kEnd);
    answer(2, "AD");
    EXPECT_EQ(page(2, false), head + opts("AD") + blockH("2", "AC", "解析二") + kEnd);
    EXPECT_EQ(page(2, true), head + opts("AD") + blockV("2", "AC") + kEnd);
}

TEST_F(ExamPage, SubQuestionsStandUnderTheirStemOrCase) {
    // Shared stem: radio inputs; the group's own number and text head the page.
    const QS shared = headB("3", "3", "共用题干文字", "1", "共用小题");
    // Shared-stem sub-questions use radio inputs and kName3 throughout; only the checked option
    // switches to the sub-question opening.
    auto sharedOpts = [&](bool bChecked) {
        return option(kRadio, "3", kName3, "9021", true, "A", "对吗") +
               option(bChecked ? kRadioCheckedSub : kRadio, "3", kName3, "9022", true, "B", "对");
    };
    EXPECT_EQ(page(3, false), shared + sharedOpts(false) + blockH("3", "B", "解析三") + kEnd);
    answer(3, "B");
    EXPECT_EQ(page(3, false), shared + sharedOpts(true) + blockH("3", "B", "解析三") + kEnd);
    EXPECT_EQ(page(3, true), shared + sharedOpts(true) + blockV("3", "B") + kEnd);

    // Case: check boxes.
    const QS cases = headB("4", "4", "案例文字", "1", "案例小题");
    // Case sub-questions use check boxes, and checked ones use the sub-question opening while
    // keeping kName3.
    auto caseOpts = [&](const QS &checked) {
        QS s;
        for (auto [qid, l, t] : {std::tuple{"9031", "A", "对"}, {"9032", "B", "也对"}, {"9033", "C", "错"}})
            s += option(checked.contains(QLatin1String(l)) ? kCheckCheckedSub : kCheck, "4", kName3, qid,
                        false, l, QS::fromUtf8(t));
        return s;
    };
    EXPECT_EQ(page(4, false), cases + caseOpts("") + blockH("4", "AB", "解析四") + kEnd);
    answer(4, "AC");
    EXPECT_EQ(page(4, false), cases + caseOpts("AC") + blockH("4", "AB", "解析四") + kEnd);
    EXPECT_EQ(page(4, true), cases + caseOpts("AC") + blockV("4", "AB") + kEnd);
}

// Serial 5 holds only row 801, whose group is "-1"; serial 7 lies past the six serials of this
// paper. Both give an empty string.
TEST_F(ExamPage, RowsWithoutAPageAndQuestionsWithoutARightOption) {
    // A sub-question whose group is "-1" has no page; neither has a position past the paper.
    EXPECT_EQ(page(5, false), QS());
    EXPECT_EQ(page(7, false), QS());
    // No right option: no answer block.
    EXPECT_EQ(page(6, true), headA("6", "6", "无正确项") +
                                 option(kRadio, "6", kName1, "9051", true, "A", "甲") +
                                 option(kRadio, "6", kName1, "9052", true, "B", "乙") + kEnd);
    // A group row that is not there: the sub-question still has its page, without stem text.
    data->exec("delete from ICOM_Person_Machine where LEVEL_ID=600");
    // Only the start of the page is compared: the sub-question's own code and text remain while
    // the group code and text are left empty.
    EXPECT_TRUE(page(3, false).startsWith(headB("3", "", "", "1", "共用小题")));
}

// The expected bytes are the exam window's own page, wrapped in the Answer shell and encoded by
// pageBytes, for question 2 answered with "AD", both while answering and after the hand-in.
TEST_F(ExamPage, PreviewWritesThePageTheExamWindowLoads) {
    answer(2, "AD");
    const QByteArray answering =
        pages::pageBytes(pages::pageText(pages::Shell::Answer, install.root(), page(2, false)));
    const QByteArray handedIn =
        pages::pageBytes(pages::pageText(pages::Shell::Answer, install.root(), page(2, true)));
    // The module is released before the tool runs, so only the tool has the bank open.
    data.reset(); // the tool opens the bank itself
    // Runs the bank tool's preview on the same bank with the test key and returns its exit code
    // with stdout and stderr joined; a match therefore also requires nothing on stderr.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(QBANK_EXE),
                QStringList{"preview", install.bankFile(), "--key", testsupport::kKey} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError());
    };
    EXPECT_EQ(run({"--exam", "2"}), std::make_pair(0, answering));
    EXPECT_EQ(run({"--exam", "2", "--handed-in"}), std::make_pair(0, handedIn));
    // Serial 0, serial 7 (past the paper) and a non-number must all fail with a nonzero exit and
    // produce no page markup.
    for (const char *outside : {"0", "7", "x"}) {
        const auto refused = run({"--exam", outside});
        EXPECT_NE(refused.first, 0) << outside;
        EXPECT_FALSE(refused.second.contains("<html")) << outside;
    }
}
