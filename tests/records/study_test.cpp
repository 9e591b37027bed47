// Study records: the FSRS memory model against values worked out by hand from its published
// formulas, the plan bounded by the exam day, and the tables on a real bank.
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "core/records/fsrs.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::records;
using fsrs::Rating;

namespace {

struct Step {
    Rating rating;
    double elapsedDays; // since the previous rating
    double stability;   // expected after it
    double difficulty;
};

TEST(Fsrs, RatingSequencesFollowThePublishedFormulas) {
    // Worked out from the FSRS-6 formulas with the default parameters, independently of the code.
    const std::vector<std::vector<Step>> sequences{
        {{Rating::Again, 0, 0.212, 6.4133},
         {Rating::Good, 1, 1.886788, 6.402115},
         {Rating::Good, 3, 7.638231, 6.390941},
         {Rating::Good, 8, 21.607829, 6.379779}},
        {{Rating::Good, 0, 2.3065, 2.118104},
         {Rating::Good, 3, 13.826904, 2.111214},
         {Rating::Again, 10, 1.666141, 7.392238},
         {Rating::Good, 1, 3.689035, 7.380074}},
        // Same-day ratings use the short-term formula.
        {{Rating::Again, 0, 0.212, 6.4133},
         {Rating::Again, 0, 0.083357, 8.806304},
         {Rating::Good, 0, 0.103141, 8.792727}},
        {{Rating::Easy, 0, 8.2956, 1.0}, {Rating::Hard, 5, 21.188393, 4.010609}},
    };
    const fsrs::Parameters p;
    for (const auto &seq : sequences) {
        fsrs::Memory m = fsrs::first(p, seq[0].rating);
        for (size_t i = 0; i < seq.size(); ++i) {
            if (i > 0)
                m = fsrs::next(p, m, seq[i].elapsedDays, seq[i].rating);
            EXPECT_NEAR(m.stability, seq[i].stability, 1e-5) << "step " << i;
            EXPECT_NEAR(m.difficulty, seq[i].difficulty, 1e-5) << "step " << i;
        }
    }
    // Stability is the interval at 90% retention; recall after twice the stability.
    EXPECT_NEAR(fsrs::intervalDays(p, 10), 10.0, 1e-9);
    EXPECT_NEAR(fsrs::retrievability(p, 10, 10), 0.9, 1e-9);
    EXPECT_NEAR(fsrs::retrievability(p, 20, 10), 0.845885, 1e-6);
}

TEST(Fsrs, TheExamDayBoundsThePlanAndMastersWhatWillBeRemembered) {
    const fsrs::Parameters p;
    const QDate today(2027, 3, 1);
    // Missed: enters the queue, due the next day whatever the exam date.
    auto s = scheduleAnswer(p, std::nullopt, false, today, today.addDays(30));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->mastered);
    EXPECT_EQ(s->due, today.addDays(1));
    EXPECT_EQ(s->lapses, 1);
    // Known and never missed: stays out.
    EXPECT_FALSE(scheduleAnswer(p, std::nullopt, true, today, std::nullopt));

    // A question in the queue at stability 13.8 after a right answer: its interval is long.
    ReviewState strong;
    strong.memory = fsrs::Memory{2.3065, 2.118104};
    strong.lastReview = today.addDays(-3);
    strong.due = today;
    const auto unbounded = scheduleAnswer(p, strong, true, today, std::nullopt);
    ASSERT_TRUE(unbounded);
    EXPECT_EQ(unbounded->due, today.addDays(14)); // round(13.83)
    // Exam in 10 days: recall then is above 90%, so the question is mastered and leaves the queue.
    const auto mastered = scheduleAnswer(p, strong, true, today, today.addDays(10));
    ASSERT_TRUE(mastered);
    EXPECT_TRUE(mastered->mastered);
    EXPECT_FALSE(mastered->due.isValid());
    // A passed exam day bounds nothing.
    EXPECT_EQ(scheduleAnswer(p, strong, true, today, today.addDays(-1))->due, today.addDays(14));

    // A weaker memory whose interval would pass the exam day is never planned past it.
    ReviewState weak;
    weak.memory = fsrs::Memory{0.212, 6.4133};
    weak.lastReview = today.addDays(-1);
    const auto bounded = scheduleAnswer(p, weak, true, today, today.addDays(2));
    ASSERT_TRUE(bounded);
    EXPECT_FALSE(bounded->mastered);
    EXPECT_EQ(bounded->due, today.addDays(2)); // round(1.89) = 2, at the exam day
    EXPECT_LE(bounded->due, today.addDays(2));

    // Mastered and right again: unchanged; mastered and missed: back in the queue.
    EXPECT_TRUE(scheduleAnswer(p, *mastered, true, today.addDays(5), today.addDays(10))->mastered);
    const auto lapsed = scheduleAnswer(p, *mastered, false, today.addDays(5), today.addDays(10));
    EXPECT_FALSE(lapsed->mastered);
    EXPECT_EQ(lapsed->due, today.addDays(7)); // stability after the lapse 1.58: two days
    EXPECT_EQ(lapsed->lapses, 1);
}

// Mastery follows the evidence. Each step is an answer on a day or the exam day moved; the expected
// states are worked out by hand: a question is mastered when its last answer was right and the
// days from that answer to the exam are at most its stability (recall then is at least 90%), and
// it is otherwise due at the rounded stability after its last answer (at least a day), never past
// the exam. Stabilities from the published formulas (see the sequences above): Again 0.212; Good
// a day later 1.886788; Good three days after that 7.638231; Good eight days after that 21.607829.
TEST(Fsrs, MasteryFollowsTheEvidence) {
    const fsrs::Parameters p;
    const QDate d0(2027, 1, 1);
    struct Step {
        int day;                   // the answer's or the change's day, from d0
        std::optional<bool> right; // an answer, or none when only the exam day changes
        std::optional<int> exam;   // the exam day from d0 from this step on (none: cleared)
        bool mastered;
        int due; // from d0; unused when mastered
    };
    struct Sequence {
        const char *what;
        std::vector<Step> steps;
    } sequences[] = {
        {"mastered after three right reviews, lost by a wrong answer on the eve of the exam",
         {{0, false, 30, false, 1},
          {1, true, 30, false, 3},
          {4, true, 30, false, 12},
          {12, true, 30, true, 0},      // 18 days to the exam, stability 21.6
          {29, false, 30, false, 30}}}, // never mastered after Again; due at the exam day
        {"a wrong answer the day before the exam is not mastered", {{29, false, 30, false, 30}}},
        {"the exam moved further and cleared",
         {{0, false, 30, false, 1},
          {1, true, 30, false, 3},
          {4, true, 30, false, 12},
          {12, true, 30, true, 0},
          {13, std::nullopt, 300, false, 34},            // 288 days to the exam: due 22 days after day 12
          {14, std::nullopt, 30, true, 0},               // moved back: mastered again
          {15, std::nullopt, std::nullopt, false, 34}}}, // cleared: nothing is mastered
        {"a right answer on a mastered question updates it",
         {{0, false, 30, false, 1},
          {1, true, 30, false, 3},
          {4, true, 30, false, 12},
          {12, true, 30, true, 0},
          {20, true, 30, true, 0}}},
    };
    for (const Sequence &seq : sequences) {
        SCOPED_TRACE(seq.what);
        std::optional<ReviewState> s;
        int reps = 0;
        for (const Step &step : seq.steps) {
            const QDate day = d0.addDays(step.day);
            const std::optional<QDate> exam =
                step.exam ? std::optional<QDate>(d0.addDays(*step.exam)) : std::optional<QDate>();
            if (step.right) {
                s = scheduleAnswer(p, s, *step.right, day, exam);
                ++reps;
            } else {
                s = planReview(p, *s, day, exam);
            }
            ASSERT_TRUE(s) << "day " << step.day;
            EXPECT_EQ(s->mastered, step.mastered) << "day " << step.day;
            if (!step.mastered) {
                EXPECT_EQ(s->due, d0.addDays(step.due)) << "day " << step.day;
            }
            EXPECT_EQ(s->reps, reps) << "day " << step.day;
        }
    }
}

const QString kSource = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
config 1 1
node 1 -1 0 内科学
node 10 1 0 心血管
node 101 10 1 单选
node 102 10 2 多选
chapter 101
heading 1
q id=11 单选一
+ A 甲
- B 乙
q id=12 单选二
- A 甲
+ B 丙
chapter 102
heading 1
q id=21 多选一
+ A 甲
+ B 乙
)");

class Study : public ::testing::Test {
protected:
    void SetUp() override {
        install.buildBank(kSource);
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    static GradedAnswer answer(qint64 type, qint64 id, qint64 tree, qint64 number, const QString &letters,
                               bool right) {
        return GradedAnswer{QuestionKey{type, id}, tree, number, letters, right};
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

TEST_F(Study, AnswersAreKeptPerChapterAndAVisitsRegradingReplacesItsAnswer) {
    const QDateTime now(QDate(2027, 3, 1), QTime(9, 0));
    {
        StudySession visit(AnswerSource::Practice);
        visit.record(dm(), answer(1, 11, 101, 1, "B", false), now);
        visit.record(dm(), answer(1, 12, 101, 2, "B", true), now);
        // Multiple choice ticked box by box: wrong on the first box, right on the second.
        visit.record(dm(), answer(2, 21, 102, 1, "A", false), now);
        visit.record(dm(), answer(2, 21, 102, 1, "AB", true), now);
    }
    EXPECT_EQ(data->count("select count(*) from study_answer"), 3);

    const auto ch = chapterAnswers(dm(), 101);
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_EQ(ch[0].number, 1);
    EXPECT_EQ(ch[0].answer, "B");
    EXPECT_FALSE(ch[0].right);
    EXPECT_TRUE(ch[1].right);
    EXPECT_EQ(chapterAnswers(dm(), 102).at(0).answer, "AB");

    // Only the question really missed is in the queue, due the next day.
    EXPECT_TRUE(reviewState(dm(), {1, 11}));
    EXPECT_FALSE(reviewState(dm(), {1, 12}));
    EXPECT_FALSE(reviewState(dm(), {2, 21}));
    EXPECT_EQ(dueCount(dm(), now.date()), 0);
    EXPECT_EQ(dueQuestions(dm(), now.date().addDays(1)), (std::vector<QuestionKey>{{1, 11}}));

    const auto progress = chapterProgress(dm(), {101, 102, 999});
    EXPECT_EQ(progress.at(101).answered, 2);
    EXPECT_EQ(progress.at(101).right, 1);
    EXPECT_EQ(progress.at(101).accuracyText(), "50%");
    EXPECT_EQ(progress.count(999), 0u);
    EXPECT_EQ(totalProgress(dm()).answered, 3);
    EXPECT_EQ(totalProgress(dm()).right, 2);

    // A later visit's answer is the latest; starting the chapter over forgets the latest answers
    // only, not the queue or the log.
    StudySession(AnswerSource::Practice).record(dm(), answer(1, 11, 101, 1, "A", true), now.addDays(1));
    EXPECT_TRUE(chapterAnswers(dm(), 101).at(0).right);
    EXPECT_EQ(reviewState(dm(), {1, 11})->reps, 2);
    clearChapterAnswers(dm(), 101);
    EXPECT_TRUE(chapterAnswers(dm(), 101).empty());
    EXPECT_EQ(chapterAnswers(dm(), 102).size(), 1u);
    EXPECT_TRUE(reviewState(dm(), {1, 11}));
    EXPECT_EQ(data->count("select count(*) from study_answer"), 4);
    EXPECT_EQ(Progress{}.accuracyText(), "—");
}

TEST_F(Study, AReviewRunsToTheExamDayAndMasteredQuestionsLeaveTheQueue) {
    saveExamDate(dm(), QDate(2027, 3, 20));
    const QDateTime day1(QDate(2027, 3, 1), QTime(9, 0));
    StudySession(AnswerSource::Exam).record(dm(), answer(1, 11, 101, 1, "B", false), day1);
    EXPECT_EQ(dueQuestions(dm(), day1.date().addDays(1)).size(), 1u);
    // Reviews answered right on the days they fall due, until recall on the exam day is safe.
    QDate day = reviewState(dm(), {1, 11})->due;
    int reviews = 0;
    while (auto s = reviewState(dm(), {1, 11})) {
        if (s->mastered)
            break;
        ASSERT_LE(s->due, QDate(2027, 3, 20));
        day = s->due;
        StudySession(AnswerSource::Review)
            .record(dm(), answer(1, 11, 101, 1, "A", true), QDateTime(day, QTime(8, 0)));
        ASSERT_LT(++reviews, 10);
    }
    EXPECT_GE(reviews, 2);
    EXPECT_EQ(dueCount(dm(), QDate(2027, 3, 19)), 0);
    EXPECT_EQ(masteredCount(dm()), 1);
    // Review and exam answers are not chapter practice.
    EXPECT_TRUE(chapterAnswers(dm(), 101).empty());
}

} // namespace

// The day's review holds at most the daily limit, the most forgotten first; the rest wait. With
// nothing due, the figures say when the next reviews fall.
TEST_F(Study, TheDaysReviewIsLimitedMostForgottenFirstAndTheNextReviewsAreCounted) {
    const QDate today(2027, 3, 10);
    const auto queue = [&](qint64 id, double stability, int sinceReview, int dueIn) {
        data->exec(
            QStringLiteral("insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, STABILITY, DIFFICULTY, "
                           "LAST_REVIEW, DUE, REPS, LAPSES, MASTERED, LAST_RIGHT) values (1, %1, 101, %2, 5, "
                           "'%3', '%4', 1, 1, 0, 0)")
                .arg(id)
                .arg(stability)
                .arg(today.addDays(-sinceReview).toString("yyyy-MM-dd"))
                .arg(today.addDays(dueIn).toString("yyyy-MM-dd")));
    };
    // Recall today: 11 well kept (stability 30, 2 days), 12 nearly gone (0.2, 5 days), 13 between.
    queue(11, 30, 2, 0);
    queue(12, 0.2, 5, -3);
    queue(13, 3, 4, -1);
    queue(21, 1, 0, 1); // tomorrow
    queue(22, 5, 0, 7); // the seventh day
    queue(23, 9, 0, 8); // later
    EXPECT_EQ(dueQuestions(dm(), today, 2), (std::vector<QuestionKey>{{1, 12}, {1, 13}}));
    EXPECT_EQ(dueCount(dm(), today, 2), 2);
    EXPECT_EQ(dueQuestions(dm(), today, 200).size(), 3u);
    EXPECT_EQ(dueCount(dm(), today, 200), 3);
    const UpcomingReviews next = upcomingReviews(dm(), today);
    EXPECT_EQ(next.tomorrow, 1);
    EXPECT_EQ(next.withinWeek, 2);
    EXPECT_EQ(next.text(), QStringLiteral("明天 1 题，七天内 2 题。"));
    EXPECT_EQ(upcomingReviews(dm(), today.addDays(10)).text(), QStringLiteral("七天内没有安排复习。"));
}

// A mistake stays open until it is answered right on two different days after the last time it was
// missed, whichever window the answers come from.
TEST_F(Study, AMistakeLeavesTheListOnceAnsweredRightOnTwoDays) {
    const QDateTime day1(QDate(2027, 3, 1), QTime(10, 0));
    const auto at = [&](int day, int minute = 0) { return day1.addDays(day - 1).addSecs(60 * minute); };
    const auto keys = [&] {
        std::vector<qint64> ids;
        for (const Mistake &m : openMistakes(dm()))
            ids.push_back(m.question.levelId);
        return ids;
    };
    StudySession(AnswerSource::Practice).record(dm(), answer(1, 11, 101, 1, "B", false), at(1));
    StudySession(AnswerSource::Exam).record(dm(), answer(1, 12, 101, 2, "A", false), at(1));
    StudySession(AnswerSource::Practice)
        .record(dm(), answer(2, 21, 102, 1, "A", true), at(1)); // never missed
    EXPECT_EQ(keys(), (std::vector<qint64>{11, 12}));
    EXPECT_EQ(openMistakes(dm()).front().treeId, 101);
    // A mistake made on the review page, which names no chapter, is still under its chapter.
    StudySession(AnswerSource::Review).record(dm(), answer(2, 21, 0, 1, "B", false), at(1, 1));
    data->exec(
        QStringLiteral("update study_answer set TREE_ID=0 where LEVEL_ID=21")); // answered in review only
    EXPECT_EQ(openMistakes(dm()).back().question.levelId, 21);
    EXPECT_EQ(openMistakes(dm()).back().treeId, 102);
    StudySession(AnswerSource::Review).record(dm(), answer(2, 21, 0, 1, "AB", true), at(2));
    StudySession(AnswerSource::Review).record(dm(), answer(2, 21, 0, 1, "AB", true), at(3));
    // 11: right in review on day 2 and in 错题重练 twice on day 3 (two days): closed.
    StudySession(AnswerSource::Review).record(dm(), answer(1, 11, 0, 1, "A", true), at(2));
    EXPECT_EQ(keys(), (std::vector<qint64>{11, 12}));
    StudySession(AnswerSource::Mistakes).record(dm(), answer(1, 11, 101, 1, "A", true), at(3));
    StudySession(AnswerSource::Mistakes).record(dm(), answer(1, 11, 101, 1, "A", true), at(3, 5));
    EXPECT_EQ(keys(), (std::vector<qint64>{12}));
    // 12: right twice on one day, then missed again, then right on two days: open until the end.
    StudySession(AnswerSource::Mistakes).record(dm(), answer(1, 12, 101, 2, "B", true), at(2));
    StudySession(AnswerSource::Mistakes).record(dm(), answer(1, 12, 101, 2, "B", true), at(2, 5));
    EXPECT_EQ(keys(), (std::vector<qint64>{12}));
    StudySession(AnswerSource::Practice).record(dm(), answer(1, 12, 101, 2, "A", false), at(4));
    StudySession(AnswerSource::Practice).record(dm(), answer(1, 12, 101, 2, "B", true), at(5));
    EXPECT_EQ(keys(), (std::vector<qint64>{12}));
    StudySession(AnswerSource::Practice).record(dm(), answer(1, 12, 101, 2, "B", true), at(6));
    EXPECT_TRUE(keys().empty());
}
