/*
 * Exercises the encrypted bank's connection layer on banks built by testsupport::Install. A bank
 * is not plain SQLite and opens only under its key, and bad files raise a DbError of the right
 * kind that names the path while leaving the file as it was. Bound text compares by column
 * affinity, and nested Transaction guards act as savepoints decided by the outer one. Prepared
 * Statements survive a closed connection, and a Store caches one per text. DataModule opens the
 * installed bank through the app path, and opening waits for a bank held under an exclusive lock.
 */
#include "core/base/apppath.h"
#include "core/database/datamodule.h"
#include "core/practice/chapterlist.h"
#include "core/practice/outline.h"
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

// Builds a fresh bank and opens it; conn is declared after install, so it is destroyed first.
struct Opened {
    Install install;
    Connection conn;
    explicit Opened(const QString &source = testsupport::tinySource()) {
        install.buildBank(source);
        quelvo::db::openBank(conn, install.bankFile(), testsupport::kKey);
    }
};

} // namespace

TEST(BankFile, IsEncryptedAndOpensOnlyUnderItsKey) {
    Install install;
    install.buildBank(testsupport::tinySource());
    const QByteArray bytes = testsupport::fileBytes(install.bankFile());
    // A file of more than 1024 bytes makes the header check look at real content, not a nearly
    // empty file.
    ASSERT_GT(bytes.size(), 1024);
    // An unencrypted SQLite file would begin with this standard header.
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
        // The error must name the bank's path, not only its kind.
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
    // Only "missing" skips writing; "empty" writes a zero-byte file. Short or textual files are
    // expected as NotADatabase, while a full page of arbitrary bytes is expected as WrongKey, the
    // same kind as a real bank under a wrong key.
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
        // A failed open must leave the connection closed.
        EXPECT_FALSE(conn.connected());
        // Opening must never create a file that was missing.
        EXPECT_EQ(QFile::exists(path), create) << c.name << ": a missing file must not be created";
        if (create) {
            // A file that did exist must keep its bytes exactly, so a failed open writes nothing.
            EXPECT_EQ(testsupport::fileBytes(path), c.content) << c.name << " was written to";
        }
    }
}

TEST(Statement, CodeWrittenAsTextComparesEqualToBareNumber) {
    Opened db;
    // The ids and type are bound as text; the integer comparison below finds the row only because
    // the columns' affinity stored them as numbers.
    db.conn.execute(
        QStringLiteral("insert into tbl_collect (LEVEL_ID, level_type, TREE_ID, FUNCTION_TYPE) values "
                       "(?,?,?,?)"),
        {QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("103"), 1});
    EXPECT_EQ(db.conn.scalar(QStringLiteral(
                  "select count(*) from tbl_collect where LEVEL_TYPE=3 and LEVEL_ID=12 and FUNCTION_TYPE=1")),
              1);
    // A bound text finds the number it spells, as the column's affinity makes it.
    EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from tbl_collect where LEVEL_ID=?"),
                             {QStringLiteral("12")}),
              1);
}

TEST(Statement, NewPersonMachineRowsStartUnanswered) {
    Opened db;
    db.conn.execute(QStringLiteral("insert into ICOM_Person_Machine (level_id, lsid) values (7, 1)"));
    // IF_TRUE is not given in the insert, so the table must start it at 0.
    EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE = 0")),
              1);
}

TEST(Connection, RollbackLeavesNothingBehind) {
    Opened db;
    db.conn.startTransaction();
    db.conn.execute(QStringLiteral("insert into TBL_SETDATE (id, KAOSDATE) values (?,?)"),
                    {1, QDateTime(QDate(2027, 5, 20), QTime(0, 0))});
    db.conn.execute(QStringLiteral("delete from kemu"));
    // Both the insert and the deletion of kemu's one row are undone, so kemu goes back to 1 row.
    db.conn.rollback();
    EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from TBL_SETDATE")), 0);
    EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from kemu")), 1);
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
                // Leaving inner's scope uncommitted undoes rows 2 and 3 only; outer still holds
                // row 1.
                if (c.innerCommits)
                    inner.commit();
            }
            // Ending the inner guards must leave the outer transaction open.
            EXPECT_TRUE(db.conn.inTransaction()) << c.what;
            if (c.outerCommits)
                outer.commit();
        }
        // Once the outer guard's scope ends, no transaction remains, whether it committed or not.
        EXPECT_FALSE(db.conn.inTransaction()) << c.what;
        // Example: the outer fails after the inner committed. The inner commit only released its
        // savepoint, so the outer rollback removes rows 1 and 2, leaving 0.
        EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from TBL_SETDATE")), c.rows) << c.what;
        // Row 3's guard is never committed, so that row survives in none of the cases.
        EXPECT_EQ(db.conn.scalar(QStringLiteral("select count(*) from TBL_SETDATE where id=3")), 0) << c.what;
    }
}

TEST(Statement, DateTimeRoundTripsAndFieldsReadByAnyCase) {
    Opened db;
    Statement add(db.conn, QStringLiteral("insert into TBL_SETDATE (id, kaosdate) values (?,?)"));
    add.run({1, QDateTime(QDate(2027, 5, 20), QTime(8, 30))});
    const Result r = db.conn.read(QStringLiteral("select * from TBL_SETDATE"));
    ASSERT_EQ(r.size(), 1);
    // Column names match in any case, so KaosDate reads kaosdate, and the stored date comes back
    // equal.
    EXPECT_EQ(r.front().asDateTime(QStringLiteral("KaosDate")), QDateTime(QDate(2027, 5, 20), QTime(8, 30)));
    EXPECT_EQ(r.front().asString(QStringLiteral("ID")), QStringLiteral("1"));
    // An unknown column throws rather than giving an empty value.
    EXPECT_THROW(r.front().asString(QStringLiteral("no_such_column")), DbError);
}

TEST(Statement, APreparedStatementOutlivesAClosedConnectionAndPreparesAgainOnReopen) {
    Opened db;
    Statement subject(db.conn, QStringLiteral("select * from kemu "));
    ASSERT_EQ(subject.rows().front().asString(QStringLiteral("mz")), QStringLiteral("nkx"));
    db.conn.close();
    EXPECT_FALSE(db.conn.connected());
    // Running the statement after close reopens the connection and prepares again, so connected()
    // is true once more.
    EXPECT_EQ(subject.rows().front().asString(QStringLiteral("mz")), QStringLiteral("nkx"));
    EXPECT_TRUE(db.conn.connected());
    // A statement of a store is made once per text.
    Store store(db.conn);
    // The same text gives the very same Statement object from the store.
    EXPECT_EQ(&store.statement(QStringLiteral("select 1")), &store.statement(QStringLiteral("select 1")));
    EXPECT_EQ(store.statement(QStringLiteral("select ?")).scalar({41}), 41);
}

TEST(DataModuleOpen, OpensTheInstalledBankAndItsTreesReadAsValues) {
    Install install;
    install.buildBank(testsupport::tinySource());
    {
        Connection c; // only the first kemu row counts
        c.setDatabase(install.bankFile());
        c.setKey(testsupport::kKey);
        // A second kemu row is added; the subject expected below is still the first row's nkx.
        c.execute(QStringLiteral("insert into kemu (mz, ID) values ('second', '不应读取')"));
    }
    // dm.open() takes no path; it reaches the bank through the app path set here.
    const testsupport::AppPathGuard appPath(install.root());
    {
        DataModule dm;
        dm.open();
        // Subject tree: the top node and its sections, not the chapters.
        EXPECT_EQ(quelvo::practice::subjectTree(dm).size(), 3u);
        EXPECT_TRUE(quelvo::practice::outlineText(dm, 3).contains("诊断标准"));
        ASSERT_FALSE(quelvo::practice::outlineTree(dm).empty());
        // The first outline node has no text of its own, so outlineText gives an empty string.
        EXPECT_EQ(quelvo::practice::outlineText(dm, quelvo::practice::outlineTree(dm).front().key),
                  QString());
        const quelvo::practice::BankSubject subject = quelvo::practice::bankSubject(dm);
        EXPECT_EQ(subject.code, QStringLiteral("nkx"));
        EXPECT_EQ(subject.id, QStringLiteral("内科学（测试）"));
        dm.close();
        // close() must leave the module's connection closed.
        EXPECT_FALSE(dm.connection.connected());
    }
}

TEST(BankFile, ABankLockedByAnotherProgramAtOpenIsWaitedFor) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    Connection holder;
    quelvo::db::openBank(holder, install.bankFile(), testsupport::kKey);
    // The exclusive lock keeps other connections out until the thread commits after 400 ms;
    // openBank on late must wait for that instead of throwing.
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder.execute(QStringLiteral("COMMIT"));
    });
    Connection late;
    EXPECT_NO_THROW(quelvo::db::openBank(late, install.bankFile(), testsupport::kKey));
    // Joined before the check, so the commit is done and the thread does not outlive holder.
    release.join();
    EXPECT_TRUE(late.connected());
}
