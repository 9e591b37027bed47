// The simulated exam's paper: layout and serial numbers of both paper types, options, the refusal
// of a bank too small, rollback, independent draws, and the shipped bank.
#include "core/database/datamodule.h"
#include "core/exam/paper.h"
#include "support/testbank.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

using namespace quelvo;
using exam::TitleLevel;
using QS = QString;

namespace {

// A fixture bank. Every group count lists the sub-questions of one group; groups of 0 have none.
struct Shape {
    // Singles and multiples exceed what the papers take (20 singles and 10 multiples for the
    // associate-senior paper, 21 multiples for the full-senior paper), so those draws vary.
    int singles = 24;
    int multiples = 25;
    // Eight shared-stem groups with sub-questions (15 in all) and two without.
    std::vector<int> shared{1, 2, 3, 0, 1, 2, 3, 1, 0, 2};
    // Ten cases with sub-questions and two without.
    std::vector<int> cases{2, 1, 0, 3, 2, 1, 3, 2, 1, 0, 2, 3};
};

// Writes the fixture bank as source text: the parts, a node tree, then one chapter each for
// singles (A right), multiples (A and B right) and groups. Each group is a stem line followed by
// one sub line per sub-question, with only A right; a group with a count of 0 gets only its stem.
QS source(const Shape &s) {
    QS t = "kemu t 测试\ntypetitle 1 A1\ntypetitle 3 X\ntypetitle 4 A3\ntypetitle 5 案例\n"
           "config 1 1\nconfig 3 3\nconfig 4 4\nconfig 5 5\n"
           "exampart 1 1 1 20 单选题\nexampart 2 2 2 10 多选题\n"
           "exampart 3 3 99 0 共用题干单选题\nexampart 4 7 88 0 案例分析题\n"
           "node 1 -1 0 测试\nnode 101 1 1 单选\nnode 102 1 2 多选\nnode 103 1 3 病例\n";
    t += "chapter 101\nheading 1\n";
    for (int i = 1; i <= s.singles; ++i)
        t += QS("q 单选%1\n+ A 甲%1\n- B 乙%1\n- C 丙%1\nx 解析%1\n").arg(i);
    t += "chapter 102\nheading 3\n";
    for (int i = 1; i <= s.multiples; ++i)
        t += QS("q 多选%1\n+ A 甲%1\n+ B 乙%1\n- C 丙%1\n- D 丁%1\nx 解析%1\n").arg(i);
    t += "chapter 103\n";
    auto groups = [&](const std::vector<int> &subs, int kind) {
        for (size_t g = 0; g < subs.size(); ++g) {
            // kind 0 gives shared-stem groups and kind 1 gives cases; %3 is the group's index
            // within its list.
            t += QS("stem kind=%1 config=%2 题干%1-%3\n").arg(kind).arg(4 + kind).arg(g);
            for (int i = 1; i <= subs[g]; ++i)
                t += QS("sub 小题%1-%2-%3\n+ A 对\n- B 错\n- C 也错\nx 解%3\n").arg(kind).arg(g).arg(i);
        }
    };
    groups(s.shared, 0);
    groups(s.cases, 1);
    return t;
}

// One scratch paper row as the checks need it; userAnswer is true when USER_ANSWER is not NULL.
struct Row {
    qint64 id, type, lsid;
    QVariant upper;
    QS code, serino;
    qint64 ifTrue;
    bool userAnswer;
};

// The facts about a paper the tests compare.
struct Facts {
    std::vector<qint64> ids; // level_id of every row, sorted
    qint64 shared = 0;       // rows of kind 99
    qint64 questions = 0;    // question rows
};

class PaperCheck {
public:
    explicit PaperCheck(db::DataModule &dm) : dm_(dm) {}

    qint64 count(const QS &sql) { return dm_.connection.scalar(sql); }

    // Rows in rowid order, which is the order the paper wrote them.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (const db::Result::Row q_ :
             dm_.connection.read("select * from ICOM_Person_Machine order by rowid"))
            out.push_back({q_.asInteger("level_id"), q_.asInteger("level_type"), q_.asInteger("lsid"),
                           q_.value("upper_level_id"), q_.asString("level_code"), q_.asString("serino"),
                           q_.asInteger("IF_TRUE"), !q_.isNull("USER_ANSWER")});
        return out;
    }

    // Both scratch tables as text, for comparing a paper before and after.
    QStringList snapshot() {
        QStringList out;
        for (const char *table : {"ICOM_Person_Machine", "ICOM_Person_Machine_Answer"}) {
            out << testsupport::rowsAsText(dm_.connection, QS("select * from %1 order by rowid").arg(table));
        }
        return out;
    }

    // Checks the whole paper now in the scratch tables against the bank it was drawn from.
    Facts paper(TitleLevel level, const exam::Paper &result) {
        const bool associate = level == TitleLevel::AssociateSenior;
        struct Block {
            qint64 kind;
            int n, first;
        };
        // Top-level blocks as kind, count and first serial. The associate-senior paper has 20
        // singles at 1–20, 10 multiples at 21–30, then 8 shared-stem group rows at 31–38 and 8
        // case group rows at 39–46. The full-senior paper has 21 multiples at 1–21 and 10 case
        // group rows at 22–31.
        const std::vector<Block> top =
            associate ? std::vector<Block>{{1, 20, 1}, {2, 10, 21}, {3, 8, 31}, {7, 8, 39}}
                      : std::vector<Block>{{2, 21, 1}, {7, 10, 22}};
        const std::vector<std::pair<qint64, qint64>> subKinds =
            associate ? std::vector<std::pair<qint64, qint64>>{{3, 99}, {7, 88}}
                      : std::vector<std::pair<qint64, qint64>>{{7, 88}};
        const std::vector<Row> all = rows();
        Facts facts;
        size_t at = 0;
        // Yields the next row, or null once the rows are used up, so a short paper is reported
        // instead of being read past its end.
        auto next = [&]() -> const Row * { return at < all.size() ? &all[at++] : nullptr; };
        for (const Block &b : top)
            for (int k = 0; k < b.n; ++k) {
                const Row *r = next();
                const qint64 serial = b.first + k;
                if (!r) {
                    ADD_FAILURE() << "paper ends before serial " << serial << " of kind " << b.kind;
                    return facts;
                }
                // Each top-level row, group rows included, carries its position as lsid,
                // LEVEL_CODE and serino, and has no upper level.
                EXPECT_EQ(r->type, b.kind) << serial;
                EXPECT_EQ(r->lsid, serial);
                EXPECT_EQ(r->code, QS::number(serial));
                EXPECT_EQ(r->serino, QS::number(serial));
                EXPECT_TRUE(r->upper.isNull()) << serial;
            }
        // Sub-questions follow, group by group in paper order, numbered on from the top-level
        // questions; each drawn group brings all its sub-questions, in LEVEL_CODE order.
        qint64 serial = top[0].n + (associate ? top[1].n : 0);
        for (const auto &[groupKind, subKind] : subKinds) {
            for (const Row &g : all) {
                if (g.type != groupKind)
                    continue;
                std::vector<qint64> subs;
                // A group's sub-questions are read from the bank, not from the paper, so a group
                // drawn with a missing sub-question fails here.
                for (const db::Result::Row r : dm_.connection.read(
                         QS("select level_id from ICOM_ALL_LEVEL_TABLE where upper_level_id=%1 order by "
                            "LEVEL_CODE")
                             .arg(g.id)))
                    subs.push_back(db::toInteger(r.value(0), QS()));
                EXPECT_FALSE(subs.empty()) << "drawn group " << g.id << " has no sub-questions";
                for (size_t i = 0; i < subs.size(); ++i) {
                    const Row *r = next();
                    if (!r) {
                        ADD_FAILURE() << "paper ends inside group " << g.lsid;
                        return facts;
                    }
                    EXPECT_EQ(r->type, subKind);
                    EXPECT_EQ(r->id, subs[i]);
                    EXPECT_EQ(r->upper.toLongLong(), g.id);
                    EXPECT_EQ(r->code, QS::number(i + 1));
                    // For example, the second sub-question of the group row at lsid 33 has serino
                    // "33.2".
                    EXPECT_EQ(r->serino, QS("%1.%2").arg(g.lsid).arg(i + 1));
                    EXPECT_EQ(r->lsid, ++serial);
                }
            }
        }
        EXPECT_EQ(at, all.size()) << "rows after the last sub-question";

        // Question rows: lsid 1..N in insertion order; every row unanswered.
        std::vector<qint64> lsids;
        // Question rows are every kind except the group kinds 3 and 7; their lsids must run 1..N
        // without gaps in the order they were written.
        for (const Row &r : all) {
            if (r.type != 3 && r.type != 7)
                lsids.push_back(r.lsid);
            EXPECT_EQ(r.ifTrue, 0);
            EXPECT_FALSE(r.userAnswer);
            facts.ids.push_back(r.id);
            facts.shared += r.type == 99;
        }
        std::vector<qint64> expected(lsids.size());
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(lsids, expected);
        facts.questions = qint64(lsids.size());
        EXPECT_EQ(result.Common_Problem_Count, facts.shared);

        // No item twice; texts copied from the source rows.
        std::sort(facts.ids.begin(), facts.ids.end());
        EXPECT_EQ(std::adjacent_find(facts.ids.begin(), facts.ids.end()), facts.ids.end());
        const std::pair<const char *, const char *> sources[] = {{"1", "ICOM_RADIO_LEVEL_TABLE"},
                                                                 {"2", "ICOM_CHECK_LEVEL_TABLE"},
                                                                 {"3,7,99,88", "ICOM_ALL_LEVEL_TABLE"}};
        // Each join counts the rows whose text, explanation, tree and subject all match their
        // source row ("is" makes NULLs equal); it must equal the count of all rows of those kinds.
        for (const auto &[kinds, table] : sources)
            EXPECT_EQ(
                count(QS("select count(*) from ICOM_Person_Machine p join %1 s on s.level_id=p.level_id "
                         "where p.level_type in (%2) and p.level_value is s.level_value and "
                         "p.explain_value is s.explain_value and p.tree_id is s.tree_id and "
                         "p.subject_id is s.subject_id")
                          .arg(table, kinds)),
                count(QS("select count(*) from ICOM_Person_Machine where level_type in (%1)").arg(kinds)))
                << table;

        // Group rows have no options; every question row has exactly its source options.
        EXPECT_EQ(count("select count(*) from ICOM_Person_Machine_Answer where level_id in (select level_id "
                        "from ICOM_Person_Machine where level_type in (3,7))"),
                  0);
        // For each question kind, every source option of a drawn item must appear once with all
        // its fields; the total then rules out options that come from nowhere.
        const std::pair<const char *, const char *> options[] = {{"1", "ICOM_RADIO_QUESTION_TABLE"},
                                                                 {"2", "ICOM_CHECK_QUESTION_TABLE"},
                                                                 {"99,88", "ICOM_ALL_QUESTION_TABLE"}};
        qint64 sourceOptions = 0;
        for (const auto &[kinds, table] : options) {
            const QS drawn =
                QS("(select level_id from ICOM_Person_Machine where level_type in (%1))").arg(kinds);
            const qint64 want = count(QS("select count(*) from %1 where level_id in %2").arg(table, drawn));
            EXPECT_EQ(count(QS("select count(*) from ICOM_Person_Machine_Answer a join %1 o on "
                               "o.question_id=a.question_id and o.level_id=a.level_id and "
                               "o.question_value=a.question_value and o.if_right=a.if_right and "
                               "o.question_code=a.question_code where a.level_id in %2")
                                .arg(table, drawn)),
                      want)
                << table;
            sourceOptions += want;
        }
        EXPECT_EQ(count("select count(*) from ICOM_Person_Machine_Answer"), sourceOptions);
        EXPECT_GT(sourceOptions, 0);

        // The part list the exam window and the scoring walk.
        QStringList parts;
        for (const exam::PartListRow &p : result.parts)
            parts << QString::number(p.subjectTypeId);
        // The parts by subject type, in paper order.
        EXPECT_EQ(parts, associate ? QStringList({"1", "2", "3", "7"}) : QStringList({"2", "7"}));
        return facts;
    }

private:
    db::DataModule &dm_;
};

// For example, "共用题干单选题 8 15 31-45": title, group count, question count, first-last serials.
QS partText(const exam::PaperPart &p) {
    return QS("%1 %2 %3 %4-%5").arg(p.title).arg(p.groups).arg(p.questions).arg(p.first).arg(p.last);
}

struct Fixture {
    testsupport::Install install;
    std::unique_ptr<testsupport::DataModule> data;
    // Each fixture builds its own bank from the shape, so tests and cases share no state.
    explicit Fixture(const Shape &shape = Shape()) {
        install.buildBank(source(shape));
        data = std::make_unique<testsupport::DataModule>(install);
    }
    db::DataModule &dm() { return data->dm; }
};

} // namespace

TEST(Paper, BothTypesAreWholeAndNumberedInPaperOrder) {
    Fixture f;
    PaperCheck check(f.dm());
    // The card's radio item: 1 is the associate-senior paper, anything else full-senior.
    const TitleLevel associate = exam::titleLevelOfItem(1);
    const TitleLevel full = exam::titleLevelOfItem(0);
    ASSERT_EQ(associate, TitleLevel::AssociateSenior);
    ASSERT_EQ(exam::titleLevelOfItem(2), TitleLevel::FullSenior);

    // Only the eight shared-stem groups with sub-questions can be drawn, so S is always 15 and the
    // first case sub-question is 31 + 15.
    for (int round = 0; round < 3; ++round) {
        const exam::Paper paper = exam::buildPaper(f.dm(), associate);
        const Facts facts = check.paper(associate, paper);
        EXPECT_EQ(paper.Common_Problem_Count, 15);
        const auto parts = exam::paperParts(f.dm(), associate);
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(partText(parts[0]), "单选题 0 20 1-20");
        EXPECT_EQ(partText(parts[1]), "多选题 0 10 21-30");
        EXPECT_EQ(partText(parts[2]), "共用题干单选题 8 15 31-45");
        EXPECT_EQ(parts[3].first, 46);
        EXPECT_EQ(parts[3].groups, 8);
        // The case part ends at the paper's last serial: with 15 shared and 20 case sub-questions
        // that is 30 + 15 + 20 = 65.
        EXPECT_EQ(parts[3].last, facts.questions);
    }
    // All ten cases with sub-questions (20 in all) are drawn, never one without.
    const exam::Paper paper = exam::buildPaper(f.dm(), full);
    const Facts facts = check.paper(full, paper);
    EXPECT_EQ(paper.Common_Problem_Count, 0);
    EXPECT_EQ(facts.questions, 21 + 20);
    QStringList parts;
    for (const auto &p : exam::paperParts(f.dm(), full))
        parts << partText(p);
    EXPECT_EQ(parts, QStringList({"多选题 0 21 1-21", "案例分析题 10 20 22-41"}));
}

TEST(Paper, GroupWithoutSubQuestionsGivesItsRowAndNoQuestion) {
    Fixture f;
    PaperCheck check(f.dm());
    // Clears the scratch paper so that only the rows copied below are in it.
    f.data->exec("delete from ICOM_Person_Machine");
    // The first three shared-stem groups have 1, 2 and 3 sub-questions; empty the second.
    f.data->exec(
        "delete from ICOM_ALL_LEVEL_TABLE where upper_level_id=(select level_id from "
        "ICOM_ALL_LEVEL_TABLE where upper_level_id=-1 and level_type=0 order by level_id limit 1,1)");
    std::vector<qint64> groups;
    // The copy takes rowids, not level ids, of the first three shared-stem groups.
    for (const QString &rowid :
         f.data->column("select rowid from ICOM_ALL_LEVEL_TABLE where upper_level_id=-1 "
                        "and level_type=0 order by level_id limit 3"))
        groups.push_back(rowid.toLongLong());
    // The group rows are numbered on from 30, so they take lsids 31, 32 and 33 with matching
    // serino.
    exam::copyItems(f.dm(), 3, groups, 30);
    // Sub-question serials also continue from 30; the emptied second group (lsid 32) adds no row,
    // so the next sub-question, 32, belongs to the group at 33 and its serino is "33.1".
    exam::copySubQuestions(f.dm(), 3, 99, 30);
    QStringList rows;
    for (const Row &r : check.rows())
        rows << QS("%1 %2 %3").arg(r.type).arg(r.lsid).arg(r.serino);
    EXPECT_EQ(rows, QStringList({"3 31 31", "3 32 32", "3 33 33", "99 31 31.1", "99 32 33.1", "99 33 33.2",
                                 "99 34 33.3"}));
}

TEST(Paper, BankTooSmallIsRefusedAndThePreviousPaperStays) {
    // The smallest top-level group id of stem kind %1 (0 shared, 1 case) that still has
    // sub-questions; deleting its sub-questions takes exactly one group out of the count.
    const QS firstShared = "(select min(level_id) from ICOM_ALL_LEVEL_TABLE where upper_level_id=-1 and "
                           "level_type=%1 and level_id in (select upper_level_id from ICOM_ALL_LEVEL_TABLE))";
    struct Case {
        QS change;
        TitleLevel level;
        QS message; // empty: the paper is built
    };
    // Each change is tried against one level. An empty message means that level does not use what
    // was removed: for example, 12 singles still leave the full-senior paper whole, and 9 cases
    // still meet the associate-senior paper's 8.
    const Case cases[] = {
        {"delete from ICOM_RADIO_LEVEL_TABLE where rowid > 12", TitleLevel::AssociateSenior,
         "题库中的单选题不足 20 道（现有 12 道），无法生成试卷"},
        {"delete from ICOM_RADIO_LEVEL_TABLE where rowid > 12", TitleLevel::FullSenior, ""},
        {"delete from ICOM_CHECK_LEVEL_TABLE where rowid > 20", TitleLevel::FullSenior,
         "题库中的多选题不足 21 道（现有 20 道），无法生成试卷"},
        {"delete from ICOM_CHECK_LEVEL_TABLE where rowid > 20", TitleLevel::AssociateSenior, ""},
        // A group whose sub-questions are gone no longer counts.
        {"delete from ICOM_ALL_LEVEL_TABLE where upper_level_id=" + firstShared.arg(0),
         TitleLevel::AssociateSenior, "题库中的有小题的共用题干题不足 8 组（现有 7 组），无法生成试卷"},
        {"delete from ICOM_ALL_LEVEL_TABLE where upper_level_id=" + firstShared.arg(1),
         TitleLevel::FullSenior, "题库中的有小题的案例分析题不足 10 组（现有 9 组），无法生成试卷"},
        {"delete from ICOM_ALL_LEVEL_TABLE where upper_level_id=" + firstShared.arg(1),
         TitleLevel::AssociateSenior, ""},
        {"update problem_type_config set PROBLEM_NO=15 where SUBJECT_TYPE_ID=1", TitleLevel::AssociateSenior,
         "题库中的试卷部分单选题的题数（PROBLEM_NO）为 15，应为 20，无法生成试卷"},
        {"update problem_type_config set PROBLEM_NO=15 where SUBJECT_TYPE_ID=1", TitleLevel::FullSenior, ""},
        {"delete from problem_type_config where SUBJECT_TYPE_ID=7", TitleLevel::FullSenior,
         "题库中的试卷部分（problem_type_config）应依次为多选题、案例分析题（SUBJECT_TYPE_ID 2、7，"
         "Real_Type_id 2、88），无法生成试卷"},
        {"delete from ICOM_RADIO_LEVEL_TABLE where rowid > 12; delete from ICOM_CHECK_LEVEL_TABLE where "
         "rowid > 3",
         TitleLevel::AssociateSenior,
         "题库中的单选题不足 20 道（现有 12 道）；多选题不足 10 道（现有 3 道），无法生成试卷"},
    };
    // A fresh bank and an existing paper for each case, so a refusal can be shown to leave the
    // previous paper unchanged and no transaction open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        Fixture f;
        PaperCheck check(f.dm());
        exam::buildPaper(f.dm(), c.level);
        const QStringList before = check.snapshot();
        f.data->exec(c.change);
        EXPECT_EQ(exam::paperShortfall(f.dm(), c.level), c.message);
        if (c.message.isEmpty()) {
            check.paper(c.level, exam::buildPaper(f.dm(), c.level));
            continue;
        }
        try {
            exam::buildPaper(f.dm(), c.level);
            // Reached only if buildPaper returned instead of throwing.
            ADD_FAILURE() << "built a paper";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(check.snapshot(), before);
        EXPECT_FALSE(f.dm().connection.inTransaction());
    }
}

TEST(Paper, FailingStatementRollsBackItsTransaction) {
    // The options of multiple-choice questions are copied in the first transaction, those of
    // sub-questions in the second, after the first has committed the new top-level items.
    struct Case {
        const char *change;
        bool previousPaperStays;
    };
    // The first drop fails inside the first transaction and keeps the old paper; the second fails
    // after the top-level rows were committed.
    for (const Case &c : {Case{"drop table ICOM_CHECK_QUESTION_TABLE", true},
                          Case{"drop table ICOM_ALL_QUESTION_TABLE", false}}) {
        SCOPED_TRACE(c.change);
        Fixture f;
        PaperCheck check(f.dm());
        exam::buildPaper(f.dm(), TitleLevel::AssociateSenior);
        const QStringList before = check.snapshot();
        f.data->exec(c.change);
        EXPECT_THROW(exam::buildPaper(f.dm(), TitleLevel::AssociateSenior), db::DbError);
        EXPECT_FALSE(f.dm().connection.inTransaction());
        if (c.previousPaperStays) {
            EXPECT_EQ(check.snapshot(), before);
        } else {
            EXPECT_NE(check.snapshot(), before);
            // 20 + 10 + 8 + 8 = 46 committed top-level rows, and no sub-question rows.
            EXPECT_EQ(check.count("select count(*) from ICOM_Person_Machine where level_type in (1,2,3,7)"),
                      46);
            EXPECT_EQ(check.count("select count(*) from ICOM_Person_Machine where level_type in (99,88)"), 0);
        }
    }
}

TEST(Paper, PapersInARowAreDrawnIndependently) {
    testsupport::Install install;
    // A large synthesized bank, so two draws in a row for the same level are expected to pick
    // different items.
    qbank::writeBank(qbank::synthesize(3000, 60), install.bankFile(), testsupport::kKey);
    testsupport::DataModule data(install);
    PaperCheck check(data.dm);
    for (TitleLevel level : {TitleLevel::AssociateSenior, TitleLevel::FullSenior}) {
        const Facts first = check.paper(level, exam::buildPaper(data.dm, level));
        const Facts second = check.paper(level, exam::buildPaper(data.dm, level));
        EXPECT_NE(first.ids, second.ids);
    }
}

TEST(Paper, ShippedBankMakesBothPapers) {
    testsupport::Install install;
    // Copies the bank that ships with the application into the test install.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3"), install.bankFile()));
    testsupport::DataModule data(install);
    PaperCheck check(data.dm);
    for (TitleLevel level : {TitleLevel::AssociateSenior, TitleLevel::FullSenior}) {
        EXPECT_EQ(exam::paperShortfall(data.dm, level), QS());
        const Facts facts = check.paper(level, exam::buildPaper(data.dm, level));
        // Each threshold is the count of top-level rows, group rows included, in that layout: 20 +
        // 10 + 8 + 8 = 46 and 21 + 10 = 31.
        EXPECT_GT(facts.questions, level == TitleLevel::AssociateSenior ? 46 : 31);
    }
}

TEST(Paper, BankToolDrawsAPaperAndNamesWhatIsMissing) {
    Fixture f;
    // Closes the test's module so the tool opens the bank alone.
    f.data.reset();
    // Runs the bank tool with the test key appended and returns its exit code with stdout and
    // stderr joined as UTF-8.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(QBANK_EXE), args + QStringList{"--key", testsupport::kKey});
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_pair(p.exitCode(),
                              QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    auto [code, text] = run({"paper", f.install.bankFile(), "--level", "senior"});
    EXPECT_EQ(code, 0) << text;
    // The full-senior summary matches the fixture: 21 multiples, then 20 case sub-questions at
    // 22–41 from 10 groups.
    EXPECT_EQ(text,
              "正高级职称试卷：2 部分，共 41 题\n多选题  21 题  1–21\n案例分析题  20 题  22–41  （10 组）\n");

    {
        // Scoped so the module is closed before the tool runs again.
        testsupport::DataModule data(f.install);
        data.exec("delete from ICOM_RADIO_LEVEL_TABLE where rowid > 12");
    }
    std::tie(code, text) = run({"paper", f.install.bankFile(), "--level", "associate"});
    // A refused paper exits with 1 and prints only the shortfall message.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, "题库中的单选题不足 20 道（现有 12 道），无法生成试卷\n");
}
