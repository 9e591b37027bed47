// However long a chapter, its pages are read in the same few statements: practice pages, the
// review page and the collection pages of every mark kind, for every chapter type, on two synthetic banks
// whose chapters differ fourfold in length and whose every question carries every kind of mark.
#include "core/database/datamodule.h"
#include "core/database/dberror.h"
#include "core/database/questiontype.h"
#include "core/pages/idmap.h"
#include "core/practice/builders.h"
#include "core/practice/reviewpage.h"
#include "core/records/collection_builders.h"
#include "core/records/study.h"
#include "model.h"
#include "support/testbank.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlcipher/sqlite3.h>

using namespace quelvo;

namespace {

int statements = 0;
int countStatement(unsigned, void *, void *, void *) {
    ++statements;
    return 0;
}

struct Reading {
    int statements;
    qsizetype characters;
};

// Statements and page size of each page of chapters 10000…10005 (one per chapter type) on a
// bank with `perChapter` questions per chapter: key "tree/kind", kind 0 being the practice page.
std::map<QString, Reading> readPages(int perChapter) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bank.db3");
    qbank::writeBank(qbank::synthesize(perChapter * 12, 12), path, testsupport::kKey);
    db::DataModule dm;
    db::openBank(dm.connection, path, testsupport::kKey);
    dm.prepareUserTables();
    for (qint64 type : {1, 2, 3, 4, 6, 8})
        dm.connection.execute(
            QStringLiteral(
                "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) select LEVEL_ID, "
                "%1, TREE_ID, k from %2, (select 1 k union all select 2 union all select 3 union all "
                "select 4)")
                .arg(type)
                .arg(db::levelTable(type)));
    sqlite3_trace_v2(dm.connection.handle(), SQLITE_TRACE_STMT, countStatement, nullptr);
    std::map<QString, Reading> out;
    for (qint64 tree = 10000; tree < 10006; ++tree) {
        const practice::PracticeContext ctx = practice::contextForChapter(dm, tree);
        statements = 0;
        const QString page = practice::practicePageBody(dm, ctx);
        out[QStringLiteral("%1/0").arg(tree)] = {statements, page.size()};
        for (int kind = 1; kind <= 4; ++kind) {
            statements = 0;
            const auto body =
                records::collectionPageBody(dm, ctx.levelType, tree, static_cast<records::MarkKind>(kind));
            out[QStringLiteral("%1/%2").arg(tree).arg(kind)] = {statements, body ? body->size() : 0};
        }
    }
    // The review page of every choice question and sub-question of the bank, due together.
    for (qint64 type : {1, 2, 3, 4})
        dm.connection.execute(
            QStringLiteral("insert into study_review (LEVEL_TYPE, LEVEL_ID, MASTERED, DUE) "
                           "select %1, LEVEL_ID, 0, '2000-01-01' from %2%3")
                .arg(type)
                .arg(db::levelTable(type))
                .arg(type >= 3 ? QStringLiteral(" where UPPER_LEVEL_ID <> -1") : QString()));
    statements = 0;
    const auto review = practice::reviewPageBody(dm, records::dueQuestions(dm, QDate(2000, 1, 1), 1000000));
    out[QStringLiteral("review")] = {statements, review.body.size()};
    sqlite3_trace_v2(dm.connection.handle(), 0, nullptr, nullptr);
    return out;
}

} // namespace

TEST(PageStatements, APageIsReadInTheSameFewStatementsHoweverLongItsChapter) {
    const auto shortPages = readPages(30);
    const auto longPages = readPages(120);
    ASSERT_EQ(shortPages.size(), longPages.size());
    for (const auto &[page, s] : shortPages) {
        const Reading &l = longPages.at(page);
        EXPECT_EQ(l.statements, s.statements) << page.toStdString();
        // The review page reads per question table (four of them), and the chapters' titles once.
        EXPECT_LE(l.statements, page == QStringLiteral("review") ? 4 * 9 + 2 : 8) << page.toStdString();
        // The long chapters' pages really are longer wherever the page shows questions.
        if (s.characters > 0) {
            EXPECT_GT(l.characters, 2 * s.characters) << page.toStdString();
        }
    }
}

// The page's lookups keep ids by number only where the text is the number's own decimal form:
// ids that differ as text never share a value.
TEST(PageIds, IdsThatDifferAsTextNeverShareAValue) {
    const struct {
        const char *id;
        std::optional<qint64> number;
    } cases[] = {{"12", 12},
                 {"0", 0},
                 {"-7", -7},
                 {"012", std::nullopt},
                 {"-0", std::nullopt},
                 {"", std::nullopt},
                 {" 12", std::nullopt},
                 {"12a", std::nullopt},
                 {"+12", std::nullopt},
                 {"123456789012345678", 123456789012345678LL},
                 {"1234567890123456789", std::nullopt}};
    pages::IdMap<int> map;
    int n = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(pages::plainNumber(QString::fromLatin1(c.id)), c.number) << c.id;
        map[QString::fromLatin1(c.id)] = ++n;
    }
    n = 0;
    for (const auto &c : cases) {
        const int *value = map.find(QString::fromLatin1(c.id));
        ASSERT_NE(value, nullptr) << c.id;
        EXPECT_EQ(*value, ++n) << c.id;
    }
    EXPECT_EQ(map.find(QStringLiteral("13")), nullptr);
}

// A damaged value stops the page with an error and leaves no read open behind it (an open read
// holds the file's read lock).
TEST(PageStatements, ADamagedValueLeavesNoReadOpen) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bank.db3");
    qbank::writeBank(qbank::synthesize(120, 12), path, testsupport::kKey);
    db::DataModule dm;
    db::openBank(dm.connection, path, testsupport::kKey);
    dm.prepareUserTables();
    const practice::PracticeContext ctx = practice::contextForChapter(dm, 10000);
    const auto openReads = [&] {
        int open = 0;
        for (sqlite3_stmt *s = sqlite3_next_stmt(dm.connection.handle(), nullptr); s;
             s = sqlite3_next_stmt(dm.connection.handle(), s))
            open += sqlite3_stmt_busy(s) ? 1 : 0;
        return open;
    };
    ASSERT_FALSE(practice::practicePageBody(dm, ctx).isEmpty());
    // The options of the chapter's first question marked with text that is no number.
    dm.connection.execute(QStringLiteral("update %1 set IF_RIGHT='x' where LEVEL_ID=(select LEVEL_ID from %2 "
                                         "where TREE_ID=10000 limit 1)")
                              .arg(db::optionTable(ctx.levelType), db::levelTable(ctx.levelType)));
    EXPECT_THROW(practice::practicePageBody(dm, ctx), db::DbError);
    EXPECT_EQ(openReads(), 0);
}
