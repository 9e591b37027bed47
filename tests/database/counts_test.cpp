/*
 * Checks per-chapter and total question counts on a test bank built by testsupport::Install,
 * including chapters whose type code gives no count even when rows point at them. It also checks
 * that answerCardSize bounds a requested count by the rows the chapter really holds.
 */
#include "core/database/counts.h"
#include "core/database/datamodule.h"
#include "support/testbank.h"

#include <gtest/gtest.h>

using namespace quelvo::db;

TEST(QuestionCounts, ByChapterTypeAndTotal) {
    testsupport::Install install;
    // Chapters of every kind; codes 5, 7 and NULL hold nothing even if rows point at them.
    install.buildBank(testsupport::tinySource() + QStringLiteral(R"(
node 301 20 6 只有题干的简答章
chapter 301
heading 7
stem 只有题干
node 302 20 2 空章节
node 303 20 5 代码5
node 304 20 7 代码7
)"));
    Connection conn;
    conn.setDatabase(install.bankFile());
    conn.setKey(testsupport::kKey);
    // A chapter with a NULL LEVEL_TYPE is added by SQL; the case {0, "305", 0} expects it to count
    // nothing.
    conn.execute(
        QStringLiteral("insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE) "
                       "values (305, 20, 'NULL code', NULL)"));
    // Rows in the radio table under the code-5/7/NULL chapters must not count.
    conn.execute(QStringLiteral("insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values "
                                "(900, 303, 9), (901, 304, 9), (902, 305, 9)"));
    Store q(conn);
    struct Case {
        qint64 type;
        const char *tree;
        qint64 count;
    } cases[] = {
        {1, "101", 2}, {2, "102", 1}, {3, "103", 3}, {4, "201", 5}, {6, "202", 2}, {8, "203", 2},
        {6, "301", 0}, {2, "302", 0}, {5, "303", 0}, {7, "304", 0}, {0, "305", 0},
    };
    // The tree id is kept as text so that a failure message names it, and it is converted with
    // toLongLong for the call.
    for (const Case &c : cases)
        EXPECT_EQ(chapterQuestionCount(q, c.type, QByteArray(c.tree).toLongLong()), c.count) << c.tree;
    // Type 5 has no counting query, which is why chapter 303 counts 0 despite row 900.
    EXPECT_TRUE(questionCountSql(5).isEmpty());
    EXPECT_EQ(
        questionCountSql(6),
        QStringLiteral(
            "select max(LEVEL_CODE) from ICOM_MAIN_LEVEL_TABLE where  UPPER_LEVEL_ID <> -1 and TREE_ID=?"));

    // The sum of the six nonzero cases, 2+1+3+5+2+2 = 15; rows 900 to 902 under chapters 303 to
    // 305 add nothing.
    EXPECT_EQ(totalQuestionCount(q), 2 + 1 + 3 + 5 + 2 + 2);
}

TEST(Counts, TheAnswerCardIsBoundedByTheChaptersRows) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    Connection conn;
    quelvo::db::openBank(conn, install.bankFile(), testsupport::kKey);
    // Raising one row's code to 100000 makes the chapter count report 100000, though chapter 101
    // still has two rows.
    conn.execute(QStringLiteral(
        "update ICOM_RADIO_LEVEL_TABLE set LEVEL_CODE=100000 where TREE_ID=101 and LEVEL_CODE=2"));
    Store q(conn);
    EXPECT_EQ(chapterQuestionCount(q, 1, 101), 100000);
    // The card is the smaller of the request and the rows: 100000 requested gives 2, 1 gives 1 and
    // 0 gives 0.
    EXPECT_EQ(answerCardSize(q, 1, 101, 100000), 2);
    EXPECT_EQ(answerCardSize(q, 1, 101, 1), 1);
    EXPECT_EQ(answerCardSize(q, 1, 101, 0), 0);
    // Type 5 gives an empty card whatever is requested.
    EXPECT_EQ(answerCardSize(q, 5, 101, 7), 0);
}
