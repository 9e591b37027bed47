// The error book and notes on paper: what the book holds and how it reads.
#include "core/database/datamodule.h"
#include "core/records/marks.h"
#include "core/records/paperbook.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;

namespace {

// Each test gets its own bank built from the tiny source.
struct Book : ::testing::Test {
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    // Returns the single value of the query, used here to read a LEVEL_ID.
    qint64 id(const char *sql) { return data->count(QString::fromUtf8(sql)); }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

} // namespace

TEST_F(Book, EachKindHoldsItsQuestionsWithTheCandidatesAnswerTheRightOneAndTheExplanation) {
    const qint64 first =
        id("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=101 order by LEVEL_CODE limit 1");
    const qint64 multiple = id("select LEVEL_ID from ICOM_CHECK_LEVEL_TABLE limit 1");
    const qint64 sub =
        id("select LEVEL_ID from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID<>-1 order by LEVEL_ID limit 1");
    // A wrong answer to the first question and to a case sub-question: open mistakes.
    records::StudySession visit(records::AnswerSource::Practice);
    visit.record(dm(), {{1, first}, 101, 1, "A", false});
    visit.record(dm(), {{3, sub}, 103, 2, "B", false});
    // A favourite, and a note whose text the candidate wrote (with markup of their own).
    records::addMark(dm(), records::MarkKind::Favourite, multiple, 2, 102);
    // The note text carries markup, so the book must escape it.
    records::writeNoteMark(dm(), first, 1, 101, "记住<b>140/90</b> & 诊室血压");

    // Scope 0 takes the whole subject; the last argument is the title shown in the heading.
    const records::PaperBook mistakes =
        records::paperBook(dm(), records::BookKind::OpenMistakes, 0, "内科学");
    EXPECT_EQ(mistakes.questions, 2);
    const QString &m = mistakes.body;
    EXPECT_TRUE(m.contains("内科学 · 错题本"));
    EXPECT_TRUE(m.contains("高血压的诊断标准是"));
    EXPECT_TRUE(m.contains("你的答案：<b class=\"wrong\">A</b>"));
    EXPECT_TRUE(m.contains("正确答案：<b class=\"right\">B</b>"));
    EXPECT_TRUE(m.contains("解析：诊室血压≥140/90 mmHg。"));
    EXPECT_TRUE(m.contains("患者，男，60岁，胸痛2小时。")) << "a sub-question under its stem";
    EXPECT_LT(m.indexOf("高血压"), m.indexOf("病例")) << "chapters in the tree's order";

    // One chapter only.
    EXPECT_EQ(records::paperBook(dm(), records::BookKind::OpenMistakes, 103, "内科学").questions, 1);

    const records::PaperBook favourites =
        records::paperBook(dm(), records::BookKind::Favourites, 0, "内科学");
    EXPECT_EQ(favourites.questions, 1);
    EXPECT_TRUE(favourites.body.contains("稳定型心绞痛的诱因有"));
    // The favourite was never answered.
    EXPECT_TRUE(favourites.body.contains("你的答案：未作答"));
    EXPECT_TRUE(favourites.body.contains("正确答案：<b class=\"right\">AB</b>"));

    const records::PaperBook notes = records::paperBook(dm(), records::BookKind::Notes, 0, "内科学");
    EXPECT_EQ(notes.questions, 1);
    // The candidate's markup is escaped, not rendered.
    EXPECT_TRUE(notes.body.contains("笔记：记住&lt;b&gt;140/90&lt;/b&gt; &amp; 诊室血压"));
    EXPECT_FALSE(notes.body.contains("<b>140/90</b>"));
    // "略" is no explanation.
    EXPECT_FALSE(records::paperBook(dm(), records::BookKind::Favourites, 0, "x").body.contains("解析：略"));
}
