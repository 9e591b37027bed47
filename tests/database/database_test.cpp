#include "core/base/apppath.h"
#include "core/database/datamodule.h"
#include "support/guards.h"
#include "support/testbank.h"

#include <QCryptographicHash>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace quelvo::db;
using testsupport::Install;

namespace {

struct Opened {
    Install install;
    Connection conn;
    explicit Opened(const QString &source = testsupport::tinySource()) {
        install.buildBank(source);
        quelvo::db::openBank(conn, install.bankFile(), testsupport::kKey);
    }
};

void run(Query &q, const QString &sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

} // namespace

TEST(BankFile, IsEncryptedAndOpensOnlyUnderItsKey) {
    Install install;
    install.buildBank(testsupport::tinySource());
    const QByteArray bytes = testsupport::fileBytes(install.bankFile());
    ASSERT_GT(bytes.size(), 1024);
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));

    Connection good;
    good.setDatabase(install.bankFile());
    good.setKey(testsupport::kKey);
    EXPECT_NO_THROW(good.open());

    Connection bad;
    bad.setDatabase(install.bankFile());
    bad.setKey(QStringLiteral("another key"));
    try {
        bad.open();
        FAIL() << "opened under a wrong key";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::WrongKey);
        EXPECT_TRUE(e.message().contains(install.bankFile()));
    }
}

TEST(BankFile, BadFilesGiveOneClearErrorAndStayUntouched) {
    struct Case {
        const char *name;
        QByteArray content; // empty: no file at all
        QString key;
        DbError::Kind kind;
    };
    Install install;
    install.buildBank(testsupport::tinySource());
    const QByteArray bank = testsupport::fileBytes(install.bankFile());
    const Case cases[] = {
        {"missing", QByteArray(), testsupport::kKey, DbError::FileMissing},
        {"text", QByteArray("this is not a database\n"), testsupport::kKey, DbError::NotADatabase},
        {"empty", QByteArray("", 0), testsupport::kKey, DbError::NotADatabase},
        {"random pages", QByteArray(4096, 'x'), testsupport::kKey, DbError::WrongKey},
        {"wrong key", bank, QStringLiteral("nope"), DbError::WrongKey},
    };
    for (const Case &c : cases) {
        const QString path =
            install.root() + QStringLiteral("data/") + QLatin1String(c.name) + QStringLiteral(".db3");
        const bool create = QByteArray(c.name) != "missing";
        if (create) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        Connection conn;
        conn.setDatabase(path);
        conn.setKey(c.key);
        try {
            conn.open();
            ADD_FAILURE() << c.name << " opened";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path)) << c.name;
        }
        EXPECT_FALSE(conn.connected());
        EXPECT_EQ(QFile::exists(path), create) << c.name << ": a missing file must not be created";
        if (create) {
            EXPECT_EQ(testsupport::fileBytes(path), c.content) << c.name << " was written to";
        }
    }
}

TEST(Query, CodeWrittenAsTextComparesEqualToBareNumber) {
    Opened db;
    Query q(db.conn, QStringLiteral("Qry_Collect"), QStringLiteral("select * from tbl_collect"));
    q.open();
    q.insert();
    q.setValue(QStringLiteral("LEVEL_ID"), QStringLiteral("12"));
    q.setValue(QStringLiteral("level_type"), QStringLiteral("3"));
    q.setValue(QStringLiteral("TREE_ID"), QStringLiteral("103"));
    q.setValue(QStringLiteral("FUNCTION_TYPE"), 1);
    q.post();
    Query c(db.conn, QStringLiteral("Qry_Temp"));
    run(c, QStringLiteral(
               "select count(*) from tbl_collect where LEVEL_TYPE=3 and LEVEL_ID=12 and FUNCTION_TYPE=1"));
    EXPECT_EQ(c.field0Integer(), 1);
}

TEST(Query, InsertEditAndPostChangeTheRowThatWasRead) {
    Opened db;
    Query q(db.conn, QStringLiteral("Qry_Collect"), QStringLiteral("select * from tbl_collect"));
    q.open();
    // Two identical rows: only the one under the cursor may change.
    for (int i = 0; i < 2; ++i) {
        q.insert();
        q.setValue(QStringLiteral("LEVEL_ID"), 5);
        q.setValue(QStringLiteral("FUNCTION_TYPE"), 2);
        q.setValue(QStringLiteral("notes"), QStringLiteral("same"));
        q.post();
    }
    run(q, QStringLiteral("select * from tbl_collect where LEVEL_ID=5"));
    ASSERT_EQ(q.recordCount(), 2);
    q.next();
    q.edit();
    q.setValue(QStringLiteral("NOTES"), QStringLiteral("它's changed"));
    q.post();
    EXPECT_EQ(q.asString(QStringLiteral("notes")), QStringLiteral("它's changed"));
    run(q, QStringLiteral("select * from tbl_collect where LEVEL_ID=5 order by rowid"));
    EXPECT_EQ(q.asString(QStringLiteral("notes")), QStringLiteral("same"));
    q.next();
    EXPECT_EQ(q.asString(QStringLiteral("notes")), QStringLiteral("它's changed"));

    // Moving away from an edited row stores it; the row moved to is untouched.
    run(q, QStringLiteral("select * from tbl_collect where LEVEL_ID=5 order by rowid"));
    q.edit();
    q.setValue(QStringLiteral("notes"), QStringLiteral("first"));
    q.next();
    q.post();
    run(q, QStringLiteral("select notes from tbl_collect where LEVEL_ID=5 order by rowid"));
    EXPECT_EQ(q.asString(QStringLiteral("notes")), QStringLiteral("first"));
    q.next();
    EXPECT_EQ(q.asString(QStringLiteral("notes")), QStringLiteral("它's changed"));

    // A result of a join cannot be edited.
    run(q,
        QStringLiteral("select * from tbl_collect a, ICOM_RADIO_LEVEL_TABLE b where a.LEVEL_ID=b.LEVEL_ID"));
    EXPECT_THROW(q.edit(), DbError);
}

TEST(Query, NewPersonMachineRowsStartUnanswered) {
    Opened db;
    Query q(db.conn, QStringLiteral("Qry_Class"), QStringLiteral("select * from ICOM_Person_Machine"));
    q.open();
    q.insert();
    q.setValue(QStringLiteral("level_id"), 7);
    q.setValue(QStringLiteral("lsid"), 1);
    q.post();
    EXPECT_EQ(q.asInteger(QStringLiteral("IF_TRUE")), 0);
    run(q, QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE = 0"));
    EXPECT_EQ(q.field0Integer(), 1);
}

TEST(Connection, RollbackLeavesNothingBehind) {
    Opened db;
    Query q(db.conn, QStringLiteral("Qry_SetDate"), QStringLiteral("select * from TBL_SETDATE"));
    db.conn.startTransaction();
    q.open();
    q.insert();
    q.setValue(QStringLiteral("id"), 1);
    q.setValue(QStringLiteral("KAOSDATE"), QDateTime(QDate(2027, 5, 20), QTime(0, 0)));
    q.post();
    db.conn.execute(QStringLiteral("delete from kemu"));
    db.conn.rollback();
    run(q, QStringLiteral("select count(*) from TBL_SETDATE"));
    EXPECT_EQ(q.field0Integer(), 0);
    run(q, QStringLiteral("select count(*) from kemu"));
    EXPECT_EQ(q.field0Integer(), 1);
}

// Transactions nest: an inner one is a savepoint of the outer, whose own end decides.
TEST(Connection, TransactionsNestAndAnInnerOneUndoesOnlyItsOwnWork) {
    const struct {
        const char *what;
        bool innerCommits, outerCommits;
        qint64 rows; // of the outer's one and the inner's one
    } cases[] = {
        {"both commit", true, true, 2},
        {"the inner fails", false, true, 1},
        {"the outer fails after the inner committed", true, false, 0},
        {"both fail", false, false, 0},
    };
    for (const auto &c : cases) {
        Opened db;
        Query q(db.conn, QStringLiteral("count"));
        auto add = [&](int id) {
            db.conn.execute(QStringLiteral("insert into TBL_SETDATE (id) values (%1)").arg(id));
        };
        {
            quelvo::db::Transaction outer(db.conn);
            add(1);
            {
                quelvo::db::Transaction inner(db.conn);
                add(2);
                {
                    quelvo::db::Transaction innermost(db.conn); // never committed: undone whatever comes
                    add(3);
                }
                if (c.innerCommits)
                    inner.commit();
            }
            EXPECT_TRUE(db.conn.inTransaction()) << c.what;
            if (c.outerCommits)
                outer.commit();
        }
        EXPECT_FALSE(db.conn.inTransaction()) << c.what;
        EXPECT_EQ(q.scalar(QStringLiteral("select count(*) from TBL_SETDATE")), c.rows) << c.what;
        EXPECT_EQ(q.scalar(QStringLiteral("select count(*) from TBL_SETDATE where id=3")), 0) << c.what;
    }
}

TEST(Query, DateTimeRoundTripsAndFieldsReadByAnyCase) {
    Opened db;
    Query q(db.conn, QStringLiteral("Qry_SetDate"), QStringLiteral("select * from TBL_SETDATE"));
    q.open();
    q.insert();
    q.setValue(QStringLiteral("id"), 1);
    q.setValue(QStringLiteral("kaosdate"), QDateTime(QDate(2027, 5, 20), QTime(8, 30)));
    q.post();
    run(q, QStringLiteral("select * from TBL_SETDATE"));
    EXPECT_EQ(q.asDateTime(QStringLiteral("KaosDate")), QDateTime(QDate(2027, 5, 20), QTime(8, 30)));
    EXPECT_EQ(q.asString(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_THROW(q.asString(QStringLiteral("no_such_column")), DbError);
}

TEST(Connection, ClosingClosesQueriesAndOpeningAQueryReconnects) {
    Opened db;
    Query q(db.conn, QStringLiteral("UniQuery2"), QStringLiteral("select * from kemu "));
    q.open();
    db.conn.close();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(db.conn.connected());
    q.open();
    EXPECT_TRUE(db.conn.connected());
    EXPECT_EQ(q.asString(QStringLiteral("mz")), QStringLiteral("nkx"));
}

TEST(DataModuleOpen, OpensTheInstalledBankWithTreesAndDetailLink) {
    Install install;
    install.buildBank(testsupport::tinySource());
    {
        Connection c; // only the first kemu row counts
        c.setDatabase(install.bankFile());
        c.setKey(testsupport::kKey);
        c.execute(QStringLiteral("insert into kemu (mz, ID) values ('second', '不应读取')"));
    }
    const testsupport::AppPathGuard appPath(install.root());
    {
        DataModule dm;
        dm.open();
        EXPECT_TRUE(dm.Qry_Tree_KaoSDG.active());
        EXPECT_TRUE(dm.Qry_Detail_Tree_Content.active());
        // Subject tree: the top node and its sections, not the chapters.
        EXPECT_EQ(dm.Qry_Tree_KaoSProblem.recordCount(), 3);
        // The outline detail follows the outline row under the cursor.
        ASSERT_TRUE(dm.Qry_Tree_KaoSDG.locate(QStringLiteral("OUTLINE_ID"), 3));
        ASSERT_EQ(dm.Qry_Detail_Tree_Content.recordCount(), 1);
        EXPECT_TRUE(
            dm.Qry_Detail_Tree_Content.asString(QStringLiteral("OUTLINE_VALUE_STR")).contains("诊断标准"));
        dm.Qry_Tree_KaoSDG.first();
        EXPECT_EQ(dm.Qry_Detail_Tree_Content.recordCount(), 0);

        dm.UniQuery2.setSql(QStringLiteral("select * from kemu "));
        dm.UniQuery2.open();
        dm.UniQuery2.first();
        EXPECT_EQ(dm.UniQuery2.asString(QStringLiteral("mz")), QStringLiteral("nkx"));
        EXPECT_EQ(dm.UniQuery2.asString(QStringLiteral("ID")), QStringLiteral("内科学（测试）"));
        dm.close();
        EXPECT_FALSE(dm.connection.connected());
        EXPECT_FALSE(dm.UniQuery2.active());
    }
}

TEST(BankFile, ABankLockedByAnotherProgramAtOpenIsWaitedFor) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    Connection holder;
    quelvo::db::openBank(holder, install.bankFile(), testsupport::kKey);
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder.execute(QStringLiteral("COMMIT"));
    });
    Connection late;
    EXPECT_NO_THROW(quelvo::db::openBank(late, install.bankFile(), testsupport::kKey));
    release.join();
    EXPECT_TRUE(late.connected());
}
