// The bank the application ships with: clean, exam-ready with margin, and its pictures present.
#include "core/base/apppath.h"
#include "core/database/connection.h"
#include "support/testbank.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quelvo::db;

namespace {

// Copies the shipped bank into a temporary installation and opens it with the test key, so the
// queries run on the copy and not on the shipped file.
struct ShippedCopy {
    testsupport::Install install;
    Connection conn;
    ShippedCopy() {
        QFile::copy(QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3"), install.bankFile());
        quelvo::db::openBank(conn, install.bankFile(), testsupport::kKey);
    }
};

} // namespace

TEST(ShippedBank, ValidatesCleanly) {
    const qbank::Bank bank =
        qbank::readBank(QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3"), testsupport::kKey);
    const auto problems = qbank::validate(bank);
    // Each problem the validator reports becomes its own non-fatal failure with its location, so
    // every problem is listed, not just the first.
    for (const auto &p : problems)
        ADD_FAILURE() << p.at.str().toStdString() << ": " << p.text.toStdString();
    qint64 answerable = 0;
    for (const auto &[table, list] : bank.items)
        for (const auto &it : list)
            answerable += !it.stem;
    EXPECT_GE(answerable, 500);
}

// Both papers are drawn from whole tables: every draw must come back full, and every drawn
// group must bring sub-questions with their options.
TEST(ShippedBank, HoldsBothExamPapersWithMargin) {
    ShippedCopy db;
    struct Draw {
        const char *prefix;
        int count;
        bool group;
    };
    // The associate paper takes 20 rows from the radio table, 10 from the check table, 8 top-level
    // groups (UPPER_LEVEL_ID -1) of level_type 0 and 8 of level_type 1.
    const Draw associate[] = {
        {"select * from ICOM_RADIO_LEVEL_TABLE  order by RANDOM() limit ", 20, false},
        {"select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit ", 10, false},
        {"select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1 and level_type=0 order by RANDOM() "
         "limit ",
         8, true},
        {"select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 order by RANDOM() "
         "limit ",
         8, true},
    };
    // The full paper takes 21 rows from the check table and 10 top-level groups of level_type 1.
    const Draw full[] = {
        {"select * from ICOM_CHECK_LEVEL_TABLE  order by RANDOM() limit ", 21, false},
        {"select * from ICOM_ALL_LEVEL_TABLE where UPPER_LEVEL_ID =-1  and level_type=1 order by RANDOM() "
         "limit ",
         10, true},
    };
    // The draws are random, so five rounds make a bad group more likely to be picked. Each query's
    // limit is appended to its prefix.
    for (int round = 0; round < 5; ++round)
        for (const auto &paper : {std::vector<Draw>(std::begin(associate), std::end(associate)),
                                  std::vector<Draw>(std::begin(full), std::end(full))})
            for (const Draw &d : paper) {
                const Result draw = db.conn.read(QString::fromLatin1(d.prefix) + QString::number(d.count));
                // A table with fewer matching rows than the limit returns a short draw. ASSERT
                // stops the test at the first such draw.
                ASSERT_EQ(draw.size(), d.count) << d.prefix;
                for (const Result::Row row : draw) {
                    const QString id = row.asString(QStringLiteral("level_id"));
                    // Plain draws only need the right count; only groups get the checks on their
                    // sub-questions.
                    if (!d.group)
                        continue;
                    // Each drawn group needs at least two rows whose upper_level_id is the group's
                    // level_id.
                    EXPECT_GE(db.conn.scalar(
                                  "select count(*) from ICOM_ALL_LEVEL_TABLE where upper_level_id=" + id),
                              2)
                        << id;
                    // No sub-question of the group may lack an option with IF_RIGHT=1.
                    EXPECT_EQ(db.conn.scalar(
                                  "select count(*) from ICOM_ALL_LEVEL_TABLE s where upper_level_id=" + id +
                                  " and not exists (select 1 from ICOM_ALL_QUESTION_TABLE o where "
                                  "o.LEVEL_ID=s.LEVEL_ID and o.IF_RIGHT=1)"),
                              0)
                        << id;
                }
            }
    // The parts of the paper, in order.
    QStringList parts;
    for (const Result::Row draw :
         db.conn.read(QStringLiteral("select * from problem_type_config order by CONFIG_ID")))
        parts << draw.asString("SUBJECT_TYPE_ID") + "/" + draw.asString("Real_Type_id") + "/" +
                     draw.asString("PROBLEM_NO");
    // Rows are taken in CONFIG_ID order as SUBJECT_TYPE_ID/Real_Type_id/PROBLEM_NO. For example,
    // "1/1/20" is subject type 1, real type 1 and PROBLEM_NO 20.
    EXPECT_EQ(parts, (QStringList{"1/1/20", "2/2/10", "3/99/0", "7/88/0"}));
}

TEST(ShippedBank, EveryPictureAQuestionShowsIsInstalled) {
    ShippedCopy db;
    // Captures the value after src=, whether quoted with either quote mark or bare, up to a quote,
    // a space or '>'. For example, <img src='img/a.png'> yields img/a.png.
    const QRegularExpression src(QStringLiteral("src\\s*=\\s*[\"']?([^\"' >]+)"),
                                 QRegularExpression::CaseInsensitiveOption);
    int pictures = 0;
    for (const char *table :
         {"ICOM_RADIO_LEVEL_TABLE", "ICOM_CHECK_LEVEL_TABLE", "ICOM_ALL_LEVEL_TABLE",
          "ICOM_EXERCISE_LEVEL_TABLE", "ICOM_MAIN_LEVEL_TABLE", "ICOM_B_RADIO_LEVEL_TABLE"}) {
        for (const Result::Row q :
             db.conn.read(QStringLiteral("select LEVEL_VALUE || ' ' || coalesce(EXPLAIN_VALUE,'') from %1")
                              .arg(QLatin1String(table)))) {
            auto it = src.globalMatch(q.value(0).toString());
            while (it.hasNext()) {
                const QString ref = it.next().captured(1);
                ++pictures;
                ASSERT_FALSE(ref.contains(QStringLiteral("://"))) << ref.toStdString();
                // The page loads it through the base element: the exact name must exist.
                EXPECT_TRUE(QFile::exists(QStringLiteral(QUELVO_APP_DIR "/") + ref)) << ref.toStdString();
            }
        }
    }
    // At least two references must be found, so a pattern that matches nothing fails instead of
    // passing.
    EXPECT_GE(pictures, 2);
}
