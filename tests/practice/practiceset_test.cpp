// 组卷练习: drawing a set by scope, kind, source, count and order; its result.
#include "core/database/datamodule.h"
#include "core/practice/outline.h"
#include "core/practice/practiceset.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;
using practice::SetOrder;
using practice::SetSource;

namespace {

// Tests drawing practice sets, summing up their results and mapping outline entries to chapters,
// each test working on a small bank that SetUp builds from the tiny source and opens through a
// test data module. dm() hands that module's database to drawSet, setResult and outlineTie, and
// tests write answers, marks or outline rows through it before calling them. everyQuestion reads
// the question tables with its own SQL, so each expected pool comes from the tables and not from
// drawSet itself.
struct Sets : ::testing::Test {
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    // Every question of the bank a set may hold, worked out here by its own statements: kind,
    // id, chapter, number on the chapter's page.
    std::vector<practice::SetQuestion> everyQuestion() {
        std::vector<practice::SetQuestion> all;
        // Each kind number is paired with the table that holds its questions. For kinds 3 and 8,
        // rows whose UPPER_LEVEL_ID is -1 are left out. For kind 4 those rows are left out too,
        // unless their level_type is 1 or 2.
        const std::pair<qint64, const char *> tables[] = {
            {1, "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_RADIO_LEVEL_TABLE"},
            {2, "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_CHECK_LEVEL_TABLE"},
            {3, "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID <> -1"},
            {4,
             "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_EXERCISE_LEVEL_TABLE where UPPER_LEVEL_ID <> -1 "
             "or level_type in (1, 2)"},
            {8, "select LEVEL_ID, TREE_ID, LEVEL_CODE from ICOM_B_RADIO_LEVEL_TABLE where UPPER_LEVEL_ID <> "
                "-1"}};
        for (const auto &[kind, sql] : tables)
            for (const QString &row : testsupport::rowsAsText(dm().connection, QString::fromUtf8(sql))) {
                // Each row comes back with its columns joined by '|'. A row "17|101|3" becomes key
                // {kind, 17}, tree id 101 and chapter number 3.
                const QStringList f = row.split('|');
                all.push_back({{kind, f[0].toLongLong()}, f[1].toLongLong(), f[2].toLongLong()});
            }
        return all;
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

std::set<practice::SetQuestion> asSet(const std::vector<practice::SetQuestion> &v) {
    return {v.begin(), v.end()};
}

} // namespace

TEST_F(Sets, ScopeKindSourceAndCountChooseThePool) {
    const std::vector<practice::SetQuestion> all = everyQuestion();
    // The cases below index all[0] to all[2] and draw 3 from the whole pool, so the bank must be
    // at least that large.
    ASSERT_GE(all.size(), 12u);
    // History: question 0 answered wrong, question 1 answered right, question 2 a favourite.
    records::StudySession visit(records::AnswerSource::Practice);
    // One wrong and one right answer are recorded in a practice session. The NotDone,
    // WrongLastTime and OpenMistakes cases expect exactly these two.
    visit.record(dm(), {all[0].key, all[0].treeId, all[0].chapterNumber, "A", false});
    visit.record(dm(), {all[1].key, all[1].treeId, all[1].chapterNumber, "B", true});
    records::addMark(dm(), records::MarkKind::Favourite, all[2].key.levelId, all[2].key.levelType,
                     all[2].treeId);

    // where() keeps the questions of all that pass the filter, in a std::set, so the comparison
    // ignores the order of the draw.
    const auto where = [&](auto keep) {
        std::set<practice::SetQuestion> out;
        for (const practice::SetQuestion &q : all)
            if (keep(q))
                out.insert(q);
        return out;
    };
    // expected is checked only when count is 200 or more, where the draw takes the whole pool.
    // size is checked only below 200, so the 0 sizes in the whole-pool rows are never read.
    const struct {
        const char *what;
        std::vector<qint64> chapters;
        std::set<qint64> kinds;
        SetSource source;
        int count;
        std::set<practice::SetQuestion> expected; // the pool, when `count` takes all of it
        size_t size;
    } cases[] = {
        {"everything", {}, {1, 2, 3, 4, 8}, SetSource::All, 200, asSet(all), all.size()},
        {"two chapters",
         {101, 103},
         {1, 2, 3, 4, 8},
         SetSource::All,
         200,
         where([](auto &q) { return q.treeId == 101 || q.treeId == 103; }),
         0},
        {"one kind", {}, {8}, SetSource::All, 200, where([](auto &q) { return q.key.levelType == 8; }), 0},
        {"kind outside its chapter", {101}, {2}, SetSource::All, 200, {}, 0},
        {"not yet done",
         {},
         {1, 2, 3, 4, 8},
         SetSource::NotDone,
         200,
         where([&](auto &q) { return !(q == all[0]) && !(q == all[1]); }),
         all.size() - 2},
        {"wrong last time", {}, {1, 2, 3, 4, 8}, SetSource::WrongLastTime, 200, {all[0]}, 1},
        {"favourites", {}, {1, 2, 3, 4, 8}, SetSource::Favourites, 200, {all[2]}, 1},
        {"open mistakes", {}, {1, 2, 3, 4, 8}, SetSource::OpenMistakes, 200, {all[0]}, 1},
        {"count caps the pool", {}, {1, 2, 3, 4, 8}, SetSource::All, 3, {}, 3},
    };
    for (const auto &c : cases) {
        practice::SetRequest r;
        r.chapters = c.chapters;
        r.kinds = c.kinds;
        r.source = c.source;
        r.count = c.count;
        // The seed is fixed at 7. For whole-pool cases the order it gives does not matter, because
        // results are compared as sets.
        const std::vector<practice::SetQuestion> set = practice::drawSet(dm(), r, 7);
        if (c.count >= 200) {
            EXPECT_EQ(asSet(set), c.expected) << c.what;
            // asSet drops repeats, so a size larger than the expected set means some question was
            // drawn twice.
            EXPECT_EQ(set.size(), c.expected.size()) << c.what << ": a question twice";
        } else {
            // Which 3 questions a capped draw picks depends on the seed, so only the count and the
            // membership in the bank are checked.
            EXPECT_EQ(set.size(), c.size) << c.what;
            for (const auto &q : set)
                EXPECT_TRUE(asSet(all).count(q)) << c.what;
        }
    }
}

TEST_F(Sets, RandomDrawsFollowTheirSeedAndChapterOrderFollowsTheTree) {
    practice::SetRequest r;
    r.count = 5;
    // Two draws with the same request and seed must match element by element, order included.
    const auto first = practice::drawSet(dm(), r, 1), again = practice::drawSet(dm(), r, 1);
    EXPECT_EQ(first, again);
    bool differs = false;
    // Seeds 2 to 11 are tried, stopping at the first draw that differs from seed 1. At least one
    // of the ten must differ.
    for (quint32 seed = 2; seed < 12 && !differs; ++seed)
        differs = practice::drawSet(dm(), r, seed) != first;
    EXPECT_TRUE(differs);

    // In chapter order: the tree's order of chapters (101, 102, 103, 201, 203), then the page's.
    r.order = SetOrder::ChapterOrder;
    r.count = 200;
    const auto ordered = practice::drawSet(dm(), r, 1);
    const std::vector<qint64> chapterOrder = {101, 102, 103, 201, 203};
    // Every pair of neighbours must keep the tree's chapter order. Within one chapter the chapter
    // number must not fall, and every drawn tree id must be one of the five chapters.
    for (size_t i = 1; i < ordered.size(); ++i) {
        const auto a = std::find(chapterOrder.begin(), chapterOrder.end(), ordered[i - 1].treeId);
        const auto b = std::find(chapterOrder.begin(), chapterOrder.end(), ordered[i].treeId);
        ASSERT_TRUE(a != chapterOrder.end() && b != chapterOrder.end());
        EXPECT_TRUE(a < b || (a == b && ordered[i - 1].chapterNumber <= ordered[i].chapterNumber)) << i;
    }
    // In chapter order a count of 3 takes the head of the ordered pool, so seed 99 must give the
    // same first three as seed 1.
    r.count = 3;
    EXPECT_EQ(practice::drawSet(dm(), r, 99),
              std::vector<practice::SetQuestion>(ordered.begin(), ordered.begin() + 3));
}

TEST_F(Sets, TheResultCountsTheAnswersThatCountAndNamesTheWeakestChapters) {
    const std::vector<practice::SetQuestion> all = everyQuestion();
    std::map<records::QuestionKey, bool> counted;
    // Chapter 101: 1 of 2 right; chapter 103: 0 of 1; the rest unanswered.
    int in101 = 0;
    bool in103 = false;
    for (const auto &q : all) {
        if (q.treeId == 101)
            counted[q.key] = in101++ == 0;
        // Only the first chapter-103 question is entered, counted as wrong.
        if (q.treeId == 103 && !in103) {
            counted[q.key] = false;
            in103 = true;
        }
    }
    // Questions missing from counted are treated as unanswered, so answered is 3 out of the whole
    // bank.
    const practice::SetResult r = practice::setResult(dm(), all, counted);
    EXPECT_EQ(r.total, int(all.size()));
    EXPECT_EQ(r.answered, 3);
    EXPECT_EQ(r.right, 1);
    // Chapter 103 (0 of 1) must come before chapter 101 (1 of 2), so the lower share of right
    // answers is named first.
    ASSERT_EQ(r.weakest.size(), 2u);
    EXPECT_EQ(r.weakest[0].title, QStringLiteral("病例"));
    EXPECT_EQ(r.weakest[1].title, QStringLiteral("高血压"));
    // 312 seconds reads as 5 minutes 12 seconds, and 1 right of 3 answered shows as 33%. The
    // unanswered count is the total minus 3.
    const QString text = r.text(312);
    EXPECT_TRUE(text.startsWith(QStringLiteral("答对 1 / %1 题（正确率 33%），%2 题未答，用时 5 分 12 秒")
                                    .arg(all.size())
                                    .arg(all.size() - 3)))
        << text;
    EXPECT_TRUE(text.contains(QStringLiteral("病例（答对 0 / 1）")));
}

TEST_F(Sets, AnOutlineEntryLeadsToTheChaptersOfTheSameTitlePath) {
    // An entry of another subject, one below it, and one whose title differs only by blanks.
    data->exec("insert into ICOM_OUTLINE_TABLE (OUTLINE_ID, ICO_OUTLINE_ID, OUTLINE_TITLE) values "
               "(90, -1, '外科学'), (91, 90, '心血管'), (92, 1, ' 综合 ')");
    const struct {
        qint64 entry;
        std::optional<std::vector<qint64>> chapters;
        const char *title;
    } cases[] = {
        {3, std::vector<qint64>{101}, "高血压"},                     // the chapter itself
        {2, std::vector<qint64>{101, 102, 103}, "心血管"},           // a section: its chapters
        {1, std::vector<qint64>{101, 102, 103, 201, 203}, "内科学"}, // the subject (no 简答题)
        {92, std::vector<qint64>{201, 203}, "综合"},                 // blanks around a title
        {91, std::nullopt, ""},                                      // same title, other path
        {90, std::nullopt, ""},
        {12345, std::nullopt, ""}, // no such entry
    };
    for (const auto &c : cases) {
        // outlineTie gives no value when the entry is missing or its title path matches no
        // chapters.
        const std::optional<practice::OutlineTie> tie = practice::outlineTie(dm(), c.entry);
        ASSERT_EQ(tie.has_value(), c.chapters.has_value()) << c.entry;
        if (!tie)
            continue;
        // The tie's chapter order is not part of the check, so the chapters are sorted before
        // comparing.
        std::vector<qint64> chapters = tie->chapters;
        std::sort(chapters.begin(), chapters.end());
        EXPECT_EQ(chapters, *c.chapters) << c.entry;
        EXPECT_EQ(tie->title, QString::fromUtf8(c.title)) << c.entry;
    }
}
