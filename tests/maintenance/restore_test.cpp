// Restore of the bank file without a display: what is refused before anything changes, what is
// kept, and what an interrupted restore leaves behind.
#include "core/database/datamodule.h"
#include "core/database/userschema.h"
#include "core/exam/history.h"
#include "core/maintenance/databackup.h"
#include "core/records/study.h"
#include "support/testbank.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::maintenance;
using testsupport::fileBytes;

namespace {

class Restore : public ::testing::Test {
protected:
    testsupport::Install install;
    QTemporaryDir outside;
    std::unique_ptr<testsupport::DataModule> data;
    void SetUp() override {
        install.buildBank(testsupport::tinySource());
        data = std::make_unique<testsupport::DataModule>(install);
        data->exec(QStringLiteral(
            "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (1, 1, 101, 1)"));
    }
    // A copy of the live bank outside, changed by `sql` when given.
    QString backup(const QString &sql = QString()) {
        const QString path = outside.path() + QStringLiteral("/mybackup");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(install.bankFile(), path));
        if (!sql.isEmpty()) {
            db::Connection c(QStringLiteral("change"));
            db::openBank(c, path, testsupport::kKey);
            c.execute(sql);
        }
        return path;
    }
    QStringList dataFolder() const {
        return QDir(install.root() + QStringLiteral("data")).entryList(QDir::Files);
    }
};

} // namespace

// A file that is not a bank the application can read is refused with the reason, and the live
// bank stays byte for byte as it was, with nothing left beside it.
TEST_F(Restore, WhatCannotBeReadIsRefusedAndTheLiveBankStaysAsItWas) {
    const struct {
        const char *what;
        QString sql;
        const char *reason;
    } cases[] = {
        {"a column renamed",
         QStringLiteral("drop table tbl_collect; create table tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, "
                        "FUNCTION_TYPE, remark)"),
         "tbl_collect"},
        {"a column of the subject missing", QStringLiteral("drop table kemu; create table kemu (ID, code)"),
         "kemu"},
        {"a score table of other columns",
         QStringLiteral("drop table TBL_KNOWLEDGE_SCORE; create table TBL_KNOWLEDGE_SCORE (x)"),
         "TBL_KNOWLEDGE_SCORE"},
        {"a table missing", QStringLiteral("drop table COLLECT_TREE"), "COLLECT_TREE"},
        // The application's own user tables: every opening and every hand-in would fail on them.
        {"study records of other columns",
         QStringLiteral("drop table study_answer; create table study_answer (LEVEL_ID, ANSWER)"),
         "study_answer"},
        {"an exam history of other columns",
         QStringLiteral("drop table exam_attempt; create table exam_attempt (ATTEMPT_ID INTEGER PRIMARY KEY, "
                        "HANDED_IN, POINTS, POSSIBLE)"),
         "exam_attempt"},
        {"a queue without its key",
         QStringLiteral("drop table study_review; create table study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, "
                        "STABILITY, DIFFICULTY, LAST_REVIEW, DUE, REPS, LAPSES, MASTERED)"),
         "study_review"},
    };
    const QByteArray live = fileBytes(install.bankFile());
    const QStringList folder = dataFolder();
    for (const auto &c : cases) {
        const RestoreResult r = restoreDatabase(data->dm, backup(c.sql));
        EXPECT_EQ(r.outcome, RestoreResult::NotABank) << c.what;
        EXPECT_TRUE(r.reason.contains(QString::fromLatin1(c.reason))) << c.what << ": " << r.reason;
        EXPECT_EQ(fileBytes(install.bankFile()), live) << c.what;
        EXPECT_EQ(dataFolder(), folder) << c.what;
    }
    // The live bank still answers.
    EXPECT_EQ(data->count(QStringLiteral("select count(*) from tbl_collect")), 1);
}

// A file far larger than a bank is refused before a byte is copied; a copy the user stops goes.
TEST_F(Restore, AHugeFileIsRefusedBeforeCopyingAndACancelledCopyLeavesNothing) {
    const QString huge = outside.path() + QStringLiteral("/huge");
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(2049) * 1024 * 1024)); // sparse: no disk space taken
    f.close();
    bool copied = false;
    PreparedRestore p =
        prepareRestore(install.bankFile(), huge, [&](qint64, qint64) { return copied = true, true; });
    EXPECT_EQ(p.result.outcome, RestoreResult::NotABank);
    EXPECT_TRUE(p.result.reason.contains(QStringLiteral("太大"))) << p.result.reason;
    EXPECT_FALSE(copied);
    EXPECT_EQ(restoreSizeLimit(10 * 1024 * 1024), qint64(100) * 1024 * 1024);
    EXPECT_EQ(restoreSizeLimit(qint64(1) << 40), qint64(2048) * 1024 * 1024);

    const QStringList folder = dataFolder();
    p = prepareRestore(install.bankFile(), backup(), [](qint64, qint64) { return false; });
    EXPECT_EQ(p.result.outcome, RestoreResult::Cancelled);
    EXPECT_EQ(dataFolder(), folder);
    // Stopped while the copied file was being checked (the last call comes after the checks).
    int calls = 0;
    const auto stopLast = [&](qint64, qint64) { return ++calls < 3; };
    p = prepareRestore(install.bankFile(), backup(), stopLast);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(p.result.outcome, RestoreResult::Cancelled);
    EXPECT_EQ(dataFolder(), folder);
}

// A restore keeps the bank it replaces beside the new one, under the date and time; the next one
// keeps another. Temporary copies of an interrupted restore go at the next start, kept banks stay.
TEST_F(Restore, TheReplacedBankIsKeptAndOnlyLeftoversAreRemoved) {
    const QByteArray before = fileBytes(install.bankFile());
    const QString source = backup(QStringLiteral("delete from tbl_collect"));
    RestoreResult r = restoreDatabase(data->dm, source);
    ASSERT_EQ(r.outcome, RestoreResult::Restored) << r.reason;
    EXPECT_EQ(data->count(QStringLiteral("select count(*) from tbl_collect")), 0);
    EXPECT_TRUE(QFileInfo(r.kept).fileName().startsWith(QStringLiteral("Vx_Data-before-restore-"))) << r.kept;
    EXPECT_EQ(QFileInfo(r.kept).absolutePath(), QFileInfo(install.bankFile()).absolutePath());
    EXPECT_EQ(fileBytes(r.kept), before);
    const QString first = r.kept;
    r = restoreDatabase(data->dm, source);
    ASSERT_EQ(r.outcome, RestoreResult::Restored);
    EXPECT_NE(r.kept, first);
    EXPECT_TRUE(QFile::exists(first));

    for (const char *name : {"Vx_Data.db3.restore-a1B2c3", "Vx_Data.db3.before-restore"}) {
        QFile f(install.root() + QStringLiteral("data/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }
    removeRestoreLeftovers(install.bankFile());
    QStringList left = dataFolder();
    left.sort();
    QStringList expected{QStringLiteral("Vx_Data.db3"), QFileInfo(first).fileName(),
                         QFileInfo(r.kept).fileName()};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(Restore, StudyRecordsTravelThroughABackupAndAnOlderBackupStillRestores) {
    const QString older = backup(); // made before any study record existed
    records::StudySession(records::AnswerSource::Practice)
        .record(data->dm, records::GradedAnswer{{1, 7}, 101, 3, QStringLiteral("B"), false});
    const QString target = outside.path() + QStringLiteral("/withstudy");
    ASSERT_EQ(backupDatabase(data->dm.connection, target), BackupOutcome::Done);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // for the user alone
    records::clearChapterAnswers(data->dm, 101);
    data->exec(QStringLiteral("delete from study_review"));

    RestoreResult r = restoreDatabase(data->dm, target);
    ASSERT_EQ(r.outcome, RestoreResult::Restored) << r.reason;
    ASSERT_EQ(records::chapterAnswers(data->dm, 101).size(), 1u);
    EXPECT_EQ(records::chapterAnswers(data->dm, 101)[0].answer, QStringLiteral("B"));
    EXPECT_TRUE(records::reviewState(data->dm, {1, 7}));

    // A backup from before the study records: restored, and its tables made by the migration.
    r = restoreDatabase(data->dm, older);
    ASSERT_EQ(r.outcome, RestoreResult::Restored) << r.reason;
    EXPECT_TRUE(records::chapterAnswers(data->dm, 101).empty());
    EXPECT_EQ(records::dueCount(data->dm, QDate::currentDate().addDays(5)), 0);

    // A backup of the days when the study tables were made on first use (no version, no exam
    // history yet): brought up to date on restore, its records kept.
    const QString firstUse = backup(QStringLiteral(
        "drop table user_meta; drop table exam_attempt; drop table exam_attempt_part; drop index "
        "IX_STUDY_REVIEW_TREE; insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, DUE, MASTERED) "
        "values "
        "(1, 1, 101, '2020-01-01', 0)"));
    r = restoreDatabase(data->dm, firstUse);
    ASSERT_EQ(r.outcome, RestoreResult::Restored) << r.reason;
    EXPECT_EQ(db::userSchemaVersion(data->dm.connection), db::kUserSchemaVersion);
    EXPECT_EQ(records::dueQuestions(data->dm, QDate::currentDate()).size(), 1u);
    EXPECT_NO_THROW(
        exam::recordAttempt(data->dm, exam::TitleLevel::FullSenior, {}, QDateTime::currentDateTime()));
}

// Records that name no question of the bank (left by an earlier version's update) are set aside when
// the bank opens: the queue the home card counts is the queue the review window shows.
TEST_F(Restore, RecordsNamingNoQuestionAreSetAsideWhenTheBankOpens) {
    const QString source = backup(QStringLiteral(
        "delete from user_meta where NAME='records_checked';"
        "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, DUE, MASTERED) values (1, 1, 101, "
        "'2020-01-01', 0);"
        // a multiple-choice row under a single-choice question's id, and an id no table has
        "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, DUE, MASTERED) values (2, 1, 101, "
        "'2020-01-01', 0);"
        "insert into study_review (LEVEL_TYPE, LEVEL_ID, TREE_ID, DUE, MASTERED) values (1, 999, 101, "
        "'2020-01-01', "
        "0);"
        "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (999, 1, 101, 1)"));
    const RestoreResult r = restoreDatabase(data->dm, source);
    ASSERT_EQ(r.outcome, RestoreResult::Restored) << r.reason;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(records::dueCount(data->dm, today), 1);
    EXPECT_EQ(records::dueQuestions(data->dm, today).size(), 1u);
    EXPECT_EQ(data->count(QStringLiteral("select count(*) from orphaned_study_review")), 2);
    EXPECT_EQ(data->count(QStringLiteral("select count(*) from orphaned_tbl_collect where LEVEL_ID=999")), 1);
    EXPECT_EQ(data->count(QStringLiteral("select count(*) from tbl_collect")), 1); // the fixture's favourite
}
