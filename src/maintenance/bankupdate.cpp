/*
 * Replaces the user's copy of the question bank with a newer shipped bank while keeping the user's
 * own rows. The shipped bank is copied to a side file, the old copy is attached to it, and within
 * one transaction each user table's rows are moved across. Rows whose question or chapter is gone
 * are set aside in orphaned_ tables. The old copy is then copied aside and the side file renamed
 * over it. On any exception the side file is removed and the result reports Failed with the
 * reason.
 */
#include "maintenance/bankupdate.h"

#include "base/settings.h"
#include "database/connection.h"
#include "database/dm_sqlite.h"
#include "database/query.h"
#include "database/questiontype.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>

namespace quelvo::maintenance {

using db::Query;

namespace {

// The user tables every bank has (written by the application, never by the bank tool).
const char *const kUserTables[] = {"tbl_collect", "COLLECT_TREE", "TBL_KNOWLEDGE_SCORE", "TBL_ERROR_FEEDBACK",
                                   "TBL_SETDATE"};
const QString kOrphanPrefix = QStringLiteral("orphaned_");

// Runs `sql` and collects its first column as text. The query is closed afterwards so the same
// Query can run the next statement.
QStringList column(Query &q, const QString &sql) {
    q.reopen(sql);
    QStringList out;
    for (int i = 0; i < q.recordCount(); ++i)
        out << Query::toText(q.valueAt(i, 0));
    q.close();
    return out;
}

// Column names of `table` in the attached schema `schema` ("main" or "old"), taken from the name
// column of table_info.
QStringList columns(Query &q, const QString &schema, const QString &table) {
    q.reopen(QStringLiteral("pragma %1.table_info(\"%2\")").arg(schema, table));
    QStringList out;
    const int name = q.columnIndex(QStringLiteral("name"));
    for (int i = 0; i < q.recordCount(); ++i)
        out << Query::toText(q.valueAt(i, name));
    q.close();
    return out;
}

// Table and column names in SQLite are matched without regard to case, so every name lookup here
// ignores case.
bool containsName(const QStringList &names, const QString &name) {
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Sum of the rows carried over all tables. An update that did nothing has no tables and gives 0;
// orphaned() totals the same way.
qint64 BankUpdate::carried() const {
    qint64 n = 0;
    for (const CarriedTable &t : tables)
        n += t.carried;
    return n;
}

qint64 BankUpdate::orphaned() const {
    qint64 n = 0;
    for (const CarriedTable &t : tables)
        n += t.orphaned;
    return n;
}

// Opens the bank with `key` on a connection of its own and reads its user_version, the number the
// update compares.
qint64 contentVersion(const QString &bank, const QString &key) {
    db::Connection c(QStringLiteral("ContentVersion"));
    db::openBank(c, bank, key);
    return Query(c, QStringLiteral("Version")).scalar(QStringLiteral("pragma user_version"));
}

BankUpdate updateUserBank(const QString &shipped, const QString &userCopy, const QString &key) {
    BankUpdate result;
    const QString part = userCopy + QStringLiteral(".update");
    try {
        // Only a strictly newer shipped bank replaces the copy. Equal or older versions return the
        // default-constructed result with no tables.
        if (contentVersion(shipped, key) <= contentVersion(userCopy, key))
            return result;
        // Any side file left by an interrupted run is removed first, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(part);
        if (!QFile::copy(shipped, part) || !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner))
            throw db::DbError(QStringLiteral("无法复制新题库到“%1”").arg(part));
        {
            db::Connection c(QStringLiteral("BankUpdate"));
            db::openBank(c, part, key);
            db::checkBankTables(c); // a new bank the application cannot use is never put in place
            // The old copy is attached under the given key, or under the configured database key
            // when none is given.
            c.execute(QStringLiteral("attach database ? as old key ?"),
                      {userCopy, key.isEmpty() ? Settings::databaseKey() : key});
            Query q(c, QStringLiteral("BankUpdateRead"));
            // All carried tables are written inside this one transaction, which is committed only
            // after the last table is done.
            db::Transaction t(c);
            const QStringList oldTables = column(
                q, QStringLiteral(
                       "select name from old.sqlite_master where type='table' and name not like 'sqlite_%'"));
            const QStringList newTables = column(
                q,
                QStringLiteral(
                    "select name from main.sqlite_master where type='table' and name not like 'sqlite_%'"));
            // The bank's own user tables, and every table the application added to the old copy.
            QStringList carry;
            for (const char *name : kUserTables)
                if (containsName(oldTables, QLatin1String(name)) &&
                    containsName(newTables, QLatin1String(name)))
                    carry << QLatin1String(name);
            // A table that only the old copy has was added by the application. Its table and index
            // statements are replayed in the new bank so its rows can be copied in.
            for (const QString &name : oldTables)
                if (!containsName(newTables, name)) {
                    for (const QString &ddl :
                         column(q, QStringLiteral(
                                       "select sql from old.sqlite_master where tbl_name='%1' and sql is "
                                       "not null order by case type when 'table' then 0 else 1 end")
                                       .arg(name)))
                        c.execute(ddl); // the table first, then its indexes
                    // Rows set aside by an earlier update go first: this update's are added to them.
                    if (name.startsWith(kOrphanPrefix))
                        carry.prepend(name);
                    else
                        carry << name;
                }
            // A question the new bank still has, in any of its level tables.
            QStringList levelIds;
            // The union of the LEVEL_ID columns of every level table in the new bank is the set of
            // questions that still exist.
            for (qint64 type : {1, 2, 3, 4, 6, 8})
                levelIds << QStringLiteral("select LEVEL_ID from main.%1").arg(db::levelTable(type));
            const QString knownQuestion =
                QStringLiteral("LEVEL_ID in (%1)").arg(levelIds.join(QStringLiteral(" union ")));
            const QString knownChapter =
                QStringLiteral("TREE_ID in (select TREE_ID from main.ICOM_QUESTION_TREE_TABLE)");
            for (const QString &table : carry) {
                const QStringList oldColumns = columns(q, QStringLiteral("old"), table);
                QStringList shared;
                // Only columns present in both versions are copied. A column new in the shipped
                // bank takes its default, and a column the new table lacks is not carried.
                for (const QString &col : columns(q, QStringLiteral("main"), table))
                    if (containsName(oldColumns, col))
                        shared << QLatin1Char('"') + col + QLatin1Char('"');
                // `kept` is the row filter. "1" keeps every row, which applies to orphan tables
                // and to tables without LEVEL_ID or TREE_ID. Otherwise a row is kept only if its
                // question still exists, or else its chapter; LEVEL_ID is checked first when a
                // table has both.
                QString kept = QStringLiteral("1");
                if (!table.startsWith(kOrphanPrefix)) {
                    if (containsName(oldColumns, QStringLiteral("LEVEL_ID")))
                        kept = knownQuestion;
                    else if (containsName(oldColumns, QStringLiteral("TREE_ID")))
                        kept = knownChapter;
                }
                CarriedTable counted;
                counted.table = table;
                // The shipped rows of this table are discarded, and the user's rows take their
                // place.
                c.execute(QStringLiteral("delete from main.\"%1\"").arg(table));
                counted.carried =
                    q.scalar(QStringLiteral("select count(*) from old.\"%1\" where %2").arg(table, kept));
                c.execute(QStringLiteral("insert into main.\"%1\" (%2) select %2 from old.\"%1\" where %3")
                              .arg(table, shared.join(QLatin1Char(',')), kept));
                // This counts the complement of `kept`. The "is null" part matters: a NULL
                // LEVEL_ID makes "in (...)" NULL, so "not (...)" is NULL too, and without it the
                // row would fall in neither set. Here it counts as orphaned.
                counted.orphaned =
                    q.scalar(QStringLiteral("select count(*) from old.\"%1\" where not (%2) or (%2) is null")
                                 .arg(table, kept));
                // Orphaned rows go to orphaned_<table>, created empty with the old table's columns
                // when absent. An existing one may have other columns, so only its columns that
                // the old table also has are filled. Orphan tables themselves have `kept` "1", so
                // their orphaned count is 0 and they never get an orphaned_ table of their own.
                if (counted.orphaned > 0) {
                    const QString side = kOrphanPrefix + table;
                    c.execute(
                        QStringLiteral(
                            "create table if not exists main.\"%1\" as select * from old.\"%2\" where 0")
                            .arg(side, table));
                    QStringList sideColumns;
                    for (const QString &col : columns(q, QStringLiteral("main"), side))
                        if (containsName(oldColumns, col))
                            sideColumns << QLatin1Char('"') + col + QLatin1Char('"');
                    c.execute(QStringLiteral(
                                  "insert into main.\"%1\" (%2) select %2 from old.\"%3\" where not (%4) or "
                                  "(%4) is null")
                                  .arg(side, sideColumns.join(QLatin1Char(',')), table, kept));
                }
                result.tables.push_back(counted);
            }
            t.commit();
            c.execute(QStringLiteral("detach database old"));
        }
        // The copy kept aside is named by the current time to the second and placed in the folder
        // of the user copy.
        const QString stem = QFileInfo(userCopy).absolutePath() + QStringLiteral("/Vx_Data-before-update-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString kept = stem + QStringLiteral(".db3");
        for (int n = 2; QFileInfo::exists(kept); ++n) // two updates within a second
            kept = stem + QStringLiteral("-%1.db3").arg(n);
        // The previous copy is copied aside first; the new one then replaces it in one step, so
        // the bank's name always names a whole bank, whenever the run may stop.
        if (!QFile::copy(userCopy, kept))
            throw db::DbError(QStringLiteral("无法保留原来的题库“%1”").arg(userCopy));
        // If the rename fails, the user copy was never replaced, so the copy made aside is removed
        // again.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(userCopy).constData()) != 0) {
            QFile::remove(kept);
            throw db::DbError(QStringLiteral("无法换上新题库“%1”").arg(userCopy));
        }
        result.outcome = BankUpdate::Updated;
        result.kept = kept;
    } catch (const std::exception &e) {
        QFile::remove(part);
        // Counts from tables done before the failure are dropped, so a Failed result carries only
        // the reason.
        result = BankUpdate{};
        result.outcome = BankUpdate::Failed;
        result.reason = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace quelvo::maintenance
