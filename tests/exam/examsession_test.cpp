// One sitting of the exam without a window: moves under the part rules, answers, marks, the card,
// the hand-in question and the hand-in's result.
#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/exam/examsession.h"
#include "support/testbank.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quelvo;
using exam::CardMark;
using exam::TitleLevel;

namespace {

// The countdown's timer wants an application object.
void needApplication() {
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // life.
    static int argc = 1;
    static char name[] = "core_tests";
    static char *argv[] = {name, nullptr};
    // One application object is created per process and never deleted; every later test reuses it.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

struct Sitting : ::testing::Test {
    // Each test gets a freshly synthesized bank written with the test key, and a module opened on
    // it.
    void SetUp() override {
        needApplication();
        qbank::writeBank(qbank::synthesize(3000, 60), install.bankFile(), testsupport::kKey);
        data = std::make_unique<testsupport::DataModule>(install);
    }
    // Returns the part of the given kind from the session's paper, or a default-constructed part
    // when the paper has none of that kind.
    exam::PaperPart part(exam::ExamSession &s, qint64 kind) {
        for (const exam::PaperPart &p : exam::paperParts(data->dm, s.level()))
            if (p.kind == kind)
                return p;
        return {};
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

} // namespace

// Needs the single-choice part to start at 1 and to hold more than two questions, so that the
// steps through questions 1 and 2 stay inside it and single.last is a different question.
TEST_F(Sitting, MovesFollowThePartRulesAndTheCardFollowsTheCandidate) {
    exam::ExamSession s(data->dm, TitleLevel::AssociateSenior);
    ASSERT_TRUE(s.open().has_value());
    const exam::PaperPart single = part(s, 1), multiple = part(s, 2);
    ASSERT_EQ(single.first, 1);
    ASSERT_GT(single.last, 2);
    EXPECT_EQ(s.total(), qint64(s.cardMarks().size()));
    EXPECT_FALSE(s.canGoBack());

    // Each step performs one action and then checks whether a move was blocked, how many notices
    // it gave, the current question afterward, and the listed card entries; entries not listed are
    // not checked.
    enum Do { Next, Previous, To, Answer, Clear, Mark, AnswerSingles };
    struct Step {
        Do action;
        int serial; // To: where; Answer/Clear: whose
        bool blocked;
        size_t notices;
        int current;
        std::vector<std::pair<int, CardMark>> marks;
    };
    // m is the first multiple-choice serial, the target of the moves across the part boundary.
    const int m = int(multiple.first);
    const Step steps[] = {
        {Answer, 1, false, 0, 1, {{1, CardMark::Answered}, {2, CardMark::Open}}},
        // Leaving the single-choice part forward with questions open: blocked.
        {To, m, true, 0, 1, {{1, CardMark::Answered}, {m, CardMark::Open}}},
        {Next, 0, false, 0, 2, {{1, CardMark::Answered}, {2, CardMark::OnScreen}}},
        {Mark, 0, false, 0, 2, {{2, CardMark::Marked}}},
        {Mark, 0, false, 0, 2, {{2, CardMark::OnScreen}}},
        {Answer, 2, false, 0, 2, {{2, CardMark::Answered}}},
        // Back on an answered question, it is the one on screen until answered or marked again.
        {Previous, 0, false, 0, 1, {{1, CardMark::OnScreen}, {2, CardMark::Answered}}},
        {Mark, 0, false, 0, 1, {{1, CardMark::Marked}}},
        {Mark, 0, false, 0, 1, {{1, CardMark::Answered}}},
        {Clear, 1, false, 0, 1, {{1, CardMark::OnScreen}}},
        {To, int(single.last), false, 0, int(single.last), {{int(single.last), CardMark::OnScreen}}},
        // The part done, the next one is entered with its instruction, given once; it cannot be
        // left backward while it has questions open.
        {AnswerSingles, 0, false, 0, int(single.last), {{int(single.last), CardMark::Answered}}},
        {To, m, false, 1, m, {{m, CardMark::OnScreen}}},
        {Previous, 0, true, 0, m, {}},
        {Next, 0, false, 0, m + 1, {{m, CardMark::Open}, {m + 1, CardMark::OnScreen}}},
        {Previous, 0, false, 0, m, {}},
    };
    // The step index feeds SCOPED_TRACE, so a failure names the step.
    int n = 0;
    for (const Step &st : steps) {
        SCOPED_TRACE(n++);
        // Steps that are not moves leave this default Move, so they expect it unblocked, with no
        // notices and no page.
        exam::Move move;
        switch (st.action) {
        case Next:
            move = s.next();
            break;
        case Previous:
            move = s.previous();
            break;
        case To:
            move = s.moveTo(st.serial);
            break;
        case Answer:
            ASSERT_TRUE(s.answer(st.serial, QStringLiteral("A"), QStringLiteral("right")).has_value());
            break;
        case Clear:
            // An empty answer clears the question; the returned state is Unanswered and the card
            // shows it as on screen again.
            ASSERT_EQ(s.answer(st.serial, QString(), QStringLiteral("right"))->state, exam::Unanswered);
            break;
        case Mark:
            ASSERT_TRUE(s.toggleMark());
            break;
        case AnswerSingles:
            // Answers every single-choice question wrong, which leaves no open question in that
            // part.
            for (int q = 1; q <= int(single.last); ++q)
                s.answer(q, QStringLiteral("C"), QStringLiteral("error"));
            break;
        }
        EXPECT_EQ(move.blocked, st.blocked);
        EXPECT_EQ(move.notices.size(), st.notices);
        // A page comes only from a move that is not blocked.
        EXPECT_EQ(move.page.has_value(),
                  !st.blocked && (st.action == Next || st.action == Previous || st.action == To));
        EXPECT_EQ(s.current(), st.current);
        const std::map<int, CardMark> marks = s.cardMarks();
        for (const auto &[serial, mark] : st.marks)
            EXPECT_EQ(int(marks.at(serial)), int(mark)) << "question " << serial;
    }
    // Question 1 was cleared and then answered again by the last answering step, so the count of
    // answered questions equals the size of the single-choice part.
    EXPECT_EQ(s.answered(), single.last);
}

TEST_F(Sitting, TheHandInAsksWhatIsLeftScoresOnceAndThenOnlyShows) {
    exam::ExamSession s(data->dm, TitleLevel::AssociateSenior);
    ASSERT_TRUE(s.open().has_value());
    const qint64 total = s.total();
    // With nothing answered, the question counts every open question and returnTo points at the
    // first one, serial 1.
    exam::HandInCheck c = s.checkHandIn();
    EXPECT_EQ(c.question, QStringLiteral("还有 %1 题未答，确定交卷吗？").arg(total));
    EXPECT_EQ(c.returnTo, 1);

    // Everything answered, question 1 right and the rest wrong; question 3 marked.
    for (int serial = 1; serial <= total; ++serial)
        s.answer(serial, QStringLiteral("B"),
                 serial == 1 ? QStringLiteral("right") : QStringLiteral("error"));
    // Serial 3 is still inside the single-choice part, so this move is never blocked.
    ASSERT_FALSE(s.moveTo(3).blocked);
    s.toggleMark();
    // With no open questions left, the marked question is what is reported, and returnTo is the
    // marked serial.
    c = s.checkHandIn();
    EXPECT_EQ(c.question, QStringLiteral("还有 1 题已标记，确定交卷吗？"));
    EXPECT_EQ(c.returnTo, 3);
    s.toggleMark();
    // With nothing open or marked, the plain question remains and returnTo is 0.
    EXPECT_EQ(s.checkHandIn().question, QStringLiteral("确定交卷吗？"));
    EXPECT_EQ(s.checkHandIn().returnTo, 0);

    const exam::HandInResult r = s.handIn();
    EXPECT_TRUE(s.handedIn());
    EXPECT_FALSE(s.clock().running());
    // One result row per paper part; with one right question, points equal 1.0 against a nominal
    // 100 and a pass line of 60.
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[0].rightTotal, 1);
    EXPECT_DOUBLE_EQ(r.points, 1.0);
    EXPECT_DOUBLE_EQ(r.nominal, 100.0);
    EXPECT_DOUBLE_EQ(r.passLine(), 60.0);
    EXPECT_FALSE(r.passed());
    // The hand-in stores exactly one attempt row.
    EXPECT_EQ(data->count("select count(*) from exam_attempt"), 1);

    // After the hand-in: nothing more is recorded or marked, the card shows right and wrong, and
    // the paper is walked freely, without notices.
    EXPECT_FALSE(s.answer(2, QStringLiteral("A"), QStringLiteral("right")).has_value());
    EXPECT_FALSE(s.toggleMark());
    const std::map<int, CardMark> marks = s.cardMarks();
    EXPECT_EQ(int(marks.at(1)), int(CardMark::Right));
    EXPECT_EQ(int(marks.at(2)), int(CardMark::Wrong));
    const exam::Move back = s.moveTo(1);
    EXPECT_FALSE(back.blocked);
    EXPECT_TRUE(back.notices.empty());
    ASSERT_TRUE(back.page.has_value());
    // The last serial sits in a different part from serial 1, and it still opens with a page.
    EXPECT_TRUE(s.moveTo(int(total)).page.has_value());
    // A second hand-in throws DbError and adds no attempt row.
    EXPECT_THROW(s.handIn(), db::DbError);
    EXPECT_EQ(data->count("select count(*) from exam_attempt"), 1);
}
