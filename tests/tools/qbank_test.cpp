#include "support/testbank.h"

#include "pages/pageshell.h"
#include "practice/builders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qbank;

namespace {

// Problems other than the exam-paper size checks (the tiny bank is too small for a paper).
std::vector<Problem> contentProblems(const Bank &b) {
    std::vector<Problem> out;
    for (const Problem &p : validate(b))
        if (p.at.where != "exam papers")
            out.push_back(p);
    return out;
}

QString dump(const std::vector<Problem> &ps) {
    QString s;
    for (const Problem &p : ps)
        s += p.at.str() + ": " + p.text + "\n";
    return s;
}

} // namespace

TEST(BankSource, TinySampleIsCleanAndNumberedInPageOrder) {
    const Bank b = testsupport::parse(testsupport::tinySource());
    const auto problems = contentProblems(b);
    EXPECT_TRUE(problems.empty()) << dump(problems).toStdString();

    // Exercise chapter: kind 1 and 2 first, then stems; a stem takes its first sub's number.
    std::map<QString, qint64> codes;
    for (const Item &it : b.items.at(4))
        codes[it.text] = it.code;
    EXPECT_EQ(codes["单选一"], 1);
    EXPECT_EQ(codes["多选一"], 2);
    EXPECT_EQ(codes["共用题干"], 3);
    EXPECT_EQ(codes["子题一"], 3);
    EXPECT_EQ(codes["配伍一"], 5);
    // Continuation lines join with a line break; the empty explanation stays empty.
    EXPECT_EQ(b.outlines[2].html, QStringLiteral("<p>掌握诊断标准。</p>"));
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
        testsupport::parse(QStringLiteral("kemu k t\nchapter 5\n"), QStringLiteral("bad.qb"));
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
    writeBank(made, path, testsupport::kKey);
    const Bank read = readBank(path, testsupport::kKey);
    const auto problems = validate(read);
    EXPECT_TRUE(problems.empty()) << dump(problems).toStdString();
    EXPECT_EQ(statistics(read), statistics(made));
    EXPECT_THROW(readBank(path, QStringLiteral("other")), std::runtime_error);
}

TEST(QbankTool, BuildsValidatesAndRefusesBrokenSources) {
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.path() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    QDir(dir.path()).mkpath("src");
    write("src/a.qb",
          testsupport::tinySource().replace("+ A 劳力", "- A 劳力").replace("+ B 情绪激动", "- B 情绪激动"));
    QProcess p;
    p.start(QStringLiteral(QBANK_EXE), {"build", dir.path() + "/src", "-o", dir.path() + "/out.db3"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains("a.qb:46: choice question 3 has no right option"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.db3"));
}

// The preview is the page the practice window loads: same builders, same shell, same bytes.
TEST(QbankTool, PreviewWritesThePracticePage) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    QByteArray expected;
    {
        testsupport::DataModule data(install);
        const auto ctx = quelvo::practice::contextForChapter(data.dm, 201);
        expected = quelvo::pages::pageBytes(
            quelvo::pages::pageText(quelvo::pages::Shell::Standard, install.root(),
                                    quelvo::practice::practicePageBody(data.dm, ctx)));
    }
    ASSERT_TRUE(expected.contains("answer_result_"));
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(QBANK_EXE),
                QStringList{"preview", install.bankFile(), "--key", testsupport::kKey} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError());
    };
    EXPECT_EQ(run({"--tree", "201"}), std::make_pair(0, expected));
    EXPECT_EQ(run({"--tree", "201", "-o", install.root() + "page.html"}).first, 0);
    EXPECT_EQ(testsupport::fileBytes(install.root() + "page.html"), expected);
    const auto missing = run({"--tree", "4242"});
    EXPECT_EQ(missing.first, 1);
    EXPECT_TRUE(QString::fromUtf8(missing.second).contains("4242"));
}
