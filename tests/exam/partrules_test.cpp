// The part-leaving rule and the part notices as a table of moves, for both paper types.
#include "core/exam/partrules.h"

#include <gtest/gtest.h>

using namespace quelvo::exam;

namespace {

using N = PartNotice;

// One row of the move table: a jump from question `current` to `target`, the unanswered count of
// each part at that moment, the notice flags already set, and the expected verdict (whether the
// move is blocked, and which notices come up, in order).
struct Move {
    const char *what;
    qint64 current, target;
    qint64 u1, u2, u99, u88; // unanswered per part
    NoticesShown shown;
    bool blocked;
    std::vector<PartNotice> notices;
};

// Runs answerStatus once for each move. It checks the blocked flag and the notice list, which
// compares element by element, so order counts. It also checks that the returned flags are the
// input flags with one flag set for each notice given. Each failure message names the move by its
// `what`.
void check(const PartCounts &sizes, const std::vector<Move> &moves) {
    for (const Move &m : moves) {
        // A fresh copy for each move keeps one move's unanswered counts out of the next, while the
        // part sizes stay those of the paper.
        PartCounts c = sizes;
        c.u1 = m.u1;
        c.u2 = m.u2;
        c.u99 = m.u99;
        c.u88 = m.u88;
        const MoveVerdict v = answerStatus(m.current, m.target, c, m.shown);
        EXPECT_EQ(v.blocked, m.blocked) << m.what;
        EXPECT_EQ(v.notices, m.notices) << m.what;
        // Each notice given is remembered; the others keep their flags.
        NoticesShown after = m.shown;
        // Any notice that is neither Multiple nor SharedStem sets the cases flag.
        for (PartNotice n : m.notices)
            (n == N::Multiple ? after.multiple : n == N::SharedStem ? after.shared : after.cases) = true;
        EXPECT_EQ(v.shown.multiple, after.multiple) << m.what;
        EXPECT_EQ(v.shown.shared, after.shared) << m.what;
        EXPECT_EQ(v.shown.cases, after.cases) << m.what;
    }
}

// The flag fields run in the order multiple, shared, cases, as the literals below and in the
// full-senior table show.
const NoticesShown kNone{};
// With every flag set, no move can bring up a notice, which is how the table shows that notices
// come once per exam.
const NoticesShown kAll{true, true, true};
// The state once the multiple part has been entered, used for every later move that has not
// reached the case part.
const NoticesShown kMultipleShown{true, false, false};

} // namespace

TEST(ExamPartRules, AssociateSeniorPaper) {
    // Parts: single 1–20, multiple 21–30, shared stem 31–52, case 53–82.
    PartCounts sizes;
    // The sizes make the part ranges cumulative: 20 singles end at 20, 20+10 ends the multiple
    // part at 30, 30+22 ends the shared stem at 52, and 52+30 ends the case part at 82.
    sizes.n1 = 20;
    sizes.n2 = 10;
    sizes.n99 = 22;
    sizes.n88 = 30;
    // As the table fixes it, a move from 52 to 53 with one multiple question open passes but
    // brings no Case notice, even though the case flag is unset. A move back from the shared stem
    // to question 5 passes with multiples open.
    check(
        sizes,
        {
            {"inside the single part, questions open", 5, 6, 3, 10, 22, 30, kNone, false, {}},
            {"back inside the single part", 6, 5, 3, 10, 22, 30, kNone, false, {}},
            {"next on 20 with one single open", 20, 21, 1, 10, 22, 30, kNone, true, {}},
            {"card 25 with one single open", 20, 25, 1, 10, 22, 30, kNone, true, {}},
            {"card into the case part with one single open", 3, 60, 1, 10, 22, 30, kNone, true, {}},
            {"next on 20, singles done", 20, 21, 0, 10, 22, 30, kNone, false, {N::Multiple}},
            {"second entry into the multiple part", 20, 21, 0, 10, 22, 30, kMultipleShown, false, {}},
            {"inside the multiple part, questions open", 21, 30, 0, 2, 22, 30, kMultipleShown, false, {}},
            {"back out of the multiple part, questions open", 21, 20, 0, 2, 22, 30, kMultipleShown, true, {}},
            {"on out of the multiple part, questions open", 30, 31, 0, 2, 22, 30, kMultipleShown, true, {}},
            {"back out of the multiple part, all done", 21, 20, 0, 0, 22, 30, kMultipleShown, false, {}},
            {"on into the shared-stem part", 30, 31, 0, 0, 22, 30, kMultipleShown, false, {N::SharedStem}},
            {"inside the shared-stem part", 31, 52, 0, 0, 5, 30, kMultipleShown, false, {}},
            {"back out of the shared-stem part, open", 31, 30, 0, 0, 1, 30, kMultipleShown, true, {}},
            {"on out of the shared-stem part, open", 52, 53, 0, 0, 1, 30, kMultipleShown, true, {}},
            {"on into the case part", 52, 53, 0, 0, 0, 30, kMultipleShown, false, {N::Case}},
            {"into the case part, multiples open", 52, 53, 0, 1, 0, 30, kMultipleShown, false, {}},
            {"forward inside the case part, open", 53, 82, 0, 0, 0, 4, kAll, false, {}},
            {"back out of the case part, open", 53, 52, 0, 0, 0, 4, kAll, true, {}},
            {"card from the case part to question 1, open", 60, 1, 0, 0, 0, 4, kAll, true, {}},
            {"back out of the case part, all done", 53, 52, 0, 0, 0, 0, kAll, false, {}},
            // Jumps over parts: the notices of every part entered, in paper order.
            {"card from the single part over the multiple one",
             5,
             31,
             0,
             10,
             22,
             30,
             kNone,
             false,
             {N::Multiple}},
            {"card from the single part to the case part, all done",
             5,
             60,
             0,
             0,
             0,
             30,
             kNone,
             false,
             {N::Multiple, N::SharedStem, N::Case}},
            {"notices once per exam", 5, 60, 0, 0, 0, 30, kAll, false, {}},
            {"back to the single part from the shared stem", 40, 5, 0, 3, 0, 30, kAll, false, {}},
        });
}

TEST(ExamPartRules, FullSeniorPaper) {
    // Parts: multiple 1–21, case 22–51; no single and no shared-stem part, so neither their
    // rules nor notices M and C ever apply.
    PartCounts sizes;
    // The multiple part covers 1–21 and the case part 22–51 (21+30). The single and shared-stem
    // sizes keep PartCounts' defaults.
    sizes.n2 = 21;
    sizes.n88 = 30;
    // Here leaving the multiple part with questions open is blocked both by next and by card.
    check(sizes,
          {
              {"inside the multiple part", 1, 2, 0, 21, 0, 30, kNone, false, {}},
              {"card from 1 into the case part, open", 1, 30, 0, 21, 0, 30, kNone, true, {}},
              {"next on 21 with one multiple open", 21, 22, 0, 1, 0, 30, kNone, true, {}},
              {"next on 21, multiples done", 21, 22, 0, 0, 0, 30, kNone, false, {N::Case}},
              {"case part entered again", 21, 22, 0, 0, 0, 30, NoticesShown{false, false, true}, false, {}},
              {"back out of the case part, open", 22, 21, 0, 0, 0, 3, kAll, true, {}},
              {"forward inside the case part, open", 22, 51, 0, 0, 0, 3, kAll, false, {}},
              {"back out of the case part, all done", 22, 21, 0, 0, 0, 0, kAll, false, {}},
          });
}

TEST(ExamPartRules, NoticeTextsHaveTheCommonFirstLine) {
    // The common line ends in a bare carriage return with no line feed. Every text below is
    // compared exactly, so any change in wording or punctuation fails the test.
    const QString first =
        QStringLiteral("提示：进入此部分后不能修改上一部分已答题目；本部分在答题过程中不能回退。\r");
    EXPECT_EQ(noticeText(N::Multiple),
              first + QStringLiteral(
                          "多选题：（每题2个得分点）：以下每道考题有五个备选答案，每题至少有2个正确答案，多"
                          "选、少选、漏选均不得分。"));
    EXPECT_EQ(noticeText(N::SharedStem),
              first + QStringLiteral(
                          "共用题干单选题：（每个提问有1个得分点）：以下每道考题有2~6个提问，每个提问有五"
                          "个备选答案，请选择一个最佳答案。"));
    // The case text is the longest. It is built from three adjacent literals that join into one
    // string with no separator.
    EXPECT_EQ(noticeText(N::Case),
              first + QStringLiteral(
                          "案例分析题：请从11个案例中任选8个案例作答。每个案例至少有3个提问，每个提问有6~12个"
                          "备选答案，其中正确答案有1个或几个，每选择一个正确答案得1个得分点，每选择一个错误答"
                          "案扣1个得分点，扣至本提问得分点为0！"));
}
