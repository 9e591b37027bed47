// The collection panel's pages and its page commands, on a small bank with marks of every kind.
#include "core/database/datamodule.h"
#include "core/pages/pagecommand.h"
#include "core/records/collection_builders.h"
#include "core/records/markcommands.h"
#include "support/memorypage.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

namespace {
// Compared as std::string so that EXPECT_EQ works on a type gtest prints directly; toStdString
// keeps the Chinese text as UTF-8.
std::string str(const QString &s) {
    return s.toStdString();
}
} // namespace

using namespace quelvo;
using records::MarkKind;

namespace {

// The third field of each chapter node (101 to 108) is the question type that the tests pass to
// body() with that chapter, as in body(3, 103). Question 14 has no "+" option and 13 an empty "x"
// line. Stems 30 and 40 carry kinds 0 and 1, which sub-questions without their own mode fall back
// on.
const QString kSource = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
config 1 1
node 1 -1 0 内科学
node 10 1 0 心血管
node 101 10 1 单选
node 102 10 2 多选
node 103 10 3 病例
node 104 10 4 练习
node 106 10 6 简答
node 108 10 8 配伍
chapter 101
heading 1
q id=11 单选一
+ A 甲
- B 乙
x 略
q id=12 单选二
- A 甲
+ B 乙
x 这里有null
q id=13 单选三
+ A 甲
x
q id=14 单选四
- A 甲
x 无正确项
chapter 102
heading 1
q id=21 多选一
+ A 甲
+ B 乙
- C 丙
x 解析二一
chapter 103
stem id=30 kind=0 题干零
sub id=31 子一
+ A 甲
- B 乙
x 解三一
sub id=32 子二
- A 甲
+ B 乙
x 解三二
sub id=33 子三
+ A 甲
x 解三三
stem id=40 kind=1 题干一
sub id=41 子四
+ A 甲
+ B 乙
x 解四一
sub id=42 子五
+ A 甲
x 解四二
chapter 104
q id=51 kind=1 练单
+ A 甲
- B 乙
x 解五一
stem id=60 kind=3 练题干
sub id=61 练子一
+ A 甲
x 解六一
sub id=62 练子二
- A 甲
+ B 乙
x 解六二
stem id=63 kind=6 练简答题干
sub id=64 练简答一
x 答六四
stem id=65 kind=8 letters=3 A．丙<br/>B．丁<br/>C．戊
sub id=66 answer=A 练配伍一
sub id=67 answer=C 练配伍二
chapter 106
stem id=70 简答题干
sub id=71 简答一
x 答七一
chapter 108
stem id=80 letters=3 A．甲<br/>B．乙<br/>C．丙
sub id=81 answer=B 配伍一
x 解八一
)");

// The templates of the collection pages, written out independently of the code under test.
QString fourButtons(const QString &id, const QString &collect, const QString &notes) {
    // %1 is the question id, %2 the collect caption and %3 the notes caption. The ctfk and ctsc
    // links are the collect and feedback commands that the last test sends to MarkCommands.
    return QStringLiteral(
               "<div style=\" width:100%; margin:0px auto; text-align:right;\"><input "
               "onfocus=\"this.blur()\" "
               "class=\"button\"   id=\"display_answer_%1\" name=\"\" type=\"button\" value=\"显示答案\" "
               "onclick='showAnswer(this,\"answer_result_%1\")'; /><input onfocus=\"this.blur()\" "
               "class=\"button\"   name=\"\" id =\"scbt_%1\" "
               "onclick=\"window.location.href('http://ctfk%1')\" "
               "type=\"button\" value=\"%2\" /><input onfocus=\"this.blur()\" class=\"button\"   name=\"\" "
               "id =\"errorProblem_%1\" onclick=\"window.location.href('http://ctsc%1')\"  type=\"button\" "
               "value=\"错题反馈\" /><input onfocus=\"this.blur()\" class=\"button\"   name=\"\" id "
               "=\"notes_%1\" "
               "onclick=\"window.location.href('http://note%1')\"  type=\"button\" value=\"%3\" /> </div>")
        .arg(id, collect, notes);
}
// A null `explain` leaves out the 答案解析 paragraph; a pointer to an empty string keeps it with no
// text. Question 11 (explanation 略) and 12 expect null, 13 expects the empty paragraph. An empty
// `letters` gives "正确答案：" with nothing after it, as for question 14.
QString answer(const QString &id, const QString &letters, const QString *explain) {
    QString s = QStringLiteral(
                    "<DIV style=\"DISPLAY: none;background-color:#CCE7F5\" id=answer_result_%1 class=Answer "
                    "value=\"%2\">正确答案：%2")
                    .arg(id, letters);
    if (explain)
        s += QStringLiteral("<p>答案解析：") + *explain + QStringLiteral("</p>");
    return s + QStringLiteral("</DIV></TD></TR>");
}
// %2 is the number shown before the text. It comes from the question's position, not from its id:
// 11 to 14 are numbered 1 to 4.
QString head(const QString &id, const QString &code, const QString &text) {
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id, code, text);
}
// Opens every item. The matching close is the "</div>" that each expected item appends after its
// answer block.
const QString kBox = QStringLiteral("<div class=\"wk\"  style=\"font-size:16px\" >");
QString caseBox(const QString &stem) {
    return kBox + QStringLiteral("<p>") + stem + QStringLiteral("</p>");
}

// gtest builds a new fixture for each test, so each test starts from a freshly built bank with no
// marks.
class CollectionPages : public ::testing::Test {
protected:
    void SetUp() override {
        install.buildBank(kSource);
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    // Writes only tbl_collect and adds no COLLECT_TREE nodes. The page builders read the marks
    // directly. `kind` is FUNCTION_TYPE: these tests pair 1 with Favourite, 2 with Note and 4 with
    // SearchResult.
    void mark(int kind, qint64 id, int type, qint64 tree) {
        data->exec(
            QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values "
                           "(%1, %2, %3, %4)")
                .arg(id)
                .arg(type)
                .arg(tree)
                .arg(kind));
    }
    // The option inputs of question `id` in the plain form ("radio" or "checkbox").
    QString options(const QString &table, qint64 id, qint64 owner, const QString &type) {
        QString s;
        // Reads the option rows of `owner`, ordered by QUESTION_CODE. Each input's id is
        // QUESTION_ID, while its group name uses `id`. Every caller passes the same value for
        // both.
        for (const db::Result::Row q :
             dm().connection.read(QStringLiteral("select * from %1 where LEVEL_ID=%2 order by QUESTION_CODE")
                                      .arg(table)
                                      .arg(owner)))
            s += QStringLiteral(
                     "<input  style=\"cursor:hand;\" onclick=%1 name=\"answer_%2\"  id=\"answer_select_%3\" "
                     "type=\"%4\" value=\"%5\" />%5、%6</br></br>")
                     .arg(type == "radio" ? "selectAnswer(this)" : "selectCheckboxAnswer(this)")
                     .arg(id)
                     .arg(q.asString("QUESTION_ID"), type, q.asString("QUESTION_CODE"),
                          q.asString("QUESTION_VALUE"));
        return s;
    }
    std::string body(qint64 type, qint64 tree, MarkKind kind) {
        const auto b = records::collectionPageBody(dm(), type, tree, kind);
        return (b ? *b : QStringLiteral("<none>")).toStdString();
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

} // namespace

TEST_F(CollectionPages, SingleChoiceCaptionsExplanationsAndRepeats) {
    const QString empty;
    const QString own = QStringLiteral("无正确项");
    // Question 11 is a favourite of type 1 and is marked twice; 12 has a favourite under another
    // type only (the caption stays "收藏本题") and a note; 13 has an empty explanation; 14 no
    // right option (its own answer block: no letters, its own explanation).
    for (qint64 id : {11, 11, 12, 13, 14})
        mark(1, id, 1, 101);
    // Runs before the note on 12 is inserted, so only the favourite moves to type 4 and the note
    // stays under type 1. With no favourite of type 1 left, the caption of 12 is "收藏本题" while its
    // notes caption is "查看笔记".
    data->exec("update tbl_collect set LEVEL_TYPE=4 where LEVEL_ID=12");
    mark(2, 12, 1, 101);
    // One expected item: box, heading, radio options, buttons, answer block, then the closing div
    // of the box.
    const auto q = [&](qint64 id, const char *code, const char *text, const char *letters,
                       const QString *explain, const char *collect, const char *notes) {
        const QString i = QString::number(id);
        return kBox + head(i, code, text) + options("ICOM_RADIO_QUESTION_TABLE", id, id, "radio") +
               fourButtons(i, collect, notes) + answer(i, letters, explain) + QStringLiteral("</div>");
    };
    // Question 11 comes twice because it was marked twice. 14 has empty letters and its own text
    // as the explanation.
    const QString expected = q(11, "1", "单选一", "A", nullptr, "取消收藏", "添加笔记") +
                             q(11, "1", "单选一", "A", nullptr, "取消收藏", "添加笔记") +
                             q(12, "2", "单选二", "B", nullptr, "收藏本题", "查看笔记") +
                             q(13, "3", "单选三", "A", &empty, "取消收藏", "添加笔记") +
                             q(14, "4", "单选四", "", &own, "取消收藏", "添加笔记");
    EXPECT_EQ(body(1, 101, MarkKind::Favourite), str(expected));
    // The notes view of the same chapter shows only question 12, captions by the same rule.
    EXPECT_EQ(body(1, 101, MarkKind::Note), str(q(12, "2", "单选二", "B", nullptr, "收藏本题", "查看笔记")));
    EXPECT_EQ(body(1, 101, MarkKind::WrongInExam), std::string());
}

TEST_F(CollectionPages, MultipleChoiceAndTypesWithoutPage) {
    // The letters "AB" come from the two "+" options of question 21.
    mark(1, 21, 2, 102);
    const QString e = QStringLiteral("解析二一");
    EXPECT_EQ(body(2, 102, MarkKind::Favourite),
              str(kBox + head("21", "1", "多选一") +
                  options("ICOM_CHECK_QUESTION_TABLE", 21, 21, "checkbox") +
                  fourButtons("21", "取消收藏", "添加笔记") + answer("21", "AB", &e) + "</div>"));
    // Type 0 and type 5 get no page at all, not an empty one.
    EXPECT_EQ(body(0, 10, MarkKind::Favourite), std::string("<none>"));
    EXPECT_EQ(body(5, 10, MarkKind::Favourite), std::string("<none>"));
}

TEST_F(CollectionPages, CaseSubQuestionsUnderTheirStemsWithTheirInputKind) {
    // Sub-questions' own modes: 31 "0", 32 empty (stem 0: radio), 41 empty (stem 1: check boxes),
    // 42 "1", 33 "9" (no inputs).
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type=NULL where UPPER_LEVEL_ID<>-1");
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type='0' where LEVEL_ID=31");
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type='1' where LEVEL_ID=42");
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type='9' where LEVEL_ID=33");
    for (qint64 id : {31, 32, 33, 41, 42})
        mark(1, id, 3, 103);
    // Each sub-question repeats its stem in its own box. An empty `type` means no option inputs,
    // as for mode 9.
    const auto sub = [&](qint64 id, const char *code, const char *text, const char *stem, const QString &type,
                         const char *letters, const char *explain) {
        const QString i = QString::number(id);
        const QString e = QString::fromUtf8(explain);
        return caseBox(QString::fromUtf8(stem)) + head(i, code, text) +
               (type.isEmpty() ? QString() : options("ICOM_ALL_QUESTION_TABLE", id, id, type)) +
               fourButtons(i, "取消收藏", "添加笔记") + answer(i, letters, &e) + QStringLiteral("</div>");
    };
    // Numbering runs on across both stems: 31 to 33 are 1 to 3, and 41 and 42 are 4 and 5.
    const QString expected = sub(31, "1", "子一", "题干零", "radio", "A", "解三一") +
                             sub(32, "2", "子二", "题干零", "radio", "B", "解三二") +
                             sub(33, "3", "子三", "题干零", "", "A", "解三三") +
                             sub(41, "4", "子四", "题干一", "checkbox", "AB", "解四一") +
                             sub(42, "5", "子五", "题干一", "checkbox", "A", "解四二");
    EXPECT_EQ(body(3, 103, MarkKind::Favourite), str(expected));

    // Search results mark stems: each stem with all its sub-questions, each sub-question closed.
    mark(4, 40, 3, 103);
    const QString e41 = QStringLiteral("解四一"), e42 = QStringLiteral("解四二");
    EXPECT_EQ(body(3, 103, MarkKind::SearchResult),
              str(caseBox("题干一") + head("41", "4", "子四") +
                  options("ICOM_ALL_QUESTION_TABLE", 41, 41, "checkbox") +
                  fourButtons("41", "取消收藏", "添加笔记") + answer("41", "AB", &e41) + "</div>" +
                  head("42", "5", "子五") + options("ICOM_ALL_QUESTION_TABLE", 42, 42, "checkbox") +
                  fourButtons("42", "取消收藏", "添加笔记") + answer("42", "A", &e42) + "</div>"));
}

TEST_F(CollectionPages, ExercisePageListsMarkedStemsAndShowsMarkedSubQuestionsUnderTheirStem) {
    // Notes on a plain question (51), a stem (60) and one of its sub-questions (62).
    mark(2, 51, 4, 104);
    mark(2, 60, 4, 104);
    mark(2, 62, 4, 104);
    const auto item = [&](qint64 id, const char *code, const char *text, const QString &box,
                          const char *letters, const char *explain) {
        const QString i = QString::number(id);
        const QString e = QString::fromUtf8(explain);
        return box + head(i, code, text) + options("ICOM_EXERCISE_QUESTION_TABLE", id, id, "radio") +
               fourButtons(i, "收藏本题", id == 61 ? "添加笔记" : "查看笔记") + answer(i, letters, &e) +
               QStringLiteral("</div>");
    };
    // Reads the numbers from the built bank, because the build assigns them. The comment below
    // gives the order they follow.
    auto code = [&](qint64 id) {
        return dm()
            .connection
            .read(
                QStringLiteral("select LEVEL_CODE from ICOM_EXERCISE_LEVEL_TABLE where LEVEL_ID=%1").arg(id))
            .front()
            .asString("LEVEL_CODE")
            .toUtf8();
    };
    // Rows come by config_id, LEVEL_CODE: the question (1), the stem and its first sub-question
    // share number 2, the marked sub-question 62 is number 3.
    const QString expected = item(51, code(51).constData(), "练单", kBox, "A", "解五一") + caseBox("练题干") +
                             item(61, code(61).constData(), "练子一", QString(), "A", "解六一") +
                             item(62, code(62).constData(), "练子二", QString(), "B", "解六二") +
                             item(62, code(62).constData(), "练子二", caseBox("练题干"), "B", "解六二");
    EXPECT_EQ(body(4, 104, MarkKind::Note), str(expected));
}

// Subjective and B-type items of an exercise chapter carry the buttons of their kind on the
// practice page: marked, they show on the exercise page of the views, under their stem, as the
// subjective and B-type chapters show theirs.
TEST_F(CollectionPages, MarkedSubjectiveAndBTypeItemsOfAnExerciseChapterShowUnderTheirStems) {
    // Favourites on the subjective sub-question 64 and the B-type sub-questions 66 and 67, all
    // under exercise type 4.
    for (qint64 id : {64, 66, 67})
        mark(1, id, 4, 104);
    const QString s = QString::fromStdString(body(4, 104, MarkKind::Favourite));
    const qsizetype subjectiveStem = s.indexOf(QStringLiteral("<p>练简答题干</p>"));
    const qsizetype bStem = s.indexOf(QStringLiteral("<p>A．丙<br/>B．丁<br/>C．戊</p>"));
    ASSERT_GE(subjectiveStem, 0) << s;
    ASSERT_GT(bStem, subjectiveStem) << s;
    // Both B-type items share one stem, which appears once.
    EXPECT_EQ(s.count(QStringLiteral("<p>A．丙<br/>B．丁<br/>C．戊</p>")), 1) << s; // once for both items
    EXPECT_TRUE(s.contains(QStringLiteral("<span id=problem_64>"))) << s;
    EXPECT_TRUE(s.contains(QStringLiteral("<textarea rows=\"3\" cols=\"40\"></textarea>")));
    for (const char *id : {"64", "66", "67"})
        EXPECT_TRUE(s.contains(fourButtons(QString::fromLatin1(id), "取消收藏", "添加笔记"))) << id << s;
    EXPECT_TRUE(s.contains(QStringLiteral("id=\"problem_66\">"))) << s;
    // Question 51 has no mark, so it stays off the page.
    EXPECT_FALSE(s.contains(QStringLiteral("练单")));
}

TEST_F(CollectionPages, SubjectiveAndBTypeMarksHaveTheirPages) {
    mark(1, 71, 6, 106);
    mark(1, 81, 8, 108);
    const QString s = QString::fromStdString(body(6, 106, MarkKind::Favourite));
    // Unlike choice items, the subjective page starts with the bare stem paragraph, with no kBox.
    EXPECT_TRUE(s.startsWith(QStringLiteral("<p>简答题干</p><span id=problem_71>"))) << s;
    EXPECT_TRUE(s.contains(QStringLiteral("<textarea rows=\"3\" cols=\"40\"></textarea>")));
    EXPECT_TRUE(s.contains(fourButtons("71", "取消收藏", "添加笔记")));
    const QString b = QString::fromStdString(body(8, 108, MarkKind::Favourite));
    // The B-type item is a select bound to B_radio_select, with id problem_81 in place of a span.
    EXPECT_TRUE(b.startsWith(QStringLiteral("<p>A．甲<br/>B．乙<br/>C．丙</p> <select name=\"cars\" "
                                            "onchange=\"B_radio_select(this)\" id=\"problem_81\">")))
        << b;
    // letters=3 makes C the last option, which closes the select.
    EXPECT_TRUE(b.contains(QStringLiteral("<option value=\"C\">C </select>")));
    EXPECT_TRUE(b.contains(fourButtons("81", "取消收藏", "添加笔记")));
    // No notes exist, so the page is empty rather than missing.
    EXPECT_EQ(body(6, 106, MarkKind::Note), std::string());
}

TEST_F(CollectionPages, PanelCommandsUseTheNodeOnViewAndThePanelsStatements) {
    testsupport::MemoryPage page;
    QStringList messages;
    // The first handler collects user messages. The other two handlers are left empty.
    records::MarkCommands commands(dm(), page, records::panelRemoveWalk(),
                                   {[&](const QString &m) { messages << m; }, {}, {}});
    const auto send = [&](const char *url, records::MarkContext at) {
        const auto cmd = pages::parsePageCommand(
            QString::fromUtf8(url),
            {pages::CommandWord::Collect, pages::CommandWord::Feedback, pages::CommandWord::Note});
        ASSERT_TRUE(cmd);
        commands.run(page.arrive(*cmd), at);
    };
    // Collected from the notes view of chapter 101: the favourite takes that node's type and tree.
    page.values["scbt_11"] = "收藏本题";
    // {1, 101} is the type and tree of the node on view, and the new favourite takes both.
    send("http://ctfk11/", {1, 101});
    EXPECT_EQ(
        data->count("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=11 and LEVEL_TYPE=1 "
                    "and TREE_ID=101"),
        1);
    // Three nodes: chapter 101, its section 10 and subject 1, as kSource links them.
    EXPECT_EQ(data->count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1"), 3);
    EXPECT_EQ(page.values["scbt_11"], QStringLiteral("取消收藏"));
    // The caption now reads "取消收藏", so the same URL uncollects. With no other favourites, all
    // three nodes go.
    send("http://ctfk11/", {1, 101});
    EXPECT_EQ(data->count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=1"), 0);
    EXPECT_EQ(messages, QStringList({"收藏成功", "取消收藏成功！"}));
    // Arguments that are not ids do nothing.
    page.values["scbt_1 or 1=1"] = "收藏本题";
    // A non-numeric id argument inserts nothing.
    send("http://ctfk1 or 1=1/", {1, 101});
    EXPECT_EQ(data->count("select count(*) from tbl_collect"), 0);
    // Feedback changes no marks. It only records the question id.
    send("http://ctsc12/", {1, 101});
    EXPECT_EQ(commands.reportedQuestion, QStringLiteral("12"));
}
