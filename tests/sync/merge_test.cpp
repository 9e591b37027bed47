// Records between two computers: two installations of one bank exchange records files both ways
// after working apart, and end with the same rows and the same review queue; the queue worked out
// from the log is the one kept as the answers came; a records file is private and refused when it
// is not one of this subject.
#include "core/database/connection.h"
#include "core/database/datamodule.h"
#include "core/maintenance/examdate.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "core/sync/recordsfile.h"
#include "support/testbank.h"
#include "sync/computers.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::records;
using namespace synctest;

namespace {

GradedAnswer answer(qint64 type, qint64 id, qint64 tree, qint64 number, const QString &letters, bool right) {
    return GradedAnswer{QuestionKey{type, id}, tree, number, letters, right};
}

sync::MergeReport carry(Computer &from, Computer &to, const QString &file) {
    from.work([&](db::DataModule &dm) { sync::exportRecords(dm, file); });
    sync::MergeReport r;
    to.work([&](db::DataModule &dm) { r = sync::importRecords(dm, file, kToday); });
    return r;
}

TEST(RecordsFile, TwoComputersThatWorkedApartEndWithTheSameRecordsAndQueue) {
    Computer home, hospital;
    QTemporaryDir dir;
    const QString file = dir.filePath("records.qrec");
    const QDateTime d1(QDate(2027, 3, 1), QTime(20, 0)), d2(QDate(2027, 3, 2), QTime(8, 0)),
        d3(QDate(2027, 3, 2), QTime(20, 0)), d4(QDate(2027, 3, 3), QTime(8, 0));

    home.work([&](db::DataModule &dm) {
        saveExamDate(dm, QDate(2027, 5, 1));
        StudySession(AnswerSource::Practice).record(dm, answer(1, 11, 101, 1, "B", false), d1);
        addMark(dm, MarkKind::Favourite, 12, 1, 101);
        addTreeNodes(dm, MarkKind::Favourite, 101);
        writeNoteMark(dm, 21, 2, 102, "先记下");
        addTreeNodes(dm, MarkKind::Note, 102);
    });
    carry(home, hospital, file);

    // Apart: each answers the same question on interleaved days, the hospital removes the
    // favourite while home edits the note, and both move the exam date (the hospital last).
    hospital.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Review).record(dm, answer(1, 11, 0, 1, "A", true), d2);
        StudySession(AnswerSource::Practice).record(dm, answer(1, 13, 101, 3, "A", false), d2);
        removeMarks(dm, MarkKind::Favourite, 12);
        removeEmptyTreeNodes(dm, MarkKind::Favourite, 101);
    });
    home.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Mistakes).record(dm, answer(1, 11, 101, 1, "B", false), d3);
        writeNoteMark(dm, 21, 2, 102, "改过的笔记");
        addToReview(dm, QuestionKey{1, 12}, 101, d3);
        saveExamDate(dm, QDate(2027, 4, 20));
    });
    hospital.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Practice).record(dm, answer(1, 11, 101, 1, "A", true), d4);
        saveExamDate(dm, QDate(2027, 4, 25));
    });

    const sync::MergeReport toHospital = carry(home, hospital, file);
    const sync::MergeReport toHome = carry(hospital, home, file);
    EXPECT_GT(toHospital.added, 0);
    EXPECT_GT(toHome.added, 0);
    const QStringList a = home.rows();
    EXPECT_EQ(home.state(), hospital.state());
    // What was kept: four answers to question 11 from both sides, the note as edited, no
    // favourite (its removal travelled as a tombstone), the later exam date, and question 12
    // queued through 加入复习 on the one side.
    EXPECT_EQ(home.answerRows().size(), 5);
    home.work([&](db::DataModule &dm) {
        EXPECT_EQ(markCount(dm, MarkKind::Favourite, 12), 0);
        EXPECT_EQ(noteMarkText(dm, 21), "改过的笔记");
        EXPECT_EQ(examDay(dm), QDate(2027, 4, 25));
        EXPECT_TRUE(reviewState(dm, {1, 12}));
        EXPECT_EQ(reviewState(dm, {1, 11})->reps, 4);
        EXPECT_EQ(reviewState(dm, {1, 11})->lapses, 2);
    });

    // Taking the same file again changes nothing and duplicates nothing.
    const sync::MergeReport again = carry(hospital, home, file);
    EXPECT_EQ(again.added + again.updated + again.conflicts, 0);
    EXPECT_EQ(home.rows(), a);
}

TEST(RecordsFile, TheQueueWorkedOutFromTheLogIsTheOneKeptAsTheAnswersCame) {
    Computer c;
    c.work([&](db::DataModule &dm) {
        saveExamDate(dm, QDate(2027, 4, 1));
        const QDateTime t0(QDate(2027, 3, 1), QTime(9, 0));
        // Wrong, right over days (until mastered), a visit regraded, B-type-free sequences of
        // three questions, and a request for one never missed.
        const struct {
            int day;
            qint64 id;
            bool right;
        } steps[] = {{0, 11, false}, {1, 11, true}, {4, 11, true},  {9, 11, true}, {0, 13, false},
                     {0, 13, false}, {2, 13, true}, {3, 13, false}, {5, 13, true}};
        for (const auto &s : steps)
            StudySession(AnswerSource::Practice)
                .record(dm, answer(1, s.id, 101, 1, s.right ? "B" : "A", s.right), t0.addDays(s.day));
        StudySession(AnswerSource::Practice).record(dm, answer(1, 12, 101, 2, "B", true), t0);
        addToReview(dm, QuestionKey{1, 12}, 101, t0.addSecs(60));
        StudySession(AnswerSource::Review).record(dm, answer(1, 12, 0, 1, "B", true), t0.addDays(3));
        StudySession visit(AnswerSource::Practice);
        visit.record(dm, answer(2, 21, 102, 1, "A", false), t0.addDays(6));
        visit.record(dm, answer(2, 21, 102, 1, "AB", true), t0.addDays(6));

        const QStringList kept =
            testsupport::rowsAsText(dm.connection, "select * from study_review order by 1, 2");
        ASSERT_EQ(kept.size(), 3); // 21: regraded right in its visit, never missed
        dm.connection.execute("delete from study_review");
        EXPECT_EQ(rebuildQueue(dm, {{1, 11}, {1, 12}, {1, 13}, {2, 21}}, t0.addDays(9).date()), 3);
        EXPECT_EQ(testsupport::rowsAsText(dm.connection, "select * from study_review order by 1, 2"), kept);
    });
}

TEST(RecordsFile, TheFileIsPrivateAndOnlyARecordsFileOfThisSubjectIsTaken) {
    Computer c;
    QTemporaryDir dir;
    const QString file = dir.filePath("records.qrec");
    c.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Practice).record(dm, answer(1, 11, 101, 1, "B", false));
        EXPECT_EQ(sync::exportRecords(dm, file), 1);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_FALSE(QFileInfo::exists(file + ".part"));

        const auto refused = [&](const QString &path, const QString &words) {
            try {
                sync::importRecords(dm, path);
                ADD_FAILURE() << "taken: " << path;
            } catch (const db::DbError &e) {
                EXPECT_TRUE(e.message().contains(words)) << e.message();
            }
        };
        refused(dir.filePath("missing.qrec"), "找不到文件");
        refused(c.install.bankFile(), "不是学习记录文件");
        QFile junk(dir.filePath("junk.qrec"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        refused(junk.fileName(), "不是学习记录文件");
        // Another subject's records name other questions.
        dm.connection.execute("attach database ? as other key ''", {file});
        dm.connection.execute("update other.records_meta set VALUE='xyz' where NAME='bank'");
        dm.connection.execute("detach database other");
        refused(file, "另一科目");
        // A folder that cannot be written: the message names the file, and nothing is left.
        EXPECT_THROW(sync::exportRecords(dm, "/proc/no/such/records.qrec"), db::DbError);
        // The bank is still usable after each refusal.
        EXPECT_EQ(testsupport::rowsAsText(dm.connection, "select count(*) from study_answer"),
                  QStringList{"1"});
    });
}

TEST(RecordsFile, AnExamDateSetBeforeChangesWereStampedTravelsAndLosesToAnyLaterChange) {
    Computer old, other;
    QTemporaryDir dir;
    const QString file = dir.filePath("records.qrec");
    // A bank of the version before the stamps, with an exam date: opened again, it is brought up.
    old.work([&](db::DataModule &dm) {
        saveExamDate(dm, QDate(2027, 5, 1));
        dm.connection.execute("delete from user_meta where NAME in ('exam_date_changed', 'exam_date_sent')");
        dm.connection.execute("update user_meta set VALUE='5' where NAME='user_schema'");
    });
    carry(old, other, file);
    other.work([&](db::DataModule &dm) { EXPECT_EQ(examDay(dm), QDate(2027, 5, 1)); });
    other.work([&](db::DataModule &dm) { saveExamDate(dm, QDate(2027, 6, 1)); });
    carry(other, old, file);
    old.work([&](db::DataModule &dm) { EXPECT_EQ(examDay(dm), QDate(2027, 6, 1)); });
}

TEST(RecordsFile, AnAnswerChangedAfterAMergeKeepsTheOtherComputersAnswers) {
    Computer home, hospital;
    QTemporaryDir dir;
    const QString file = dir.filePath("records.qrec");
    const QDateTime t0(QDate(2027, 3, 1), QTime(8, 0)), t1(QDate(2027, 3, 3), QTime(8, 0));
    hospital.work([&](db::DataModule &dm) {
        StudySession(AnswerSource::Practice).record(dm, answer(1, 11, 101, 1, "A", false), t0);
        StudySession(AnswerSource::Review).record(dm, answer(1, 11, 0, 1, "B", true), t0.addDays(1));
        sync::exportRecords(dm, file);
    });
    testsupport::DataModule data(home.install);
    db::DataModule &dm = data.dm;
    // A visit at home answers, the hospital's answers arrive meanwhile, then the visit regrades.
    StudySession visit(AnswerSource::Practice);
    visit.record(dm, answer(1, 11, 101, 1, "A", false), t1);
    sync::importRecords(dm, file, t1.date());
    visit.record(dm, answer(1, 11, 101, 1, "B", true), t1.addSecs(30));
    const QStringList kept = testsupport::rowsAsText(dm.connection, "select * from study_review");
    // The state the log gives: the hospital's two answers and the visit's counted one.
    dm.connection.execute("delete from study_review");
    rebuildQueue(dm, {{1, 11}}, t1.date());
    EXPECT_EQ(testsupport::rowsAsText(dm.connection, "select * from study_review"), kept);
    EXPECT_EQ(reviewState(dm, {1, 11})->reps, 3);
}

} // namespace
