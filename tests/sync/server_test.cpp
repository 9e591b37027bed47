// Sync through a real PostgreSQL server (a throwaway cluster with password logins): two
// installations of one bank work apart and sync, and agree row by row with identical queues; an
// account sees and writes its own rows only; a sync that fails at any point (server stopped, the
// connection cut, a wrong password, a server down or hung, tables of another version) says why,
// leaves both sides consistent, and the next sync completes the work.
#include "core/database/connection.h"
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "core/sync/server.h"
#include "support/pgserver.h"
#include "support/tcpproxy.h"
#include "support/testbank.h"
#include "sync/computers.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvo;
using namespace quelvo::records;
using namespace synctest;

namespace {

class Sync : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pg.start(true))
            GTEST_SKIP() << pg.error().toStdString();
        pg.psql(
            "create role alice login password 'alice-secret'; create role bob login password 'bob-secret'; "
            "grant create on database postgres to alice");
    }
    sync::ServerAccount account(const QString &user = "alice", const QString &password = "alice-secret",
                                int port = 0) const {
        sync::ServerAccount a;
        a.host = "127.0.0.1";
        a.port = port ? port : pg.port();
        a.database = "postgres";
        a.user = user;
        a.password = password;
        a.timeoutSeconds = 2;
        return a;
    }
    testsupport::ThrowawayPostgres pg;
};

TEST_F(Sync, TwoComputersThroughOneServerEndWithTheSameRecordsAndQueue) {
    Computer home, hospital;
    const QDateTime d1(QDate(2027, 3, 1), QTime(20, 0)), d2(QDate(2027, 3, 2), QTime(8, 0)),
        d3(QDate(2027, 3, 2), QTime(20, 0)), d4(QDate(2027, 3, 3), QTime(8, 0));
    home.work([&](db::DataModule &dm) {
        saveExamDate(dm, QDate(2027, 5, 1));
        StudySession(AnswerSource::Practice).record(dm, answer(11, 101, "B", false), d1);
        addMark(dm, MarkKind::Favourite, 12, 1, 101);
        addTreeNodes(dm, MarkKind::Favourite, 101);
        writeNoteMark(dm, 21, 2, 102, "先记下");
        addTreeNodes(dm, MarkKind::Note, 102);
    });
    const sync::SyncOutcome first = home.sync(account());
    EXPECT_EQ(first.sent, 4); // an answer, two marks, the exam date
    EXPECT_EQ(first.merge.received, 0);
    EXPECT_EQ(hospital.sync(account()).merge.received, 4);

    hospital.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Review).record(dm, answer(11, 0, "A", true), d2);
        StudySession(AnswerSource::Practice).record(dm, answer(13, 101, "A", false), d2);
        removeMarks(dm, MarkKind::Favourite, 12);
        removeEmptyTreeNodes(dm, MarkKind::Favourite, 101);
    });
    home.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Mistakes).record(dm, answer(11, 101, "B", false), d3);
        writeNoteMark(dm, 21, 2, 102, "改过的笔记");
        addToReview(dm, QuestionKey{1, 12}, 101, d3);
        saveExamDate(dm, QDate(2027, 4, 20));
    });
    hospital.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Practice).record(dm, answer(11, 101, "A", true), d4);
        saveExamDate(dm, QDate(2027, 4, 25));
    });
    EXPECT_EQ(hospital.sync(account()).sent, 5);
    const sync::SyncOutcome atHome = home.sync(account());
    EXPECT_EQ(atHome.sent, 4);
    EXPECT_EQ(atHome.merge.received, 5);
    EXPECT_EQ(atHome.merge.conflicts, 1); // the exam date changed on both; the later kept
    EXPECT_TRUE(atHome.text().contains("1 处两边都改过")) << atHome.text();
    hospital.sync(account());

    EXPECT_EQ(home.state(), hospital.state());
    home.work([&](db::DataModule &dm) {
        EXPECT_EQ(markCount(dm, MarkKind::Favourite, 12), 0);
        EXPECT_EQ(noteMarkText(dm, 21), "改过的笔记");
        EXPECT_EQ(examDay(dm), QDate(2027, 4, 25));
        EXPECT_EQ(reviewState(dm, {1, 11})->reps, 4);
    });
    // Nothing left to send, and nothing sent twice.
    EXPECT_EQ(home.sync(account()).sent, 0);
    EXPECT_EQ(pg.psql("select count(*) from quelvo.answer").trimmed(), "5");
}

TEST_F(Sync, AnAccountSeesAndWritesOnlyItsOwnRows) {
    Computer alice, bob;
    alice.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Practice).record(dm, answer(11, 101, "B", false));
        addMark(dm, MarkKind::Favourite, 12, 1, 101);
    });
    alice.sync(account());
    // Bob syncs the same bank with his own account: none of Alice's rows come to him.
    EXPECT_EQ(bob.sync(account("bob", "bob-secret")).merge.received, 0);
    bob.work([&](db::DataModule &dm) {
        EXPECT_EQ(testsupport::rowsAsText(dm.connection, "select count(*) from study_answer"),
                  QStringList{"0"});
    });
    // Nor can he read or change them on the server by hand.
    EXPECT_TRUE(pg.psql("set role bob; select count(*) from quelvo.answer").endsWith("\n0\n"));
    EXPECT_TRUE(pg.psql("set role bob; insert into quelvo.answer (owner, bank, global_id) values "
                        "('alice', 'nkx', 'x')")
                    .contains("row-level security"));
    EXPECT_TRUE(pg.psql("set role bob; update quelvo.mark set deleted=1").endsWith("UPDATE 0\n"));
    const QString deleted = pg.psql("set role bob; delete from quelvo.answer");
    EXPECT_TRUE(deleted.contains("permission denied")) << deleted;
    EXPECT_EQ(pg.psql("select count(*) from quelvo.answer where owner='alice'").trimmed(), "1");
    // The table owner is held to the rows' owners as well.
    EXPECT_TRUE(
        pg.psql("set role alice; select count(*) from quelvo.answer where owner='bob'").endsWith("0\n"));
}

TEST_F(Sync, AFailedSyncSaysWhyLosesNothingAndTheNextOneCompletesIt) {
    Computer c, other;
    int answered = 0;
    const auto work = [&] {
        c.work([&](db::DataModule &dm) {
            StudySession(AnswerSource::Practice)
                .record(dm, answer(11 + answered % 3, 101, "A", answered % 2 == 0),
                        QDateTime(QDate(2027, 3, 1), QTime(8, 0)).addSecs(60 * answered));
            writeNoteMark(dm, 21, 2, 102, QString("第 %1 次").arg(answered));
            addTreeNodes(dm, MarkKind::Note, 102);
        });
        ++answered;
    };
    const auto serverAnswers = [&] {
        return pg.psql("select count(*) from quelvo.answer").trimmed().toInt();
    };

    // Words for each way to fail; the bank is untouched by each.
    work();
    const std::string before = c.state();
    EXPECT_TRUE(c.failedSync(account("alice", "wrong")).contains("用户名或密码不对"));
    EXPECT_TRUE(c.failedSync(account("alice", "alice-secret", testsupport::freeLoopbackPort()))
                    .contains("无法连接同步服务器"));
    testsupport::SilentListener hung;
    EXPECT_TRUE(c.failedSync(account("alice", "alice-secret", hung.port())).contains("秒内没有应答"));
    EXPECT_EQ(c.state(), before);
    EXPECT_EQ(c.sync(account()).sent, 2);

    // The server stopped at each step of the transaction, and started again.
    for (int step = 1; step <= 5; ++step) {
        work();
        const QString why = c.failedSync(account(), [&](int n) {
            if (n == step)
                pg.stop();
        });
        EXPECT_TRUE(why.contains("同步中断") || why.contains("无法连接"))
            << step << ": " << why.toStdString();
        ASSERT_TRUE(pg.restart());
        EXPECT_EQ(serverAnswers(), answered - step) << step; // nothing of this sync was written
    }
    // Stopped after the server committed, before this side kept what it reached: the next sync
    // sends the rows again, and the server still holds each once.
    work();
    c.failedSync(account(), [&](int n) {
        if (n == 6)
            throw sync::SyncError(sync::SyncError::Broken, "killed");
    });
    EXPECT_EQ(serverAnswers(), 7);

    // The connection cut at a range of points by a proxy.
    testsupport::CuttingProxy proxy(pg.port(), -1);
    work();
    c.sync(account("alice", "alice-secret", proxy.port()));
    const long whole = proxy.bytesFromServer();
    for (const int percent : {5, 20, 40, 60}) { // of the bytes before the commit's answer
        work();
        proxy.setCutAfter(whole * percent / 100);
        EXPECT_FALSE(c.failedSync(account("alice", "alice-secret", proxy.port())).isEmpty()) << percent;
    }
    EXPECT_EQ(proxy.cuts(), 4);
    proxy.setCutAfter(-1);
    const sync::SyncOutcome done = c.sync(account("alice", "alice-secret", proxy.port()));
    EXPECT_GT(done.sent, 0);
    EXPECT_EQ(serverAnswers(), answered);
    EXPECT_EQ(pg.psql("select count(distinct global_id) from quelvo.answer").trimmed().toInt(), answered);

    // Another computer gets every row once and agrees.
    other.sync(account());
    EXPECT_EQ(other.state(), c.state());

    // Tables of another version are not touched.
    pg.psql("update quelvo.sync_version set version=2");
    EXPECT_TRUE(c.failedSync(account()).contains("另一版本（第 2 版）"));
}

TEST_F(Sync, AKillAtAnyMomentOfASyncLosesNothingAndDuplicatesNothing) {
    // A hundred syncs in a process of their own, each killed (SIGKILL, as kill -9) at a random
    // moment of its run, with new work on the bank before each.
    Computer c, other;
    int answered = 0;
    const auto work = [&] {
        c.work([&](db::DataModule &dm) {
            for (int i = 0; i < 3; ++i, ++answered)
                StudySession(AnswerSource::Practice)
                    .record(dm, answer(11 + answered % 3, 101, "A", answered % 2 == 0),
                            QDateTime(QDate(2027, 3, 1), QTime(8, 0)).addSecs(60 * answered));
            writeNoteMark(dm, 21, 2, 102, QString("第 %1 次").arg(answered));
            addTreeNodes(dm, MarkKind::Note, 102);
        });
    };
    const auto syncInChild = [&](int killAfterUs) {
        const pid_t child = fork();
        if (child == 0) {
            {
                testsupport::DataModule data(c.install);
                sync::syncNow(data.dm, account(), kToday);
            }
            _exit(0);
        }
        if (killAfterUs >= 0) {
            ::usleep(useconds_t(killAfterUs));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    work();
    QElapsedTimer whole;
    whole.start();
    ASSERT_TRUE(syncInChild(-1));
    const int span = int(whole.nsecsElapsed() / 1000);
    int killed = 0;
    for (int run = 0; run < 100; ++run) {
        work();
        killed += syncInChild(int(QRandomGenerator::global()->bounded(span + span / 5))) ? 0 : 1;
    }
    std::printf("100 syncs killed at random moments within %d us: %d killed before they ended\n", span,
                killed);
    EXPECT_GT(killed, 20);
    c.sync(account());
    const auto server = [&](const QString &sql) { return pg.psql(sql).trimmed().toInt(); };
    EXPECT_EQ(server("select count(*) from quelvo.answer"), answered);
    EXPECT_EQ(server("select count(distinct global_id) from quelvo.answer"), answered);
    c.work([&](db::DataModule &dm) {
        EXPECT_EQ(testsupport::rowsAsText(dm.connection, "select count(*), count(distinct GLOBAL_ID), "
                                                         "sum(SYNCED is null) from study_answer"),
                  QStringList{QString("%1|%1|0").arg(answered)});
        EXPECT_EQ(noteMarkText(dm, 21), QString("第 %1 次").arg(answered));
    });
    other.sync(account());
    EXPECT_EQ(other.state(), c.state());
}

TEST_F(Sync, AChangeMadeAfterAnotherComputersWinsWhateverTheClocksSay) {
    // The other computer's clock runs far ahead: its favourite and exam date carry a time in 2099.
    Computer ahead, behind;
    ahead.work([&](db::DataModule &dm) {
        addMark(dm, MarkKind::Favourite, 12, 1, 101);
        addTreeNodes(dm, MarkKind::Favourite, 101);
        saveExamDate(dm, QDate(2027, 5, 1));
        dm.connection.execute("update mark_change set CHANGED_AT='2099-01-01T00:00:00.000Z'");
        dm.connection.execute(
            "update user_meta set VALUE='2099-01-01T00:00:00.000Z' where NAME='exam_date_changed'");
    });
    ahead.sync(account());
    behind.sync(account());
    // Seen here, then undone here: the removal and the new date are later than what they replace.
    behind.work([&](db::DataModule &dm) {
        EXPECT_EQ(markCount(dm, MarkKind::Favourite, 12), 1);
        removeMarks(dm, MarkKind::Favourite, 12);
        removeEmptyTreeNodes(dm, MarkKind::Favourite, 101);
        saveExamDate(dm, QDate(2027, 6, 1));
    });
    behind.sync(account());
    ahead.sync(account());
    EXPECT_EQ(ahead.state(), behind.state());
    ahead.work([&](db::DataModule &dm) {
        EXPECT_EQ(markCount(dm, MarkKind::Favourite, 12), 0);
        EXPECT_EQ(examDay(dm), QDate(2027, 6, 1));
    });
}

} // namespace
