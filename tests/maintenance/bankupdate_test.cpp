// A newer shipped bank: the user's records carried over to a fresh copy, question by question.
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/database/userschema.h"
#include "core/exam/history.h"
#include "core/maintenance/bankupdate.h"
#include "core/maintenance/examdate.h"
#include "core/records/marks.h"
#include "core/records/notes.h"
#include "core/records/study.h"
#include "model.h"
#include "support/testbank.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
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
        db::DataModule &dm = data.dm;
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

namespace {

// A bank of explicit ids over three chapters, and the user's records of every question.
const QString kEdited = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
typetitle 3 X型题
config 1 1
config 3 3
node 1 -1 0 内科学
node 10 1 0 心血管
node 101 10 1 高血压
node 102 10 1 冠心病
node 103 10 2 心衰
chapter 101
heading 1
q id=11 高血压一
+ A 甲
- B 乙
q id=12 高血压二
- A 甲
+ B 乙
q id=13 高血压三
+ A 丙
- B 丁
q id=14 高血压四
- A 丙
+ B 丁
chapter 102
heading 1
q id=21 冠心病一
+ A 戊
- B 己
q id=22 冠心病二
- A 戊
+ B 己
chapter 103
heading 3
q id=31 心衰一
+ A 甲
+ B 乙
- C 丙
q id=32 心衰二
- A 甲
+ B 乙
+ C 丙
)");

struct Question {
    qint64 table, id, tree;
    QString text;
    qint64 number; // on its chapter's page
};

std::vector<Question> questions(db::DataModule &dm) {
    std::vector<Question> out;
    for (qint64 table : {1, 2}) {
        for (const db::Result::Row q :
             dm.connection.read(QStringLiteral("select LEVEL_ID, TREE_ID, LEVEL_VALUE, LEVEL_CODE from %1")
                                    .arg(db::levelTable(table))))
            out.push_back({table, q.asInteger("LEVEL_ID"), q.asInteger("TREE_ID"), q.asString("LEVEL_VALUE"),
                           q.asInteger("LEVEL_CODE")});
    }
    return out;
}

// Records every kind of record for each question; each text-bearing record carries the text of
// the question it was made on, so that where it lands can be read back.
void recordEverything(db::DataModule &dm) {
    records::StudySession visit(records::AnswerSource::Practice);
    for (const Question &q : questions(dm)) {
        records::addMark(dm, records::MarkKind::Favourite, q.id, q.table, q.tree);
        records::addTreeNodes(dm, records::MarkKind::Favourite, q.tree);
        records::writeNoteMark(dm, q.id, q.table, q.tree, q.text);
        records::addTreeNodes(dm, records::MarkKind::Note, q.tree);
        dm.connection.execute(
            "insert into TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT) values (?,?,?)",
            {q.id, q.table, q.text});
        visit.record(dm, {{q.table, q.id}, q.tree, q.number, q.text, false}); // wrong: into the queue
    }
}

// Where each record landed: "<table>: <text it was made on> -> <text of the question it names now>",
// with the chapter it names when that is not the question's; "aside" for a record set aside.
QStringList landings(db::DataModule &dm) {
    QMap<QPair<qint64, qint64>, Question> now;
    for (const Question &q : questions(dm))
        now[{q.table, q.id}] = q;
    QStringList out;
    const auto land = [&](const QString &table, const QString &textColumn, bool chapter) {
        for (const db::Result::Row q : dm.connection.read(
                 QStringLiteral("select LEVEL_TYPE, LEVEL_ID, %1, %2 from %3 where %1 is not null")
                     .arg(textColumn, chapter ? "TREE_ID" : "NULL", table))) {
            const auto found =
                now.constFind({db::tableCodeOf(q.asInteger("LEVEL_TYPE")), q.asInteger("LEVEL_ID")});
            QString where = found == now.constEnd() ? QStringLiteral("(no question)") : found->text;
            if (chapter && found != now.constEnd() && q.value(3).toLongLong() != found->tree)
                where += QStringLiteral(" in chapter %1").arg(q.value(3).toLongLong());
            out << table + ": " + q.value(2).toString() + " -> " + where;
        }
        if (dm.connection.scalar(
                QStringLiteral("select count(*) from sqlite_master where name='orphaned_%1'").arg(table)) ==
            0)
            return;
        for (const db::Result::Row aside : dm.connection.read(
                 QStringLiteral("select %1 from orphaned_%2 where %1 is not null").arg(textColumn, table)))
            out << table + ": " + aside.value(0).toString() + " -> aside";
    };
    land("tbl_collect", "notes", true);
    land("TBL_ERROR_FEEDBACK", "FEEDBACK_CONTENT", false);
    land("study_answer", "USER_ANSWER", true);
    land("study_latest", "USER_ANSWER", true);
    out.sort();
    return out;
}

// The landings expected when every question lands on `to(text)` (empty: set aside).
QStringList expected(const QStringList &texts, const std::function<QString(const QString &)> &to) {
    QStringList out;
    for (const char *table : {"tbl_collect", "TBL_ERROR_FEEDBACK", "study_answer", "study_latest"})
        for (const QString &t : texts) {
            const QString lands = to(t);
            out << QString(table) + ": " + t + " -> " + (lands.isEmpty() ? QStringLiteral("aside") : lands);
        }
    out.sort();
    return out;
}

QString without(QString source, const QString &block) {
    EXPECT_TRUE(source.contains(block)) << block;
    return source.remove(block);
}

} // namespace

// Each realistic edit of the source, updated over a user's records: every record is read back
// by the text of the question it names.
TEST(BankUpdate, RecordsLandOnTheirOwnQuestionsAfterEverySourceEdit) {
    const QStringList texts{"高血压一", "高血压二", "高血压三", "高血压四",
                            "冠心病一", "冠心病二", "心衰一",   "心衰二"};
    const auto same = [](const QString &t) { return t; };
    struct Case {
        const char *edit;
        QString oldSource, newSource;
        std::function<QString(const QString &)> lands;
        const char *shippedSql = nullptr; // user tables the shipped bank already holds
    };
    const QString removedMid = without(kEdited, "q id=12 高血压二\n- A 甲\n+ B 乙\n");
    // The same edit on a bank numbered in file order: every later question changes its id.
    QString autoOld = kEdited, autoNew = removedMid;
    static const QRegularExpression ids(QStringLiteral("id=\\d+ "));
    autoOld.remove(ids);
    autoNew.remove(ids);
    QString moved = without(kEdited, "q id=22 冠心病二\n- A 戊\n+ B 己\n");
    moved.replace("q id=14 高血压四", "q id=22 冠心病二\n- A 戊\n+ B 己\nq id=14 高血压四");
    QString added = kEdited;
    added.replace("chapter 102\nheading 1\n", "chapter 102\nheading 1\nq id=40 冠心病新题\n+ A 新\n- B 旧\n");
    QString corrected = kEdited;
    corrected.replace("q id=13 高血压三", "q id=13 高血压叁");
    const Case cases[] = {
        {"a question removed mid-file", kEdited, removedMid,
         [](const QString &t) { return t == "高血压二" ? QString() : t; }},
        {"the same, ids given in file order", autoOld, autoNew,
         [](const QString &t) { return t == "高血压二" ? QString() : t; }},
        {"a chapter removed", kEdited,
         without(
             without(kEdited, "node 102 10 1 冠心病\n"),
             "chapter 102\nheading 1\nq id=21 冠心病一\n+ A 戊\n- B 己\nq id=22 冠心病二\n- A 戊\n+ B 己\n"),
         [](const QString &t) { return t.startsWith("冠心病") ? QString() : t; }},
        {"a question's text corrected", kEdited, corrected,
         [](const QString &t) { return t == "高血压三" ? QStringLiteral("高血压叁") : t; }},
        {"a question moved to another chapter", kEdited, moved, same},
        {"a new question added", kEdited, added, same},
        {"the shipped bank holds empty study tables", kEdited, kEdited, same,
         "CREATE TABLE study_answer (SESSION_ID INTEGER, SOURCE INTEGER, LEVEL_TYPE INTEGER, LEVEL_ID "
         "INTEGER, "
         "TREE_ID INTEGER, PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, ANSWERED_AT TEXT);"
         "CREATE TABLE study_latest (TREE_ID INTEGER, LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, PROBLEM_NO "
         "INTEGER, "
         "USER_ANSWER TEXT, IS_RIGHT INTEGER, ANSWERED_AT TEXT, PRIMARY KEY (TREE_ID, LEVEL_TYPE, LEVEL_ID));"
         "CREATE TABLE exam_attempt (ATTEMPT_ID INTEGER PRIMARY KEY, HANDED_IN TEXT, TITLE_LEVEL INTEGER, "
         "POINTS "
         "REAL, POSSIBLE REAL);"},
        {"the shipped bank holds a user table of other columns", kEdited, kEdited, same,
         "CREATE TABLE study_review (QUESTION INTEGER, NEXT TEXT); insert into study_review values (11, "
         "'x');"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit);
        testsupport::Install install;
        QTemporaryDir shippedDir;
        const QString user = bankOf(c.oldSource, 100, install.bankFile());
        qint64 attempts = 0;
        {
            testsupport::DataModule data(install);
            recordEverything(data.dm);
            exam::recordAttempt(data.dm, exam::TitleLevel::AssociateSenior, {exam::ScoreRow{}},
                                QDateTime::currentDateTime());
            attempts = data.count("select count(*) from exam_attempt");
            ASSERT_EQ(landings(data.dm), expected(texts, same));
        }
        const QString shipped = bankOf(c.newSource, 200, shippedDir.path() + "/new.db3");
        if (c.shippedSql) {
            db::Connection s("shipped");
            db::openBank(s, shipped, testsupport::kKey);
            s.execute(QString::fromUtf8(c.shippedSql));
        }
        const maintenance::BankUpdate u = maintenance::updateUserBank(shipped, user, testsupport::kKey);
        ASSERT_EQ(u.outcome, maintenance::BankUpdate::Updated) << u.reason;
        testsupport::DataModule data(install);
        EXPECT_EQ(landings(data.dm), expected(texts, c.lands));
        EXPECT_EQ(data.count("select count(*) from exam_attempt"), attempts);
        // A reopened chapter colours the card button of each answer's question as numbered now.
        EXPECT_EQ(
            data.count("select count(*) from study_latest l where PROBLEM_NO is not (select LEVEL_CODE "
                       "from ICOM_RADIO_LEVEL_TABLE q where q.LEVEL_ID=l.LEVEL_ID) and LEVEL_TYPE=1 or "
                       "PROBLEM_NO is not "
                       "(select LEVEL_CODE from ICOM_CHECK_LEVEL_TABLE q where q.LEVEL_ID=l.LEVEL_ID) and "
                       "LEVEL_TYPE=2"),
            0);
        // Every favourite and queued question is one of the bank's, in the chapter shown for it.
        for (const char *table : {"tbl_collect", "study_review"})
            EXPECT_EQ(
                data.count(
                    QStringLiteral("select count(*) from %1 r where not exists (select 1 from "
                                   "ICOM_RADIO_LEVEL_TABLE q where r.LEVEL_TYPE=1 and q.LEVEL_ID=r.LEVEL_ID "
                                   "and q.TREE_ID=r.TREE_ID) and not exists (select 1 from "
                                   "ICOM_CHECK_LEVEL_TABLE q where r.LEVEL_TYPE=2 and "
                                   "q.LEVEL_ID=r.LEVEL_ID and q.TREE_ID=r.TREE_ID)")
                        .arg(table)),
                0)
                << table;
        // Each kind's tree holds the chapters of its marks and nothing the question tree lacks.
        EXPECT_EQ(
            data.count("select count(*) from (select distinct FUNCTION_TYPE, TREE_ID from tbl_collect) m "
                       "where not exists (select 1 from COLLECT_TREE t where t.FUNCTION_TYPE=m.FUNCTION_TYPE "
                       "and t.TREE_ID=m.TREE_ID)"),
            0);
        EXPECT_EQ(data.count("select count(*) from COLLECT_TREE where TREE_ID not in (select TREE_ID from "
                             "ICOM_QUESTION_TREE_TABLE)"),
                  0);
        // The message counts what was set aside, by what it is.
        qint64 aside = 0;
        for (const QString &t : texts)
            aside += c.lands(t).isEmpty() ? 1 : 0;
        if (aside > 0)
            EXPECT_TRUE(u.orphanedText().contains(QStringLiteral("答题记录 %1 条").arg(aside)))
                << u.orphanedText();
        else
            EXPECT_EQ(u.orphaned(), 0) << u.orphanedText();
    }
}
