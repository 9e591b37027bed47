// How much SQL the records cost: the statements SQLite runs for an answer and for a hand-in, and
// the user tables made once, when a bank opens, never on the way.
#include "core/database/datamodule.h"
#include "core/database/userschema.h"
#include "core/exam/history.h"
#include "core/exam/paper.h"
#include "core/exam/scoring.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo;

namespace {

class RecordStatements : public ::testing::Test {
protected:
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::Connection &c() { return data->dm.connection; }
    // The statements `work` runs.
    qint64 statements(const std::function<void()> &work) {
        const qint64 before = c().statementsRun();
        work();
        return c().statementsRun() - before;
    }
};

} // namespace

TEST_F(RecordStatements, AnAnswerCostsAtMostFiveStatements) {
    db::DataModule &dm = data->dm;
    records::StudySession visit(records::AnswerSource::Practice);
    visit.expectChapter(dm, 101);
    records::StudySession review(records::AnswerSource::Review);
    struct Case {
        const char *what;
        std::function<void()> work;
        qint64 most;
    } cases[] = {
        // BEGIN, the answer, the chapter's latest answer, the queue, COMMIT.
        {"a first practice answer",
         [&] {
             visit.record(dm, {{1, 1}, 101, 1, "A", false});
         },
         5},
        {"the same question graded again",
         [&] {
             visit.record(dm, {{1, 1}, 101, 1, "B", false});
         },
         5},
        {"another question of the chapter",
         [&] {
             visit.record(dm, {{1, 2}, 101, 2, "A", true});
         },
         5},
        // BEGIN, the queue's state, the answer, the queue, COMMIT.
        {"a review answer",
         [&] {
             review.record(dm, {{1, 1}, 0, 1, "B", true});
         },
         5},
    };
    for (const Case &k : cases) {
        const qint64 n = statements(k.work);
        std::printf("%-34s %lld statements\n", k.what, n);
        EXPECT_LE(n, k.most) << k.what;
    }
    // A practice answer after the review window changed the queue reads the state again.
    const qint64 n = statements([&] { visit.record(dm, {{1, 3}, 101, 3, "A", false}); });
    EXPECT_LE(n, 6);
    const auto state = records::reviewState(dm, {1, 1});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->reps, 2); // the visit's wrong answer (graded twice), then the review
}

TEST_F(RecordStatements, AHandInOfFortyAnsweredQuestions) {
    int serial = 1, id = 10000;
    // kind, questions, right, wrong: 40 answered, 13 of them wrong.
    for (auto [kind, count, right, wrong] :
         {std::array{1, 20, 16, 4}, {2, 10, 6, 4}, {99, 6, 3, 3}, {88, 4, 2, 2}})
        for (int i = 0; i < count; ++i)
            data->exec(QStringLiteral("insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, LEVEL_TYPE, lsid, "
                                      "IF_TRUE) values (%1, 101, %2, %3, %4)")
                           .arg(id++)
                           .arg(kind)
                           .arg(serial++)
                           .arg(i < right           ? 1
                                : i < right + wrong ? 2
                                                    : 0));
    const auto parts = exam::partList(data->dm, exam::TitleLevel::AssociateSenior);
    const qint64 n =
        statements([&] { exam::scorePaper(data->dm, parts, exam::TitleLevel::AssociateSenior); });
    std::printf("a hand-in of 40 answered questions: %lld statements\n", n);
    EXPECT_EQ(data->count("select count(*) from study_answer"), 40);
    EXPECT_EQ(data->count("select count(*) from tbl_collect where FUNCTION_TYPE=3"), 13);
    // 40 answers, 13 error-book marks and their change-log rows, and the two reads of the records
    // the paper's forecast rests on (the answer log and the queue); no table or index made.
    EXPECT_EQ(n, 203);
}

TEST(UserTables, MadeOnceWhenTheBankOpensAndKeptFromEarlierVersions) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    // A bank of the days when the study tables were made on first use: tables, rows, no version.
    {
        db::Connection c;
        db::openBank(c, install.bankFile(), testsupport::kKey);
        c.execute(
            "CREATE TABLE study_review (LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, TREE_ID INTEGER, STABILITY "
            "REAL, "
            "DIFFICULTY REAL, LAST_REVIEW TEXT, DUE TEXT, REPS INTEGER, LAPSES INTEGER, MASTERED INTEGER, "
            "PRIMARY KEY (LEVEL_TYPE, LEVEL_ID));"
            "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, DUE, MASTERED) values (1, 1, 101, "
            "'2020-01-01', 0);"
            // A table of other columns than the application's, from elsewhere.
            "CREATE TABLE exam_attempt (ATTEMPT_ID INTEGER PRIMARY KEY, WHEN_DONE TEXT);"
            "insert into exam_attempt values (1, 'x')");
    }
    {
        testsupport::DataModule data(install);
        EXPECT_EQ(db::userSchemaVersion(data.dm.connection), db::kUserSchemaVersion);
        EXPECT_EQ(records::dueCount(data.dm, QDate(2021, 1, 1)), 1); // the earlier rows kept
        // The table of other columns is set aside with its row, and made anew.
        EXPECT_EQ(data.count("select count(*) from malformed_exam_attempt"), 1);
        EXPECT_TRUE(exam::attempts(data.dm).empty());
        EXPECT_NO_THROW(
            exam::recordAttempt(data.dm, exam::TitleLevel::FullSenior, {}, QDateTime::currentDateTime()));
    }
    // Opened again: nothing to make.
    db::DataModule dm;
    db::openBank(dm.connection, install.bankFile(), testsupport::kKey);
    const qint64 before = dm.connection.scalar("pragma schema_version");
    EXPECT_TRUE(dm.prepareUserTables().isEmpty());
    EXPECT_EQ(dm.connection.scalar("pragma schema_version"), before);
    EXPECT_EQ(db::userSchemaVersion(dm.connection), db::kUserSchemaVersion);
}
