// Collect and uncollect are crash-safe: a process killed at any statement of them leaves marks
// and collection-tree nodes that agree.
#include "core/database/datamodule.h"
#include "core/database/userschema.h"
#include "core/pages/pagecommand.h"
#include "core/records/markcommands.h"
#include "support/memorypage.h"
#include "support/testbank.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvo;

namespace {

int killAt = 0;
int statements = 0;

int countStatement(unsigned, void *, void *, void *) {
    if (++statements == killAt)
        _exit(9); // as abrupt as a kill: no destructor, no rollback, no flush
    return 0;
}

// In a child process: collect three questions of two chapters, then uncollect them all, dying
// at statement `k` (never when k is 0). Exits 0 when everything ran.
void runCommands(const QString &bank, int k) {
    db::DataModule dm;
    db::openBank(dm.connection, bank, testsupport::kKey);
    db::migrateUserSchema(dm.connection);
    killAt = k;
    statements = 0;
    sqlite3_trace_v2(dm.connection.handle(), SQLITE_TRACE_STMT, countStatement, nullptr);
    testsupport::MemoryPage page;
    records::MarkCommands commands(dm, page, records::practiceRemoveWalk(), {});
    const auto send = [&](qint64 id, qint64 type, qint64 tree) {
        const auto cmd =
            pages::parsePageCommand(QStringLiteral("http://ctfk%1/").arg(id), {pages::CommandWord::Collect});
        commands.run(page.arrive(*cmd), {type, tree});
    };
    for (const char *id : {"1", "2", "3"})
        page.values[QStringLiteral("scbt_") + id] = QStringLiteral("收藏本题");
    send(1, 1, 101);
    send(2, 1, 101);
    send(3, 2, 102);
    send(1, 1, 101);
    send(2, 1, 101);
    send(3, 2, 102);
    _exit(0);
}

// What must hold whatever moment the process died at: every favourite's chapter is a node,
// every node holds favourites or child nodes, and every node's parent node is there.
QStringList inconsistencies(const QString &bank) {
    db::Connection c;
    db::openBank(c, bank, testsupport::kKey);
    QStringList out;
    for (const QString &id : testsupport::rowsAsText(
             c, "select distinct TREE_ID from tbl_collect where FUNCTION_TYPE=1 and TREE_ID not in "
                "(select TREE_ID from COLLECT_TREE where FUNCTION_TYPE=1)"))
        out << "favourite without chapter node " + id;
    for (const QString &id : testsupport::rowsAsText(
             c,
             "select TREE_ID from COLLECT_TREE n where FUNCTION_TYPE=1 and not exists (select 1 from "
             "tbl_collect "
             "where FUNCTION_TYPE=1 and TREE_ID=n.TREE_ID) and not exists (select 1 from COLLECT_TREE where "
             "FUNCTION_TYPE=1 and ICO_TREE_ID=n.TREE_ID)"))
        out << "empty node " + id;
    for (const QString &id : testsupport::rowsAsText(
             c, "select TREE_ID from COLLECT_TREE n where FUNCTION_TYPE=1 and ICO_TREE_ID<>-1 and not exists "
                "(select 1 "
                "from COLLECT_TREE where FUNCTION_TYPE=1 and TREE_ID=n.ICO_TREE_ID)"))
        out << "node without parent node " + id;
    // The change log that travels to other computers says what the marks are.
    for (const QString &id : testsupport::rowsAsText(
             c, "select LEVEL_ID from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID not in (select LEVEL_ID "
                "from mark_change where FUNCTION_TYPE=1 and DELETED=0)"))
        out << "favourite not in the change log " + id;
    for (const QString &id : testsupport::rowsAsText(
             c, "select LEVEL_ID from mark_change where FUNCTION_TYPE=1 and DELETED=0 and LEVEL_ID not in "
                "(select LEVEL_ID from tbl_collect where FUNCTION_TYPE=1)"))
        out << "removed favourite kept as present in the change log " + id;
    return out;
}

} // namespace

TEST(MarkCrash, AKillAtAnyStatementLeavesMarksAndNodesConsistent) {
    testsupport::Install install;
    install.buildBank(testsupport::tinySource());
    const QString pristine = install.root() + QStringLiteral("pristine.db3");
    ASSERT_TRUE(QFile::copy(install.bankFile(), pristine));
    int killed = 0;
    for (int k = 1; k < 500; ++k) {
        QFile::remove(install.bankFile());
        QFile::remove(install.bankFile() + "-journal");
        ASSERT_TRUE(QFile::copy(pristine, install.bankFile()));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            runCommands(install.bankFile(), k);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const QStringList wrong = inconsistencies(install.bankFile());
        EXPECT_TRUE(wrong.isEmpty()) << "killed at statement " << k << ": " << wrong.join("; ").toStdString();
        if (WEXITSTATUS(status) == 0)
            break; // every statement has had its turn
        ++killed;
    }
    EXPECT_GT(killed, 20);
}
