/*
 * Tests the qbank library and its command-line tool: text sources are parsed into a Bank,
 * validated, written to and read from encrypted bank files, given ids, and checked against a
 * previous bank. Library tests call parse, validate, readBank, writeBank, assignIds and
 * checkIdsAgainst directly. Tool tests start QBANK_EXE as a child process and judge it by exit
 * code, standard error text and the files left on disk. The helpers below filter and format
 * validation problems, run the tool with a time limit, write raw bytes and probe a damaged
 * database file. Each test makes its own temporary folder or Install, so tests share no files.
 */
#include "support/testbank.h"

#include "core/pages/pageshell.h"
#include "core/practice/builders.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace qbank;

namespace {

// Problems other than the exam-paper size checks (the tiny bank is too small for a paper).
std::vector<Problem> contentProblems(const Bank &b) {
    std::vector<Problem> out;
    // Keeps every problem whose place is not "exam papers", in the order validate returned them.
    for (const Problem &p : validate(b))
        if (p.at.where != "exam papers")
            out.push_back(p);
    return out;
}

// One problem per line as "place: text"; the check at the end of the last test depends on this,
// matching an expected problem at the start of the string or just after a line break.
QString dump(const std::vector<Problem> &ps) {
    QString s;
    for (const Problem &p : ps)
        s += p.at.str() + ": " + p.text + "\n";
    return s;
}

// The defaults, exit -1 and empty err, are what a run that did not finish yields; no case expects
// -1, so a hung tool fails its case instead of passing.
struct ToolRun {
    int exit = -1;
    QString err;
};

// Waits at most 60 seconds and keeps only standard error; standard output is not read here, so
// tests that need it start their own QProcess.
ToolRun qbankRun(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(QBANK_EXE), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written; an empty array still counts as
    // written, which the synth cases below rely on for their empty t.qb.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The rows of `table` a reader gets before a read error, or -1 when the table reads to its end.
int rowsBeforeReadError(const QString &file, const char *table) {
    sqlite3 *db = nullptr;
    // The key is set before any statement, because SQLCipher cannot read even the schema without
    // it; a wrong key shows up as the -2 result below.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = testsupport::kKey.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_stmt *s = nullptr;
    int rows = 0;
    // Walking by rowid reads the table's pages in order, so a damaged page stops the step loop
    // partway; when the schema page itself is unreadable, prepare fails first.
    if (sqlite3_prepare_v2(db, QByteArray("select LEVEL_ID from ") + table + " order by rowid", -1, &s,
                           nullptr) != SQLITE_OK) {
        rows = -2; // the schema itself did not read
    } else {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            ++rows;
        // Only SQLITE_DONE means the whole table was read; any other code keeps rows as the count
        // before the error, which is 0 when the first page read fails.
        if (rc == SQLITE_DONE)
            rows = -1;
    }
    // Runs on every path, including a failed prepare, where s is still null.
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return rows;
}

} // namespace

TEST(BankSource, TinySampleIsCleanAndNumberedInPageOrder) {
    const Bank b = testsupport::parse(testsupport::tinySource());
    const auto problems = contentProblems(b);
    EXPECT_TRUE(problems.empty()) << dump(problems).toStdString();

    // Exercise chapter: kind 1 and 2 first, then stems; a stem takes its first sub's number.
    std::map<QString, qint64> codes;
    // Codes are keyed by question text, so each text in the tiny source's table 4 must be unique
    // for these checks to mean anything.
    for (const Item &it : b.items.at(4))
        codes[it.text] = it.code;
    EXPECT_EQ(codes["单选一"], 1);
    EXPECT_EQ(codes["多选一"], 2);
    EXPECT_EQ(codes["共用题干"], 3);
    // A shared stem and its first sub-question carry the same code.
    EXPECT_EQ(codes["子题一"], 3);
    EXPECT_EQ(codes["配伍一"], 5);
    // Continuation lines join with a line break; the empty explanation stays empty.
    EXPECT_EQ(b.outlines[2].html, QStringLiteral("<p>掌握诊断标准。</p>"));
    // at(2) throws when there is no table 2, which fails the test instead of reading an empty
    // list.
    EXPECT_TRUE(b.items.at(2)[0].explain.isEmpty());
}

TEST(BankSource, EachKindOfProblemIsReportedWithItsPlace) {
    const QString head = QStringLiteral(
        "kemu k 测试\ntypetitle 1 A1\nconfig 1 1\nnode 1 -1 0 根\nnode 101 1 1 单选\nnode 108 1 8 配伍\n");
    struct Case {
        const char *name;
        QString body;
        int line; // line of the reported record (head has 6 lines)
        const char *expect;
    } cases[] = {
        {"no right option", "chapter 101\nheading 1\nq 题\n- A 一\n- B 二\n", 9, "no right option"},
        {"letter twice", "chapter 101\nheading 1\nq 题\n+ A 一\n- A 二\n", 11, "appears twice"},
        {"number gap", "chapter 101\nheading 1\nq 题\n+ A 一\nq code=3 题二\n+ A 一\n", 11,
         "numbers its 2 questions"},
        {"number repeated", "chapter 101\nheading 1\nq code=1 题\n+ A 一\nq code=1 题二\n+ A 一\n", 11,
         "used twice"},
        {"stem above N", "chapter 108\nheading 1\nstem letters=4 code=5 干\nsub answer=A 项\n", 9,
         "above the chapter"},
        {"B answer outside letters", "chapter 108\nheading 1\nstem letters=4 干\nsub answer=E 项\n", 10,
         "outside its stem's letters A-D"},
        {"missing parent", "node 200 77 1 孤儿\n", 7, "parent 77, which does not exist"},
        {"config without title", "chapter 101\nheading 9\nq 题\n+ A 一\n", 9, "CONFIG_ID 9 of question"},
    };
    for (const Case &c : cases) {
        // Each case parses its own bank, so no problem from one case can satisfy another.
        const Bank b = testsupport::parse(head + c.body);
        const auto problems = contentProblems(b);
        bool found = false;
        for (const Problem &p : problems)
            found = found || (p.text.contains(QString::fromUtf8(c.expect)) && p.at.line == c.line);
        EXPECT_TRUE(found) << c.name << " not reported at line " << c.line << "; got:\n"
                           << dump(problems).toStdString();
    }
}

TEST(BankSource, SyntaxErrorsNameFileAndLine) {
    try {
        // The second line, a chapter with nothing after it, is the bad record, so the message must
        // begin with "bad.qb:2:".
        testsupport::parse(QStringLiteral("kemu k t\nchapter 5\n"), QStringLiteral("bad.qb"));
        // Reached only when parse returns normally, which makes a missing exception a failure.
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.qb:2:"))) << e.what();
    }
}

TEST(BankFile, ExamReadinessAndPartsAreChecked) {
    const Bank tiny = testsupport::parse(testsupport::tinySource());
    int shortages = 0;
    for (const Problem &p : validate(tiny))
        shortages += p.at.where == "exam papers";
    EXPECT_EQ(shortages, 4); // singles, multiples, shared-stem groups, case groups

    Bank wrongParts = synthesize(3000, 60);
    // Two changes, yet exactly one problem is expected below: the one naming the count of 3 exam
    // parts.
    wrongParts.parts[2].realType = 98;
    wrongParts.parts.pop_back();
    const auto problems = validate(wrongParts);
    ASSERT_EQ(problems.size(), 1u) << dump(problems).toStdString();
    EXPECT_TRUE(problems[0].text.contains("3 exam parts"));
}

TEST(BankFile, SyntheticBankRoundTripsThroughAnEncryptedFileCleanly) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/synth.db3");
    const Bank made = synthesize(3000, 60);
    // Written and read back with the same key; the wrong key after that must throw, not return an
    // empty or partial bank.
    writeBank(made, path, testsupport::kKey);
    const Bank read = readBank(path, testsupport::kKey);
    const auto problems = validate(read);
    EXPECT_TRUE(problems.empty()) << dump(problems).toStdString();
    // Equal statistics show the encrypted round trip lost nothing validate would not notice.
    EXPECT_EQ(statistics(read), statistics(made));
    EXPECT_THROW(readBank(path, QStringLiteral("other")), std::runtime_error);
}

TEST(QbankTool, BuildsValidatesAndRefusesBrokenSources) {
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.path() + '/' + name);
        // ASSERT works inside the lambda because the lambda returns void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    QDir(dir.path()).mkpath("src");
    write("src/a.qb",
          testsupport::tinySource().replace("+ A 劳力", "- A 劳力").replace("+ B 情绪激动", "- B 情绪激动"));
    QProcess p;
    p.start(QStringLiteral(QBANK_EXE),
            {"build", dir.path() + "/src", "-o", dir.path() + "/out.db3", "--auto-ids"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains("a.qb:46: choice question 3 has no right option"));
    // A refused build leaves no output file, not even a partial one.
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.db3"));
}

// The preview is the page the practice window loads: same builders, same shell, same bytes.
TEST(QbankTool, PreviewWritesThePracticePage) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    QByteArray expected;
    {
        // The inner scope ends the DataModule before the tool opens the same bank file.
        testsupport::DataModule data(install);
        const auto ctx = quelvo::practice::contextForChapter(data.dm, 201);
        expected = quelvo::pages::pageBytes(
            quelvo::pages::pageText(quelvo::pages::Shell::Standard, install.root(),
                                    quelvo::practice::practicePageBody(data.dm, ctx)));
    }
    // Makes sure expected is a real practice page, so an empty output could not match an empty
    // expectation.
    ASSERT_TRUE(expected.contains("answer_result_"));
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(QBANK_EXE),
                QStringList{"preview", install.bankFile(), "--key", testsupport::kKey} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Both streams are joined, so the equality below also proves nothing went to standard
        // error.
        return std::make_pair(p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError());
    };
    EXPECT_EQ(run({"--tree", "201"}), std::make_pair(0, expected));
    // root() is joined to "page.html" with no separator, so it ends in one.
    EXPECT_EQ(run({"--tree", "201", "-o", install.root() + "page.html"}).first, 0);
    EXPECT_EQ(testsupport::fileBytes(install.root() + "page.html"), expected);
    // An unknown tree id must fail with exit 1 and name the id, not print an empty page.
    const auto missing = run({"--tree", "4242"});
    EXPECT_EQ(missing.first, 1);
    EXPECT_TRUE(QString::fromUtf8(missing.second).contains("4242"));
}

// Input the tool used to take for something else: each is refused with a message that says
// what is wrong and, for a source, names the file and line. Source cases run `validate` on t.qb,
// numbering questions without ids unless they give their own arguments; "{dir}" in the arguments
// stands for the case's folder.
TEST(QbankTool, RefusesBadInputAsATableOfCases) {
    const QByteArray head = "kemu k 测试\ntypetitle 1 A1\nconfig 1 1\nnode 1 -1 0 根\n"
                            "node 101 1 1 单选\nnode 103 1 3 病例\n"; // 6 lines
    const QByteArray single = "chapter 101\nheading 1\n";
    // Echoing it must stop after 80 characters and end with an ellipsis, as the "long line echoed"
    // case expects.
    const QByteArray longText = QString(300, QChar(0x957F)).toUtf8(); // 长
    struct Case {
        const char *name;
        QByteArray source;
        QStringList args;
        int exit;
        QString expect; // in the standard error output
    } cases[] = {
        {"GBK text", head + "node 102 1 1 \xC4\xDA\xBF\xC6\n", {}, 1, "t.qb:7: the text is not UTF-8"},
        {"CR-only line ends",
         "kemu k 测试\rtypetitle 1 A1\rconfig 1 1\r",
         {},
         1,
         "t.qb:1: a line ends in CR alone"},
        {"negative question id",
         head + single + "q id=-5 题\n+ A 一\n",
         {},
         1,
         "t.qb:9: id must not be negative, not -5"},
        {"negative node id", head + "node -3 1 1 负\n", {}, 1, "t.qb:7: node id must not be negative"},
        {"parent below -1", head + "node 7 -4 1 负\n", {}, 1, "t.qb:7: parent id must be -1 (none) or an id"},
        {"negative outline id",
         head + "outline -2 -1 大纲\n| 文\n",
         {},
         1,
         "t.qb:7: outline id must not be negative"},
        {"negative config id", head + "config -1 1\n", {}, 1, "t.qb:7: config id must not be negative"},
        {"stem without sub-questions",
         head + "chapter 103\nheading 1\nstem kind=0 干一\nstem kind=0 干二\nsub 子\n+ A 一\n",
         {},
         1,
         "t.qb:9: stem 1 has no sub-questions"},
        {"outline id twice",
         head + "outline 1 -1 甲\n| 文\noutline 1 -1 乙\n| 文\n",
         {},
         1,
         "t.qb:9: outline entry 1 is declared twice"},
        {"second subject line", head + "kemu j 另一科\n", {}, 1, "t.qb:7: a second subject line"},
        {"missing picture in an option",
         head + single + "q 看图<img src=\"pictures/here.png\"/>\n+ A <img src='pictures/gone.png'>\n",
         {},
         1,
         "t.qb:10: picture 'pictures/gone.png' of option A of question 1 is not in the source folder"},
        {"missing picture in an explanation",
         head + single + "q 题\n+ A 一\nx 见<img src=pictures/gone.png>\n",
         {},
         1,
         "t.qb:9: picture 'pictures/gone.png' of the explanation of question 1"},
        {"long line echoed",
         head + "chapter 101 " + longText + "\n",
         {},
         1,
         "t.qb:7: unexpected text '" + QString(80, QChar(0x957F)) + QChar(0x2026) + "'"},
        {"question without an id",
         head + single + "q id=1 题\n+ A 一\nq 题二\n+ A 一\n",
         {"validate", "{dir}/t.qb"},
         1,
         "t.qb:11: this q line has no id=N"},
        {"sub-question without an id",
         head + "chapter 103\nheading 1\nstem id=1 kind=0 干\nsub 子\n+ A 一\n",
         {"validate", "{dir}/t.qb"},
         1,
         "t.qb:10: this sub line has no id=N"},
        {"build of a stem without an id",
         head + "chapter 103\nheading 1\nstem kind=0 干\nsub id=2 子\n+ A 一\n",
         {"build", "{dir}/t.qb", "-o", "{dir}/out.db3"},
         1,
         "t.qb:9: this stem line has no id=N"},
        {"id used twice",
         head + single + "q id=7 题\n+ A 一\nchapter 103\nstem id=7 kind=0 干\n",
         {"validate", "{dir}/t.qb"},
         1,
         "t.qb:12: id 7 is used twice (first at "},
        {"empty key",
         head,
         {"build", "{dir}/t.qb", "-o", "{dir}/out.db3", "--key", ""},
         2,
         "--key needs a key"},
        {"key without a value", head, {"validate", "{dir}/t.qb", "--key"}, 2, "--key needs a key"},
        {"questions not a number",
         {},
         {"synth", "--questions", "abc", "--chapters", "12", "-o", "{dir}/out.db3"},
         2,
         "--questions needs a whole number of at least 1, not 'abc'"},
        {"chapters with a letter",
         {},
         {"synth", "--questions", "600", "--chapters", "12x", "-o", "{dir}/out.db3"},
         2,
         "--chapters needs a whole number"},
        {"first chapter a dash",
         {},
         {"synth", "--first-chapter", "-", "-o", "{dir}/out.db3"},
         2,
         "--first-chapter needs a whole number of at least 0, not '-'"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh folder with t.qb and pictures/here.png, so a reference to
        // here.png resolves and only gone.png is missing.
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath("t.qb"), c.source));
        ASSERT_TRUE(QDir(dir.path()).mkpath("pictures"));
        ASSERT_TRUE(writeFile(dir.filePath("pictures/here.png"), "png"));
        // Cases without their own arguments validate with automatic ids; the id cases pass their
        // own arguments, leaving that option off.
        QStringList args = c.args.isEmpty() ? QStringList{"validate", "{dir}/t.qb", "--auto-ids"} : c.args;
        args.replaceInStrings("{dir}", dir.path());
        const ToolRun run = qbankRun(args);
        EXPECT_EQ(run.exit, c.exit) << c.name << "\n" << run.err;
        EXPECT_TRUE(run.err.contains(c.expect)) << c.name << ": expected\n  " << c.expect << "\ngot\n"
                                                << run.err;
        // The picture that exists must never be reported, only the missing one.
        EXPECT_FALSE(run.err.contains("here.png")) << c.name << "\n" << run.err;
        // No case, including the refused builds, may leave out.db3 behind.
        EXPECT_FALSE(QFile::exists(dir.filePath("out.db3"))) << c.name;
    }
}

TEST(BankSource, AcceptsCrLfLineEndsAndPicturesThatExist) {
    QString text = testsupport::tinySource();
    const Bank lf = testsupport::parse(text);
    // replace changes text in place, so the LF bank has to be parsed before this line.
    const Bank windows = testsupport::parse(text.replace("\n", "\r\n"));
    EXPECT_EQ(statistics(windows), statistics(lf));
    EXPECT_EQ(windows.outlines[2].html, lf.outlines[2].html);
    EXPECT_EQ(windows.items.at(4).back().text, lf.items.at(4).back().text);

    // The shipped source shows pictures from its pictures/ folder.
    const Bank shipped = parseSource(sourceFiles(QStringLiteral(QUELVO_SOURCE_DIR "/bank")));
    const auto problems = validate(shipped);
    EXPECT_TRUE(problems.empty()) << dump(problems);
}

// A damaged page in the middle of a table: the tool says the file is damaged instead of reading
// the table up to that page and validating what it got.
TEST(QbankTool, ReportsADamagedBankFileAsDamaged) {
    testsupport::Install install;
    // Sixty extra single-choice questions make that table span many pages, so a page inside it can
    // be damaged without touching the header or schema.
    QString source = testsupport::tinySource() + "chapter 101\nheading 1\n";
    for (int i = 0; i < 60; ++i)
        source +=
            QStringLiteral("q 第%1题：下列关于高血压的诊断与治疗的叙述，正确的是\n+ A 对\n- B 错\nx 略\n")
                .arg(i);
    install.buildBank(source);
    const QByteArray good = testsupport::fileBytes(install.bankFile());
    const QString damaged = install.root() + "data/damaged.db3";

    // The first page past the middle of the file whose damage lets a reader get some rows of the
    // single-choice table and then fails: a page inside that table, not the header or schema.
    const qsizetype pageSize = 1024, pages = good.size() / pageSize;
    ASSERT_GT(pages, 20);
    int rows = -1;
    // Stops at the first page that lets some rows through and then fails; -1 (read in full), -2
    // (schema lost) and 0 keep the search going. k < pages - 1 visits each of pages 1 to pages - 1
    // once.
    for (qsizetype k = 0; k < pages - 1 && rows <= 0; ++k) {
        // With pages = 40, k = 0 gives 1 + 20 % 39 = 21, and k = 19 gives 1 + 39 % 39 = 1, so the
        // search wraps and never reaches page 0, the header.
        const qsizetype page = 1 + (pages / 2 + k) % (pages - 1); // 0-based, never the first page
        QByteArray bytes = good;
        // Flips 16 bytes at offsets 100 to 115 of the chosen page with XOR 0x5A.
        for (qsizetype b = 100; b < 116; ++b)
            bytes[page * pageSize + b] = char(bytes[page * pageSize + b] ^ 0x5A);
        ASSERT_TRUE(writeFile(damaged, bytes));
        rows = rowsBeforeReadError(damaged, "ICOM_RADIO_LEVEL_TABLE");
    }
    ASSERT_GT(rows, 0) << "no page of the table found";

    for (const char *command : {"validate", "stats"}) {
        const ToolRun run = qbankRun({command, damaged, "--key", testsupport::kKey});
        EXPECT_EQ(run.exit, 1) << command << "\n" << run.err;
        EXPECT_TRUE(run.err.contains(damaged + ": the bank file is damaged")) << command << "\n" << run.err;
        // "problem" absent means the tool did not go on to validate or count the rows it read
        // before the damage.
        EXPECT_FALSE(run.err.contains("problem")) << command << "\n" << run.err;
    }
    // The intact file passes the check: only the tiny bank's paper shortages are reported.
    const ToolRun intact = qbankRun({"validate", install.bankFile(), "--key", testsupport::kKey});
    EXPECT_FALSE(intact.err.contains("damaged")) << intact.err;
    // Shows the tool reads the intact file through and reports the tiny bank's paper shortages as
    // usual.
    EXPECT_TRUE(intact.err.contains("exam papers: ")) << intact.err;
}

// Written files replace only regular files, and never take a journal's name; inputs are regular
// files of a plausible size. Special files are the test's own: a pipe, and a device node where
// this user may make one.
TEST(QbankTool, WritesOverRegularFilesOnlyAndReadsRegularInputsOnly) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe"), device = dir.filePath("device"), big = dir.filePath("big.qb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const bool madeDevice =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QString node = madeDevice ? device : pipe;
    QFile f(big);
    // A 257 MiB file made by resize alone, so it takes little disk; the tool must refuse it by
    // size.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(257) * 1024 * 1024)); // sparse
    f.close();
    const QString bank = QStringLiteral(QUELVO_SOURCE_DIR "/bank");
    const struct {
        const char *name;
        QStringList args;
        QString expect;
    } cases[] = {
        {"build onto a pipe", {"build", bank, "-o", pipe}, "not a regular file; not replaced"},
        {"build onto a device", {"build", bank, "-o", node}, "not a regular file; not replaced"},
        {"synth onto a folder",
         {"synth", "--questions", "100", "--chapters", "10", "-o", dir.path()},
         "not a regular file; not replaced"},
        {"build onto a journal's name",
         {"build", bank, "-o", dir.filePath("out.db3-journal")},
         "journal file"},
        {"synth onto a WAL's name",
         {"synth", "--questions", "100", "--chapters", "10", "-o", dir.filePath("out.db3-wal")},
         "journal file"},
        {"validate a pipe", {"validate", pipe}, "not a regular file"},
        {"validate a device", {"validate", node}, "not a regular file"},
        {"stats a device bank", {"stats", node + ".db3"}, "no such file"},
        {"validate a huge source", {"validate", big}, "too large"},
    };
    for (const auto &c : cases) {
        QElapsedTimer t;
        t.start();
        const ToolRun run = qbankRun(c.args);
        EXPECT_EQ(run.exit, 1) << c.name << "\n" << run.err;
        EXPECT_TRUE(run.err.contains(c.expect)) << c.name << ": " << run.err;
        // Opening a FIFO to read blocks until a writer appears, so a tool that opened the pipe
        // would run out this limit or qbankRun's 60 seconds.
        EXPECT_LT(t.elapsed(), 20000) << c.name;
    }
    struct stat st {};
    // lstat looks at the entry itself, so this proves the pipe was not replaced by a regular file.
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    if (madeDevice) {
        EXPECT_TRUE(::lstat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode));
    }
    // A journal or WAL name is refused before anything is written under it.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db3-journal")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db3-wal")));
}

// assign-ids writes " id=N" right after the keyword of each q, stem and sub line without an id,
// in file order above the largest id in use, and leaves every other byte alone: comments, blank
// lines, continuations that begin like records, indentation, tabs, CR LF line ends, a last line
// without a line end. A second run writes nothing.
TEST(QbankTool, AssignIdsWritesOnlyTheMissingIdsAndIsIdempotent) {
    QTemporaryDir dir;
    const QByteArray head = "kemu k 测试\nnode 1 -1 0 根\nnode 101 1 1 单选\nnode 103 1 3 病例\n";
    // The largest id in use is 40, so the missing ids go in file order: 题一 41, 题三 42, the empty q
    // 43, the stem in b.qb 44, 子二 45. The lines starting "# q", "| q" and "x q" are comment,
    // continuation and explanation lines, not records.
    const QByteArray a = head + "chapter 101\r\n"
                                "# q 注释里的题\r\n"
                                "q 题一\r\n"
                                "+ A 一\r\n"
                                "| q 续行\n"
                                "\n"
                                "q id=40 题二\n"
                                "- A 一\n"
                                "x q 不是题\n"
                                "  q\t题三\n"
                                "+ A 一\n"
                                "q\n"
                                "+ A 空题\n";
    const QByteArray b = "chapter 103\n"
                         "stem kind=0 干\n"
                         "sub id=12 code=1 子一\n"
                         "sub  config=4  子二\n"
                         "+ A 一";
    ASSERT_TRUE(writeFile(dir.filePath("a.qb"), a));
    ASSERT_TRUE(writeFile(dir.filePath("b.qb"), b));
    const QByteArray aAfter = head + "chapter 101\r\n"
                                     "# q 注释里的题\r\n"
                                     "q id=41 题一\r\n"
                                     "+ A 一\r\n"
                                     "| q 续行\n"
                                     "\n"
                                     "q id=40 题二\n"
                                     "- A 一\n"
                                     "x q 不是题\n"
                                     "  q id=42\t题三\n"
                                     "+ A 一\n"
                                     "q id=43\n"
                                     "+ A 空题\n";
    const QByteArray bAfter = "chapter 103\n"
                              "stem id=44 kind=0 干\n"
                              "sub id=12 code=1 子一\n"
                              "sub id=45  config=4  子二\n"
                              "+ A 一";

    ToolRun run = qbankRun({"assign-ids", dir.path()});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("a.qb")), aAfter);
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("b.qb")), bAfter);
    const Bank written = parseSource(sourceFiles(dir.path()));
    // Parsing the rewritten files shows each inserted id is read as an id and leaves the question
    // text unchanged.
    EXPECT_EQ(written.items.at(1)[2].text, QStringLiteral("题三"));
    EXPECT_EQ(written.items.at(3)[2].text, QStringLiteral("子二"));

    // Nothing is missing any more, so the second run must leave both files byte for byte the same.
    run = qbankRun({"assign-ids", dir.path()});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("a.qb")), aAfter);
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("b.qb")), bAfter);

    // The previous bank's ids are in use too: a question removed since it shipped (id 99 here)
    // does not hand its id on.
    ASSERT_TRUE(writeFile(dir.filePath("b.qb"), bAfter + "\nsub 子三\n"));
    Bank previous;
    previous.items[1].resize(1);
    previous.items[1][0].id = 99;
    const auto ids = assignIds(sourceFiles(dir.path()), &previous);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].id, 100);
    EXPECT_EQ(ids[0].at.str(), dir.filePath("b.qb") + ":6");
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("b.qb")), bAfter + "\nsub id=100 子三\n");

    // A source that does not read is refused at its line and no file changes.
    const QByteArray clash = "chapter 101\nq id=5 甲\nq 乙\nq id=5 丙\n";
    ASSERT_TRUE(writeFile(dir.filePath("b.qb"), clash));
    run = qbankRun({"assign-ids", dir.path()});
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains("b.qb:4: id 5 is used twice")) << run.err;
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("a.qb")), aAfter);
    EXPECT_EQ(testsupport::fileBytes(dir.filePath("b.qb")), clash);
}

// Ids written into a source that has none are the ones the automatic numbering gave: a bank
// built before and after the conversion names every question by the same id.
TEST(BankSource, AssignedIdsAreTheAutomaticNumbering) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("t.qb"), testsupport::tinySource().toUtf8()));
    // The tiny source has no ids, so it parses only with automatic numbering, and without it the
    // parse throws.
    const Bank automatic = parseSource({dir.filePath("t.qb")}, SourceOptions{.autoIds = true});
    EXPECT_THROW(parseSource({dir.filePath("t.qb")}), std::runtime_error);
    // Rewrites t.qb in place, after which a plain parse succeeds.
    assignIds({dir.filePath("t.qb")});
    const Bank written = parseSource({dir.filePath("t.qb")});
    ASSERT_EQ(written.items.size(), automatic.items.size());
    // Compares table by table in order, so each question must get the same id and parent in the
    // same place as under automatic numbering.
    for (const auto &[table, list] : automatic.items) {
        const auto &other = written.items.at(table);
        ASSERT_EQ(other.size(), list.size()) << table;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(other[i].id, list[i].id) << list[i].text;
            EXPECT_EQ(other[i].upper, list[i].upper) << list[i].text;
            EXPECT_EQ(other[i].text, list[i].text);
        }
    }
    EXPECT_EQ(statistics(written), statistics(automatic));
}

// Built against the bank shipped before, an id may not pass to another question: not to one of
// another table, and not when its question now stands under another id (compared after NFKC and
// with white space collapsed). Editing a question under its own id, retiring an id and taking
// new ones are allowed.
TEST(QbankTool, PreviousBankRefusesAnIdGivenToAnotherQuestion) {
    const QString head =
        QStringLiteral("kemu k 测试\nnode 1 -1 0 根\nnode 101 1 1 单选\nnode 102 1 2 多选\n");
    const QString before = head + "chapter 101\n"
                                  "q id=1 甲题\n+ A 对\n- B 错\n"
                                  "q id=2 乙题：血压１４０／９０  mmHg\n+ A 对\n- B 错\n"
                                  "q id=3 丙题\n+ A 对\n- B 错\n"
                                  "q id=6 丙题\n+ A 对\n- B 错\n"
                                  "chapter 102\n"
                                  "q id=4 丁题\n+ A 对\n+ B 也对\n";
    testsupport::Install install;
    install.buildBank(before);
    const Bank previous = readBank(install.bankFile(), testsupport::kKey);

    struct Case {
        const char *name;
        QString source;
        QStringList expect; // the problems, each by its beginning
    } cases[] = {
        {"typo fixed where another question has the same text, id retired, new id taken",
         head + "chapter 101\n"
                "q id=2 乙题：血压140/90\n| mmHg\n+ A 对\n- B 错\n"
                "q id=3 丙题（更正）\n+ A 对\n- B 错\n"
                "q id=6 丙题\n+ A 对\n- B 错\n"
                "q id=5 戊题\n+ A 对\n- B 错\n"
                "chapter 102\n"
                "q id=4 丁题\n+ A 对\n+ B 也对\n",
         {}},
        {"first question removed, the rest renumbered",
         head + "chapter 101\n"
                "q id=1 乙题：血压140/90 mmHg\n+ A 对\n- B 错\n"
                "q id=2 丙题\n+ A 对\n- B 错\n"
                "chapter 102\n"
                "q id=3 丁题\n+ A 对\n+ B 也对\n",
         {"t.qb:13: id 3 named “丙题” in ICOM_RADIO_LEVEL_TABLE of the previous bank and now names “丁题” in "
          "ICOM_CHECK_LEVEL_TABLE",
          "t.qb:9: id 2 named “乙题：血压１４０／９０ mmHg” in the previous bank, which is now id 1 "
          "(t.qb:6), "
          "and now names “丙题”"}},
        {"id of a multiple-choice question given to a single-choice one",
         head + "chapter 101\n"
                "q id=1 甲题\n+ A 对\n- B 错\n"
                "q id=4 新题\n+ A 对\n- B 错\n",
         {"t.qb:9: id 4 named “丁题” in ICOM_CHECK_LEVEL_TABLE of the previous bank and now names “新题” in "
          "ICOM_RADIO_LEVEL_TABLE"}},
    };
    for (const Case &c : cases) {
        const auto problems = checkIdsAgainst(previous, testsupport::parse(c.source));
        const QString found = dump(problems);
        EXPECT_EQ(problems.size(), size_t(c.expect.size())) << c.name << "\n" << found;
        for (const QString &e : c.expect)
            EXPECT_TRUE(found.startsWith(e) || found.contains("\n" + e))
                << c.name << ": expected\n  " << e << "\ngot\n"
                << found;
    }

    // The tool reports them with the source's problems and builds nothing.
    QTemporaryDir dir;
    // The renumbered case goes through the tool with --previous, which must report the same id
    // problem at its line and write no output.
    ASSERT_TRUE(writeFile(dir.filePath("t.qb"), cases[1].source.toUtf8()));
    const ToolRun run = qbankRun({"build", dir.filePath("t.qb"), "-o", dir.filePath("out.db3"), "--previous",
                                  install.bankFile(), "--key", testsupport::kKey});
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(dir.filePath("t.qb") + ":9: id 2 named")) << run.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db3")));
}
