// The hand-in's scoring: points and accuracy as tables, the score rows of both paper types, the
// error book, and the one transaction that holds all of it.
#include "core/database/datamodule.h"
#include "core/exam/answersheet.h"
#include "core/exam/history.h"
#include "core/exam/paper.h"
#include "core/exam/scoring.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;
using exam::TitleLevel;
using QS = QString;

TEST(ExamScoringRules, PointsPerQuestionInHundredths) {
    struct Case {
        qint64 kind, questions;
        TitleLevel level;
        qint64 previous, hundredths;
    } cases[] = {
        {1, 20, TitleLevel::AssociateSenior, 0, 100},
        {2, 10, TitleLevel::AssociateSenior, 100, 200},
        {2, 21, TitleLevel::FullSenior, 0, 200},
        {3, 22, TitleLevel::AssociateSenior, 200, 109}, // 1.0909…
        {3, 16, TitleLevel::AssociateSenior, 200, 150},
        {3, 64, TitleLevel::AssociateSenior, 200, 38},  // 0.375: half upward
        {7, 8, TitleLevel::AssociateSenior, 0, 450},    // 36 ÷ 8
        {7, 32, TitleLevel::AssociateSenior, 0, 113},   // 1.125: half upward
        {7, 25, TitleLevel::FullSenior, 0, 200},        // 50 ÷ 25
        {7, 30, TitleLevel::FullSenior, 0, 167},        // 1.666…
        {7, 48, TitleLevel::FullSenior, 0, 104},        // 1.0416…
        {5, 12, TitleLevel::AssociateSenior, 109, 109}, // no rule of its own: the part before
        {9, 12, TitleLevel::FullSenior, 0, 0},          // … or 0 as the first part
    };
    for (const Case &c : cases)
        EXPECT_EQ(exam::pointsHundredths(c.kind, c.questions, c.level, c.previous), c.hundredths)
            << c.kind << " " << c.questions;
}

TEST(ExamScoringRules, ThePassLineIsSixtyPercentOfThePapersNominalPoints) {
    // A paper of 100 nominal points whose shared-stem part of 7 questions rounds to 24.01 and
    // whose case part of 13 rounds to 36.01: 60 passes, although the rounded total is 100.02.
    std::vector<exam::ScoreRow> rows(3);
    const struct { qint64 kind, questions; } parts[] = {{1, 40}, {3, 7}, {7, 13}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint64 each =
            exam::pointsHundredths(parts[i].kind, parts[i].questions, exam::TitleLevel::AssociateSenior, 0);
        rows[i].scoreTotal = double(each * parts[i].questions) / 100.0;
        rows[i].nominal = double(exam::nominalHundredths(parts[i].kind, parts[i].questions,
                                                         exam::TitleLevel::AssociateSenior, each)) /
                          100.0;
    }
    rows[0].score = 40;
    rows[1].score = 20;
    const exam::Totals t = exam::totals(rows);
    EXPECT_DOUBLE_EQ(t.possible, 100.02);
    EXPECT_DOUBLE_EQ(t.nominal, 100);
    EXPECT_DOUBLE_EQ(t.points, 60);
    exam::Attempt a;
    a.possible = t.possible;
    a.nominal = t.nominal;
    a.points = t.points;
    EXPECT_DOUBLE_EQ(a.passLine(), 60);
    EXPECT_TRUE(a.passed());
    a.points = 59.99;
    EXPECT_FALSE(a.passed());
    EXPECT_EQ(exam::durationText(5225), QStringLiteral("87 分 05 秒"));
}

TEST(ExamScoringRules, AccuracyRoundsHalvesToEven) {
    struct Case {
        qint64 right, total, percent;
    } cases[] = {{17, 20, 85}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62},   {7, 8, 88},  {0, 20, 0}, {20, 20, 100},
                 {1, 3, 33},   {2, 3, 67}, {1, 6, 17}, {11, 22, 50}, {1, 200, 0}, {3, 200, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(exam::accuracyPercent(c.right, c.total), c.percent) << c.right << "/" << c.total;
}

namespace {

// The scratch tables filled directly: for each part, its question rows with their results.
class ExamScoring : public ::testing::Test {
protected:
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
    int nextSerial = 1, nextId = 10000;
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    // `right` right, `wrong` wrong and the rest unanswered, in chapter `tree`.
    void rows(int kind, int count, int right, int wrong, int tree = 101) {
        for (int i = 0; i < count; ++i) {
            const int result = i < right ? 1 : i < right + wrong ? 2 : 0;
            data->exec(QS("insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, LEVEL_TYPE, lsid, IF_TRUE) "
                          "values (%1, %2, %3, %4, %5)")
                           .arg(nextId++)
                           .arg(tree)
                           .arg(kind)
                           .arg(nextSerial++)
                           .arg(result));
        }
    }
    std::vector<exam::PartListRow> parts(TitleLevel level) { return exam::partList(data->dm, level); }
    QStringList table(const char *sql) {
        return testsupport::rowsAsText(data->dm.connection, QString::fromUtf8(sql));
    }
    QStringList scores() { return table("select * from TBL_KNOWLEDGE_SCORE order by rowid"); }
    QStringList errorBook() {
        return table(
            "select LEVEL_ID, LEVEL_TYPE, TREE_ID from tbl_collect where FUNCTION_TYPE=3 order by rowid");
    }
    QStringList errorTree() {
        return table("select TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE from COLLECT_TREE where "
                     "FUNCTION_TYPE=3 order by TREE_ID");
    }
};

} // namespace

TEST_F(ExamScoring, AssociateSeniorPaperGivesOneRowPerPart) {
    rows(1, 20, 17, 3);
    rows(2, 10, 4, 1);
    rows(99, 22, 11, 0);
    rows(88, 8, 1, 0);
    data->exec("insert into TBL_KNOWLEDGE_SCORE values (1, '旧的', 1, 1, 1, 1, 100)");
    const auto written =
        exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior);
    EXPECT_EQ(scores(), QStringList({"1|单选题|20|17|20|17|85", "2|多选题|10|4|20|8|40",
                                     "3|共用题干单选题|22|11|23.98|11.99|50", "7|案例分析题|8|1|36|4.5|12"}));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[2].scoreTotal, 23.98);
    EXPECT_EQ(written[3].accuracy, 12);
    // The four wrong answers, stored under their parts' kinds, and the chapter's path.
    EXPECT_EQ(errorBook(), QStringList({"10017|1|101", "10018|1|101", "10019|1|101", "10024|2|101"}));
    EXPECT_EQ(errorTree(), QStringList({"1|-1|内科学|0", "10|1|心血管|0", "101|10|高血压|1"}));
    // The answered questions are kept; the missed ones are in the review queue under the table
    // they come from (the groups' sub-questions under the case table).
    EXPECT_EQ(data->count("select count(*) from study_answer where SOURCE=3"), 17 + 3 + 4 + 1 + 11 + 1);
    EXPECT_EQ(data->count("select count(*) from study_review"), 4);
    EXPECT_TRUE(records::reviewState(data->dm, {1, 10017}));
    EXPECT_TRUE(records::reviewState(data->dm, {2, 10024}));

    // Handing the same answers in again writes the same rows and adds nothing to the book.
    exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior);
    EXPECT_EQ(scores().size(), 4);
    // Both hand-ins are in the history, each with its four parts and its total.
    const auto history = exam::attempts(data->dm);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].parts.size(), 4u);
    EXPECT_EQ(history[1].parts[2].title, QS("共用题干单选题"));
    EXPECT_DOUBLE_EQ(history[1].points, 17 + 8 + 11.99 + 4.5);
    EXPECT_DOUBLE_EQ(history[1].possible, 20 + 20 + 23.98 + 36);
    EXPECT_EQ(history[1].level, TitleLevel::AssociateSenior);
    EXPECT_FALSE(history[1].passed());
    EXPECT_EQ(errorBook().size(), 4);
    EXPECT_EQ(errorTree().size(), 3);
}

TEST_F(ExamScoring, FullSeniorPaperCountsCasesAtFiftyPoints) {
    for (const auto &[cases, caseTotal, caseScore] :
         {std::tuple{25, "50", "6"}, {30, "50.1", "5.01"}}) { // 2.00 and 1.67 points each
        data->exec("delete from ICOM_Person_Machine");
        rows(2, 21, 21, 0);
        rows(88, cases, 3, 0);
        exam::scorePaper(data->dm, parts(TitleLevel::FullSenior), TitleLevel::FullSenior);
        EXPECT_EQ(scores(), QStringList({"2|多选题|21|21|42|42|100",
                                         QS("7|案例分析题|%1|3|%2|%3|%4")
                                             .arg(cases)
                                             .arg(QLatin1String(caseTotal), QLatin1String(caseScore))
                                             .arg(exam::accuracyPercent(3, cases))}))
            << cases;
    }
}

TEST_F(ExamScoring, NothingAnsweredAndPartsWithoutQuestions) {
    rows(1, 20, 0, 0);
    rows(2, 10, 0, 0);
    rows(99, 15, 0, 0);
    rows(88, 12, 0, 0);
    exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior);
    EXPECT_EQ(scores(), QStringList({"1|单选题|20|0|20|0|0", "2|多选题|10|0|20|0|0",
                                     "3|共用题干单选题|15|0|24|0|0", "7|案例分析题|12|0|36|0|0"}));
    EXPECT_TRUE(errorBook().isEmpty());
    EXPECT_TRUE(errorTree().isEmpty());

    // A part without question rows ends the walk: it and the parts after it get no row.
    data->exec("delete from ICOM_Person_Machine where LEVEL_TYPE=99");
    exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior);
    EXPECT_EQ(scores(), QStringList({"1|单选题|20|0|20|0|0", "2|多选题|10|0|20|0|0"}));

    // A part of another kind takes the points of the part walked before it.
    std::vector<exam::PartListRow> odd = {{3, "共用", 99, 0}, {5, "其他", 88, 0}};
    data->exec("delete from ICOM_Person_Machine");
    rows(99, 16, 2, 0);
    rows(88, 4, 1, 0);
    exam::scorePaper(data->dm, odd, TitleLevel::AssociateSenior);
    EXPECT_EQ(scores(), QStringList({"3|共用|16|2|24|3|12", "5|其他|4|1|6|1.5|25"}));
}

TEST_F(ExamScoring, AQuestionAlreadyInTheErrorBookIsNotAddedTwiceAndItsPathIsCompleted) {
    rows(1, 18, 18, 0);
    rows(1, 1, 0, 1, 102); // 10018, chapter 102 (冠心病): in the book from an earlier exam
    rows(1, 1, 0, 1);      // 10019, chapter 101: only a favourite, which is another kind
    rows(2, 10, 10, 0);
    rows(99, 15, 15, 0);
    rows(88, 12, 12, 0);
    data->exec(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (10018, 1, 102, 3)");
    data->exec(
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (10019, 1, 101, 1)");
    // The chapter node of 10018 has gone; its section is there.
    data->exec("insert into COLLECT_TREE values (10, 1, 1, '心血管', 0, 3)");
    exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior);
    EXPECT_EQ(errorBook(), QStringList({"10018|1|102", "10019|1|101"}));
    EXPECT_EQ(errorTree(), QStringList({"10|1|心血管|0", "101|10|高血压|1", "102|10|冠心病|2"}));
}

TEST_F(ExamScoring, AFailingStatementLeavesScoresAndErrorBookAsTheyWere) {
    rows(1, 20, 10, 10);
    rows(2, 10, 0, 0);
    rows(99, 15, 0, 0);
    rows(88, 12, 0, 0);
    data->exec("insert into TBL_KNOWLEDGE_SCORE values (1, '旧的', 1, 1, 1, 1, 100)");
    // The error book's tree is missing: the first wrong answer's walk fails after its mark has
    // been written and the old rows deleted.
    data->exec("alter table COLLECT_TREE rename to COLLECT_TREE_GONE");
    EXPECT_THROW(exam::scorePaper(data->dm, parts(TitleLevel::AssociateSenior), TitleLevel::AssociateSenior),
                 std::exception);
    EXPECT_FALSE(data->dm.connection.inTransaction());
    EXPECT_EQ(scores(), QStringList({"1|旧的|1|1|1|1|100"}));
    EXPECT_TRUE(errorBook().isEmpty());
    EXPECT_TRUE(exam::attempts(data->dm).empty());
    EXPECT_EQ(data->count("select count(*) from study_answer"), 0);
}

// The history chart: the latest attempts numbered by their place among all, the older ones summed
// up, each part kind on one line that breaks where an attempt had no part of that kind (a senior
// paper has no single-choice part), whatever the part is called.
TEST(ExamHistoryChart, PartLinesFollowTheKindAndBreakWhereAnAttemptHadNone) {
    const auto attempt = [](double points, std::vector<std::pair<qint64, qint64>> parts) {
        exam::Attempt a;
        a.points = points;
        a.possible = 100.02;
        a.nominal = 100;
        for (const auto &[kind, accuracy] : parts) {
            exam::ScoreRow r;
            r.subjectTypeId = kind;
            r.title = kind == 1 ? QStringLiteral("单选题") : QStringLiteral("多选题 %1").arg(accuracy);
            r.accuracy = accuracy;
            a.parts.push_back(r);
        }
        return a;
    };
    const std::vector<exam::Attempt> all{
        attempt(50, {{1, 10}, {2, 20}}), attempt(55, {{1, 11}, {2, 21}}), attempt(61, {{1, 12}, {2, 22}}),
        attempt(70, {{2, 23}}),          attempt(72, {{1, 14}, {2, 24}}),
    };
    using P = exam::HistoryChart::Point;
    const exam::HistoryChart c = exam::historyChart(all, 4);
    EXPECT_EQ(c.older, 1);
    EXPECT_DOUBLE_EQ(c.olderMean, 50);
    EXPECT_EQ(c.olderPassed, 0);
    EXPECT_DOUBLE_EQ(c.first, 2);
    EXPECT_DOUBLE_EQ(c.last, 5);
    EXPECT_EQ(c.total, (std::vector<P>{{2, 55}, {3, 61}, {4, 70}, {5, 72}}));
    EXPECT_EQ(c.pass, (std::vector<P>{{2, 60}, {3, 60}, {4, 60}, {5, 60}}));
    ASSERT_EQ(c.parts.size(), 2u);
    EXPECT_EQ(c.parts[0].kind, 1);
    EXPECT_EQ(c.parts[0].runs, (std::vector<std::vector<P>>{{{2, 11}, {3, 12}}, {{5, 14}}}));
    EXPECT_EQ(c.parts[1].kind, 2);
    EXPECT_EQ(c.parts[1].title, QStringLiteral("多选题 21")); // the title where the kind first shows
    EXPECT_EQ(c.parts[1].runs, (std::vector<std::vector<P>>{{{2, 21}, {3, 22}, {4, 23}, {5, 24}}}));
    // All of them when they fit; none at all gives an empty chart.
    EXPECT_EQ(exam::historyChart(all, 30).older, 0);
    const exam::HistoryChart none = exam::historyChart({}, 30);
    EXPECT_TRUE(none.total.empty() && none.parts.empty());
}
