// A newer shipped bank: the user's records carried over to a fresh copy, question by question.
#include "database/dm_sqlite.h"
#include "exam/history.h"
#include "maintenance/bankupdate.h"
#include "maintenance/examdate.h"
#include "model.h"
#include "records/marks.h"
#include "records/notes.h"
#include "records/study.h"
#include "support/testbank.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

using namespace quelvo;

namespace {

const QString kSource = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
config 1 1
node 1 -1 0 内科学
node 10 1 0 心血管
node 101 10 1 单选
chapter 101
heading 1
q id=11 单选一
+ A 甲
- B 乙
q id=12 单选二
- A 甲
+ B 丙
q id=13 单选三
+ A 甲
- B 乙
)");

QString bankOf(const QString &source, qint64 version, const QString &path) {
    qbank::Bank bank = testsupport::parse(source);
    bank.contentVersion = version;
    qbank::writeBank(bank, path, testsupport::kKey);
    return path;
}

TEST(BankUpdate, ANewerBankGetsEveryRecordAndQuestionsThatAreGoneAreKeptAside) {
    testsupport::Install install;
    install.buildBank(kSource); // the installation; its bank is the user's copy, written below
    QTemporaryDir shippedDir;
    const QString user = bankOf(kSource, 100, install.bankFile());
    // The records of a user who studied the old bank.
    {
        testsupport::DataModule data(install);
        db::TDm_Sqlite &dm = data.dm;
        for (qint64 id : {11, 13}) {
            records::addMark(dm, records::MarkKind::Favourite, id, 1, 101);
            records::addTreeNodes(dm, records::MarkKind::Favourite, 101);
        }
        data.exec("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE, notes) values "
                  "(13, 1, 101, 2, '笔记三')");
        data.exec(
            "insert into TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT) values (12, 1, '错字')");
        saveExamDate(dm, QDate(2027, 5, 20));
        data.exec("insert into TBL_KNOWLEDGE_SCORE values (1, '单选题', 20, 15, 20, 15, 75)");
        exam::ScoreRow row;
        row.title = QStringLiteral("单选题");
        row.scoreTotal = 20;
        row.score = 15;
        exam::recordAttempt(dm, exam::TitleLevel::AssociateSenior, {row}, QDateTime::currentDateTime());
        records::StudySession visit(records::AnswerSource::Practice);
        visit.record(dm, {{1, 11}, 101, 1, "B", false});
        visit.record(dm, {{1, 13}, 101, 3, "B", false});
    }
    const QByteArray before = testsupport::fileBytes(user);

    // The same version again: nothing to do.
    const QString same = bankOf(kSource, 100, shippedDir.path() + "/same.db3");
    EXPECT_EQ(maintenance::updateUserBank(same, user, testsupport::kKey).outcome,
              maintenance::BankUpdate::NotNeeded);
    // A bank that is no bank: a failure, and the user's copy as it was.
    QFile junk(shippedDir.path() + "/junk.db3");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a bank");
    junk.close();
    EXPECT_EQ(maintenance::updateUserBank(junk.fileName(), user, testsupport::kKey).outcome,
              maintenance::BankUpdate::Failed);
    EXPECT_EQ(testsupport::fileBytes(user), before);

    // The new bank drops question 13.
    QString newer = kSource;
    newer.replace(QStringLiteral("q id=13 单选三\n+ A 甲\n- B 乙\n"), QString());
    const QString shipped = bankOf(newer, 200, shippedDir.path() + "/new.db3");
    const maintenance::BankUpdate u = maintenance::updateUserBank(shipped, user, testsupport::kKey);
    ASSERT_EQ(u.outcome, maintenance::BankUpdate::Updated) << u.reason.toStdString();
    std::printf("%-22s %8s %9s\n", "table", "carried", "orphaned");
    std::map<QString, std::pair<qint64, qint64>> byTable;
    for (const auto &t : u.tables) {
        std::printf("%-22s %8lld %9lld\n", t.table.toUtf8().constData(), t.carried, t.orphaned);
        byTable[t.table] = {t.carried, t.orphaned};
    }
    // Favourite of 11, its tree, the feedback, the date, the score, the history and the study
    // records of 11 come over; the favourite, note and study records of 13 are kept aside.
    EXPECT_EQ(byTable["tbl_collect"], std::make_pair(qint64(1), qint64(2)));
    EXPECT_EQ(byTable["COLLECT_TREE"], std::make_pair(qint64(3), qint64(0)));
    EXPECT_EQ(byTable["TBL_ERROR_FEEDBACK"], std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(byTable["TBL_SETDATE"], std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(byTable["TBL_KNOWLEDGE_SCORE"], std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(byTable["exam_attempt"], std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(byTable["exam_attempt_part"], std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(byTable["study_latest"], std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(byTable["study_review"], std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(u.orphaned(), 2 + 1 + 1 + 1); // collect ×2, latest, review, answer log
    EXPECT_TRUE(QFile::exists(u.kept));
    EXPECT_EQ(testsupport::fileBytes(u.kept), before);
    EXPECT_EQ(maintenance::contentVersion(user, testsupport::kKey), 200);

    // The new copy works as the user's bank: records in place, the lost ones kept aside.
    {
        testsupport::DataModule data(install);
        EXPECT_EQ(data.count("select count(*) from ICOM_RADIO_LEVEL_TABLE"), 2);
        EXPECT_EQ(records::markCount(data.dm, records::MarkKind::Favourite, 11), 1);
        EXPECT_EQ(data.count("select count(*) from orphaned_tbl_collect where LEVEL_ID=13"), 2);
        EXPECT_EQ(examDateToShow(data.dm), QDate(2027, 5, 20));
        EXPECT_EQ(exam::attempts(data.dm).size(), 1u);
        EXPECT_TRUE(records::reviewState(data.dm, {1, 11}));
        EXPECT_EQ(records::chapterAnswers(data.dm, 101).size(), 1u);
    }
    // Updating again from the same bank does nothing.
    EXPECT_EQ(maintenance::updateUserBank(shipped, user, testsupport::kKey).outcome,
              maintenance::BankUpdate::NotNeeded);

    // A later bank drops question 12 too: its error report joins what was set aside before.
    QString later = newer;
    later.replace(QStringLiteral("q id=12 单选二\n- A 甲\n+ B 丙\n"), QString());
    const QString third = bankOf(later, 300, shippedDir.path() + "/later.db3");
    const maintenance::BankUpdate u2 = maintenance::updateUserBank(third, user, testsupport::kKey);
    ASSERT_EQ(u2.outcome, maintenance::BankUpdate::Updated) << u2.reason.toStdString();
    EXPECT_EQ(u2.orphaned(), 1);
    testsupport::DataModule after(install);
    EXPECT_EQ(after.count("select count(*) from orphaned_tbl_collect where LEVEL_ID=13"), 2);
    EXPECT_EQ(after.count("select count(*) from orphaned_TBL_ERROR_FEEDBACK where LEVEL_ID=12"), 1);
    EXPECT_EQ(after.count("select count(*) from orphaned_study_latest"), 1);
}

} // namespace
