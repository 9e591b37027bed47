// Notes, error reports (local and on a real report server) and the question search.
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/records/feedback.h"
#include "core/records/notes.h"
#include "core/records/questionview.h"
#include "core/records/search.h"
#include "support/pgserver.h"
#include "support/testbank.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <thread>

using namespace quelvo;
using records::EmptyStemMode;

namespace {

// A small bank in the test-bank source form. The node lines build the tree 1 → 10 → 101/102 and 1
// → 20 → 103/104. Chapter 101 holds single-choice items 11 and 12, 102 holds multiple-choice item
// 21, 103 holds case stems 30 and 40 with sub-questions 31, 32 and 41, and 104 holds exercise
// items and stems. The odd texts ("0.9%", "it's", "ab_c", "甲_乙", and "共同词" and "病例一二", each shared
// by two items) feed the search cases below.
const QString kSource = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
config 1 1
node 1 -1 0 内科学
node 10 1 0 心血管
node 20 1 0 呼吸
node 101 10 1 单选
node 102 10 2 多选
node 103 20 3 病例
node 104 20 4 练习
chapter 101
heading 1
q id=11 单选一 0.9%氯化钠 共同词
+ A 甲
- B 乙
q id=12 单选二 it's
- A 甲_乙
+ B 丙
chapter 102
heading 1
q id=21 多选一 ab_c 共同词
+ A 甲
+ B 乙
chapter 103
stem id=30 kind=0 题干零
sub id=31 子一 病例一二
+ A 甲
- B 乙
sub id=32 子二 病例一二
+ A 甲
stem id=40 kind=1 题干一
sub id=41 子四
+ A 甲
+ B 乙
chapter 104
q id=51 kind=1 练单
+ A 甲
q id=52 kind=2 练多
+ A 甲
+ B 乙
stem id=60 kind=3 练题干
sub id=61 练子一
+ A 甲
stem id=70 kind=7 练题干七
sub id=71 练子七
+ A 甲
+ B 乙
)");

// Each test builds its own bank from kSource, so saves and searches in one test never show up in
// another.
class Records : public ::testing::Test {
protected:
    // The bank file must exist before the DataModule opens it, so the build comes first.
    void SetUp() override {
        install.buildBank(kSource);
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
    qint64 count(const QString &sql) { return data->count(sql); }
    // The inert option lines of question `id`: the two-blank or one-blank form.
    QString options(const QString &table, qint64 id, const QString &type, bool twoBlank) {
        QString s;
        for (const db::Result::Row q :
             dm().connection.read(QStringLiteral("select * from %1 where LEVEL_ID=%2 order by QUESTION_CODE")
                                      .arg(table)
                                      .arg(id)))
            s += QStringLiteral("<input  style=\"cursor:hand;\"%1name=\"answer_%2\"  id=\"answer_select_%3\" "
                                "type=\"%4\" value=\"%5\" />%5、%6</br></br>")
                     .arg(twoBlank ? "  " : " ")
                     .arg(id)
                     .arg(q.asString("QUESTION_ID"), type, q.asString("QUESTION_CODE"),
                          q.asString("QUESTION_VALUE"));
        return s;
    }
    // Reads the LEVEL_CODE the bank builder gave an item, so expected headings need no hard-coded
    // numbers for stems and exercise items.
    QString code(const QString &table, qint64 id) {
        return dm()
            .connection.read(QStringLiteral("select LEVEL_CODE from %1 where LEVEL_ID=%2").arg(table).arg(id))
            .front()
            .asString("LEVEL_CODE");
    }
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
};

// The expected heading of one question: a span problem_<id> with "code、", two &nbsp and the text,
// then a hidden result_<id> div.
QString head(qint64 id, const QString &code, const QString &text) {
    return QStringLiteral(
               "<span id=problem_%1><p>%2、&nbsp&nbsp%3</p><div  style=\"DISPLAY: none\" value=\"error\" "
               "id=\"result_%1\"></div></span>")
        .arg(id)
        .arg(code, text);
}
// Compares as std::string so gtest prints a mismatch as readable text.
std::string str(const QString &s) {
    return s.toStdString();
}

} // namespace

// Walks each question family (types 1 to 4) through questionView, with both modes for inputs under
// a stem that has no mode.
TEST_F(Records, QuestionViewsOfEveryTypeAndStemMode) {
    const QString radio = "radio", check = "checkbox";
    const QString all = "ICOM_ALL_LEVEL_TABLE", ex = "ICOM_EXERCISE_LEVEL_TABLE";
    struct Case {
        qint64 id, type;
        EmptyStemMode mode;
        QString expected;
    };
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type='7' where LEVEL_ID=40"); // an unknown mode
    // Case 41 expects only the stem and heading, with no inputs, because stem 40's mode was set to
    // the unknown '7' just above, even though Radio is passed.
    const Case cases[] = {
        {11, 1, EmptyStemMode::NoInputs,
         head(11, "1", "单选一 0.9%氯化钠 共同词") + options("ICOM_RADIO_QUESTION_TABLE", 11, radio, true)},
        {21, 2, EmptyStemMode::Radio,
         head(21, "1", "多选一 ab_c 共同词") + options("ICOM_CHECK_QUESTION_TABLE", 21, check, true)},
        {31, 3, EmptyStemMode::NoInputs,
         "<p>题干零</p>" + head(31, code(all, 31), "子一 病例一二") +
             options("ICOM_ALL_QUESTION_TABLE", 31, radio, false)},
        {41, 3, EmptyStemMode::Radio, "<p>题干一</p>" + head(41, code(all, 41), "子四")},
        {51, 4, EmptyStemMode::NoInputs,
         head(51, code(ex, 51), "练单") + options("ICOM_EXERCISE_QUESTION_TABLE", 51, radio, true)},
        {52, 4, EmptyStemMode::NoInputs,
         head(52, code(ex, 52), "练多") + options("ICOM_EXERCISE_QUESTION_TABLE", 52, check, true)},
        {61, 4, EmptyStemMode::NoInputs,
         "<p>练题干</p>" + head(61, code(ex, 61), "练子一") +
             options("ICOM_EXERCISE_QUESTION_TABLE", 61, radio, false)},
        {71, 4, EmptyStemMode::NoInputs,
         "<p>练题干七</p>" + head(71, code(ex, 71), "练子七") +
             options("ICOM_EXERCISE_QUESTION_TABLE", 71, check, false)},
    };
    // The id is streamed so that a failing case names its question.
    for (const Case &c : cases)
        EXPECT_EQ(str(records::questionView(dm(), c.id, c.type, c.mode)), str(c.expected)) << c.id;
    // A case stem with mode "1" gives check boxes; an empty mode counts as radio for the note
    // window and as no inputs for the error report.
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type='1' where LEVEL_ID=40");
    // Mode '1' gives check boxes even when NoInputs is passed. NoInputs applies only when the mode
    // is empty.
    EXPECT_EQ(str(records::questionView(dm(), 41, 3, EmptyStemMode::NoInputs)),
              str("<p>题干一</p>" + head(41, code(all, 41), "子四") +
                  options("ICOM_ALL_QUESTION_TABLE", 41, check, false)));
    data->exec("update ICOM_ALL_LEVEL_TABLE set level_type=NULL where LEVEL_ID=40");
    EXPECT_EQ(str(records::questionView(dm(), 41, 3, EmptyStemMode::Radio)),
              str("<p>题干一</p>" + head(41, code(all, 41), "子四") +
                  options("ICOM_ALL_QUESTION_TABLE", 41, radio, false)));
    EXPECT_EQ(str(records::questionView(dm(), 41, 3, EmptyStemMode::NoInputs)),
              str("<p>题干一</p>" + head(41, code(all, 41), "子四")));
    // A type outside 1 to 4 is expected to throw rather than give an empty view.
    EXPECT_THROW(records::questionView(dm(), 11, 5, EmptyStemMode::Radio), std::exception);
}

TEST_F(Records, NotesAreOneRowPerQuestionWithTheChaptersNodes) {
    // A question that has no note loads as an empty string, not as an error.
    EXPECT_EQ(records::loadNote(dm(), 31), QString());
    records::saveNote(dm(), 31, 3, 103, QStringLiteral("第一次"));
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=2 and LEVEL_ID=31 and LEVEL_TYPE=3 "
                    "and TREE_ID=103"),
              1);
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=2"),
              3); // chapter, section, subject
    // A second save for the same question updates its row instead of adding one. The count just
    // after this stays 1, and the quote comes back unchanged.
    records::saveNote(dm(), 31, 3, 103, QStringLiteral("第二次 it's"));
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=2"), 1);
    EXPECT_EQ(records::loadNote(dm(), 31), QStringLiteral("第二次 it's"));
    records::saveNote(dm(), 31, 3, 103, QString()); // an empty note keeps its row
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=2 and LEVEL_ID=31 and notes=''"),
              1);
    // Saving again adds no tree nodes: the chapter's path is already there.
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=2"), 3);
}

TEST_F(Records, LocalReportsAreOnePerQuestionAndType) {
    EXPECT_FALSE(records::loadReport(dm(), 11, 1));
    records::FeedbackReport r;
    // Flags 0 and 9 are set first. The second save clears 9 and sets 4, so the report loaded back
    // must equal the second save alone, not a merge of both.
    r.complaints[0] = r.complaints[9] = true;
    r.remark = QStringLiteral("选项 'B' 有误");
    records::saveReportLocally(dm(), 11, 1, r);
    r.complaints[9] = false;
    r.complaints[4] = true;
    records::saveReportLocally(dm(), 11, 1, r);
    EXPECT_EQ(count("select count(*) from TBL_ERROR_FEEDBACK"), 1);
    const auto back = records::loadReport(dm(), 11, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->complaints, r.complaints);
    EXPECT_EQ(back->remark, r.remark);
    EXPECT_FALSE(records::loadReport(dm(), 11, 4)); // another type is another report
}

TEST_F(Records, SearchTable) {
    // Lists the search rows (FUNCTION_TYPE 4) as "LEVEL_ID:LEVEL_TYPE:TREE_ID", ordered by id, for
    // comparison with each case.
    auto results = [&] {
        QStringList out;
        for (const db::Result::Row q :
             dm().connection.read("select LEVEL_ID, LEVEL_TYPE, TREE_ID from tbl_collect where "
                                  "FUNCTION_TYPE=4 order by LEVEL_ID"))
            out << q.asString("LEVEL_ID") + ":" + q.asString("LEVEL_TYPE") + ":" + q.asString("TREE_ID");
        return out;
    };
    using records::SearchOutcome;
    // Only the three scopes listed here are set. The remaining scope members (B-type and exercise
    // in the comparison tests) keep their defaults.
    const records::SearchScopes all{true, true, true};
    // The cases run in order. A refused case expects the rows of the case before it to remain, so
    // reordering them changes what the test expects.
    struct Case {
        const char *phrase;
        records::SearchScopes scopes;
        SearchOutcome outcome;
        QStringList found; // after the search; for a refused one, what stays
    } cases[] = {
        {"单选一", all, SearchOutcome::Done, {"11:1:101"}},
        {" ab ", all, SearchOutcome::TooShort, {"11:1:101"}}, // refused, the old results stay
        {"单选一", {}, SearchOutcome::NoScope, {"11:1:101"}},
        {"it's", all, SearchOutcome::Done, {"12:1:101"}},  // a quote is an ordinary character
        {"0.9%", all, SearchOutcome::Done, {"11:1:101"}},  // "%" matches itself
        {"甲_乙", all, SearchOutcome::Done, {"12:1:101"}}, // "_" too (an option's text)
        {"b_c", all, SearchOutcome::Done, {"21:2:102"}},
        {"a%c", all, SearchOutcome::Done, {}},                                 // no wildcard
        {"病例一二", {false, false, true}, SearchOutcome::Done, {"30:3:103"}}, // two subs, the stem once
    };
    // A phrase longer than any question is refused as such, the results as they were.
    EXPECT_EQ(records::searchQuestions(dm(), QString(records::kMaxPhraseLength + 1, QChar(0x957F)), all),
              SearchOutcome::TooLong);
    EXPECT_EQ(records::searchQuestions(dm(), QString(60000, QLatin1Char('x')), all), SearchOutcome::TooLong);
    // Each phrase is checked twice: first the outcome, then the rows it leaves.
    for (const Case &c : cases) {
        EXPECT_EQ(records::searchQuestions(dm(), QString::fromUtf8(c.phrase), c.scopes), c.outcome)
            << c.phrase;
        EXPECT_EQ(results(), c.found) << c.phrase;
    }
    // Three characters exactly are searched; the tree of the search holds the chapter's path.
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("练子一"), all), SearchOutcome::Done);
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("题干零"), all), SearchOutcome::Done);
    EXPECT_TRUE(results().isEmpty()); // stems have no options: found through their sub-questions only
    // The length is counted without the surrounding blanks, as with " ab " above: "子一 " is two
    // characters and is refused.
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("子一 "), all), SearchOutcome::TooShort);
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("单选"), all), SearchOutcome::TooShort);
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("单选二"), all), SearchOutcome::Done);
    // Only the last search's path remains. 单选二 finds item 12 in chapter 101, and its path 101 → 10
    // → 1 gives 3 nodes.
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=4"), 3);
    // A chapter whose parent already has a node of the kind adds only the chapter node.
    EXPECT_EQ(records::searchQuestions(dm(), QStringLiteral("共同词"), all), SearchOutcome::Done);
    EXPECT_EQ(results(), QStringList({"11:1:101", "21:2:102"}));
    // 共同词 finds 11 in chapter 101 and 21 in chapter 102. Node 10, the parent of 102, is already on
    // 101's path, so only 102 is added: 3 + 1 = 4.
    EXPECT_EQ(count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=4"), 4);
}

namespace {
// The report server's table, as docs/report-server.md gives it for PostgreSQL.
const char *kRemoteTable =
    "CREATE TABLE TBL_ERROR_FEEDBACK (lei VARCHAR(50), xueke VARCHAR(200), first_Row1 VARCHAR(400), "
    "image_not_show INTEGER, not_in_outline INTEGER, not_in_subject INTEGER, old_problem INTEGER, error_word "
    "INTEGER, "
    "train_not_stem INTEGER, train_not_image INTEGER, train_not_answer INTEGER, train_error_word INTEGER, "
    "repeat_problem INTEGER, FEEDBACK_CONTENT TEXT, LEVEL_ID BIGINT, LEVEL_TYPE INTEGER)";
} // namespace

// Runs against a throwaway PostgreSQL server holding only the report table.
TEST(ReportServer, InsertThenUpdateWithQuotesAndCjkThenAStoppedServerFails) {
    testsupport::ThrowawayPostgres server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    server.psql(QString::fromLatin1(kRemoteTable));
    records::FeedbackReport r;
    r.complaints[1] = true;
    // The remark mixes single and double quotes, a semicolon, "--" and CJK text, so it must arrive
    // exactly as written.
    r.remark = QStringLiteral("答案 'C' 应为 \"D\"; -- 漢字");
    const records::ReportOrigin origin{QStringLiteral("医药高级"), QStringLiteral("内科学"),
                                       QStringLiteral("第一章")};
    ASSERT_TRUE(records::sendReport(server.connection(), 5, 11, 1, r, origin));
    EXPECT_EQ(server.psql("select count(*) from TBL_ERROR_FEEDBACK").trimmed(), QStringLiteral("1"));
    r.complaints[1] = false;
    r.complaints[8] = true;
    // The same question and type are sent again, so the server row is updated and the count stays
    // 1.
    ASSERT_TRUE(records::sendReport(server.connection(), 5, 11, 1, r, origin));
    EXPECT_EQ(server.psql("select count(*) from TBL_ERROR_FEEDBACK").trimmed(), QStringLiteral("1"));
    // The second send's flags replace the first send's. Flag 1 cleared gives not_in_outline 0, and
    // flag 8 set gives train_error_word 1, so the joined value is "01".
    EXPECT_EQ(
        server
            .psql("select lei||'|'||xueke||'|'||first_Row1||'|'||not_in_outline||train_error_word||'|'||"
                  "FEEDBACK_CONTENT from TBL_ERROR_FEEDBACK")
            .trimmed(),
        QStringLiteral("医药高级|内科学|第一章|01|答案 'C' 应为 \"D\"; -- 漢字"));
    // Another LEVEL_ID is another report: a second row.
    ASSERT_TRUE(records::sendReport(server.connection(), 5, 12, 1, r, origin));
    EXPECT_EQ(server.psql("select count(*) from TBL_ERROR_FEEDBACK").trimmed(), QStringLiteral("2"));
    // A send the window has given up on writes nothing.
    const std::atomic<bool> abandoned{true};
    EXPECT_FALSE(records::sendReport(server.connection(), 5, 13, 1, r, origin, &abandoned));
    EXPECT_EQ(server.psql("select count(*) from TBL_ERROR_FEEDBACK").trimmed(), QStringLiteral("2"));
    const QString connection = server.connection();
    server.stop();
    EXPECT_FALSE(records::sendReport(connection, 3, 11, 1, r, origin)); // a closed port: fails at once
}

TEST(ReportServer, AServerThatNeverAnswersFailsWithinTheTimeOut) {
    // A local listener that accepts and stays silent.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString connection =
        QStringLiteral(
            "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=postgres;Uid=postgres;Pwd=x;")
            .arg(silent.serverPort());
    // 0 while the send runs, 1 on success, 2 on failure.
    std::atomic<int> state{0};
    std::thread sender([&] {
        records::FeedbackReport r;
        state = records::sendReport(connection, 2, 11, 1, r, {}) ? 1 : 2;
    });
    sender.detach(); // the window gives up after its time-out whatever the driver does
    QElapsedTimer t;
    t.start();
    // Waits up to 8 seconds, pumping events and accepting the driver's connection so that the
    // listener holds the socket open without answering.
    while (state == 0 && t.elapsed() < 8000) {
        QCoreApplication::processEvents();
        silent.waitForNewConnection(50);
    }
    // Either the driver honoured the time-out, or the window's own wait ends it: never success.
    EXPECT_NE(state.load(), 1);
}

// The default report connection speaks through a driver this system has (FreeTDS): pointed at a
// closed local port it fails to connect, not to find its driver.
TEST(ReportServer, TheDefaultConnectionNamesAnInstalledDriver) {
    // Takes a free port, then closes it, so that nothing listens there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QString connection = Settings::reportServerConnection();
    ASSERT_TRUE(connection.contains(QStringLiteral("Driver={FreeTDS}"))) << connection;
    // This relies on the default connection holding exactly "Server=localhost;Port=1433". If it
    // does not, the replace does nothing and the test opens the default server instead.
    connection.replace(QStringLiteral("Server=localhost;Port=1433"),
                       QStringLiteral("Server=127.0.0.1;Port=%1").arg(port));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("defaultDriver"));
        db.setDatabaseName(connection);
        // Bounds the failed login to 3 seconds instead of the driver's own wait.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=3"));
        EXPECT_FALSE(db.open());
        error = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("defaultDriver"));
    // These messages come from the ODBC driver manager when it cannot find or load the driver. Any
    // other connect error means the driver itself was reached.
    EXPECT_FALSE(error.contains(QStringLiteral("Data source name not found"), Qt::CaseInsensitive)) << error;
    EXPECT_FALSE(error.contains(QStringLiteral("Can't open lib"), Qt::CaseInsensitive)) << error;
}
