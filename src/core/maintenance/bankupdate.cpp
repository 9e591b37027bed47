#include "core/maintenance/bankupdate.h"

#include "core/base/settings.h"
#include "core/database/connection.h"
#include "core/database/datamodule.h"
#include "core/database/fingerprint.h"
#include "core/database/questiontype.h"
#include "core/database/userrecords.h"
#include "core/database/userschema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::maintenance {

namespace {

// The first field of every row of `sql`, as text.
QStringList column(db::Connection &c, const QString &sql) {
    QStringList out;
    for (const db::Result::Row r : c.read(sql))
        out << db::toText(r.value(0));
    return out;
}

// Replaces the new bank's user tables by the user's: every table of the old copy that is not a
// content table, with its indexes, rows copied as they are.
void carryUserTables(db::Connection &c) {
    const QString list = QStringLiteral(
        "select name from %1.sqlite_master where type='table' and name not like 'sqlite_%' order by rowid");
    for (const QString &name : column(c, list.arg(QStringLiteral("main"))))
        if (!db::isContentTable(name))
            c.execute(QStringLiteral("drop table main.\"%1\"").arg(name));
    for (const QString &name : column(c, list.arg(QStringLiteral("old")))) {
        if (db::isContentTable(name))
            continue;
        QStringList ddl;
        for (const db::Result::Row r :
             c.read(QStringLiteral(
                        "select sql from old.sqlite_master where tbl_name=? and sql is not null order by "
                        "case type when 'table' then 0 else 1 end"),
                    {name}))
            ddl << r.asString(QStringLiteral("sql"));
        for (const QString &sql : ddl)
            c.execute(sql); // the table first, then its indexes
        c.execute(QStringLiteral("insert into main.\"%1\" select * from old.\"%1\"").arg(name));
    }
}

} // namespace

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

QString BankUpdate::orphanedText() const {
    QStringList parts;
    for (const CarriedTable &t : tables)
        if (t.orphaned > 0)
            parts << QStringLiteral("%1 %2 条").arg(t.what.isEmpty() ? t.table : t.what).arg(t.orphaned);
    return parts.join(QStringLiteral("、"));
}

namespace {
QString shippedStamp(const QString &shipped) {
    struct stat st {};
    if (::stat(QFile::encodeName(shipped).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(qint64(st.st_dev))
        .arg(qint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}
QString stampFile(const QString &userCopy) {
    return userCopy + QStringLiteral(".shipped");
}
} // namespace

bool updateMayBeDue(const QString &shipped, const QString &userCopy) {
    QFile f(stampFile(userCopy));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QString stamp = shippedStamp(shipped);
    return stamp.isEmpty() || QString::fromUtf8(f.read(256)).trimmed() != stamp;
}

void rememberShipped(const QString &shipped, const QString &userCopy) {
    QSaveFile f(stampFile(userCopy));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(shippedStamp(shipped).toUtf8());
        f.commit();
    }
}

qint64 contentVersion(const QString &bank, const QString &key) {
    db::Connection c(QStringLiteral("ContentVersion"));
    db::openBank(c, bank, key);
    return c.scalar(QStringLiteral("pragma user_version"));
}

BankUpdate updateUserBank(const QString &shipped, const QString &userCopy, const QString &key) {
    BankUpdate result;
    const QString part = userCopy + QStringLiteral(".update");
    try {
        QFile::remove(part);
        if (!QFile::copy(shipped, part) || !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner))
            throw db::DbError(QStringLiteral("无法复制新题库到“%1”").arg(part));
        {
            // One connection on both banks: each opening derives its key anew, which takes a while.
            db::Connection c(QStringLiteral("BankUpdate"));
            db::openBank(c, part, key);
            // The new copy is of use only once it is whole: until then nothing reads it, and any
            // failure removes it. Its journal stays in memory and its writes are not waited for;
            // the file is synced once, before it takes the bank's name.
            c.execute(QStringLiteral("pragma main.journal_mode=memory; pragma main.synchronous=off; "
                                     "pragma cache_size=-65536; pragma temp_store=memory"));
            c.execute(QStringLiteral("attach database ? as old key ?"),
                      {userCopy, key.isEmpty() ? Settings::databaseKey() : key});
            const qint64 version = c.scalar(QStringLiteral("pragma main.user_version"));
            if (version <= c.scalar(QStringLiteral("pragma old.user_version"))) {
                c.close();
                QFile::remove(part);
                return result;
            }
            db::checkBankTables(c); // a new bank the application cannot use is never put in place
            // The questions before and after, read before anything is written. Records the last
            // opening checked against the old bank's questions need a look only where a question
            // changed; others are checked against every question.
            db::QuestionChanges changes;
            const bool hasMeta =
                c.scalar(QStringLiteral("select count(*) from old.sqlite_master where name='user_meta'")) > 0;
            bool checked = false;
            if (hasMeta) {
                const QString oldVersion =
                    QString::number(c.scalar(QStringLiteral("pragma old.user_version")));
                const db::Result r =
                    c.read(QStringLiteral("select VALUE from old.user_meta where NAME='records_checked'"));
                checked = !r.empty() && db::toText(r.front().value(0)) == oldVersion;
            }
            if (checked && db::hasFingerprintTable(c, QStringLiteral("old")) && db::hasFingerprintTable(c))
                changes = db::changedQuestions(c);
            else
                changes.places =
                    db::updateMap(db::readFingerprints(c, QStringLiteral("old")), db::readFingerprints(c));
            db::Transaction t(c);
            carryUserTables(c);
            db::setAsideMalformedUserTables(c);
            db::migrateUserSchema(c);
            std::vector<db::RecordCount> placed = db::placeRecords(c, changes);
            db::setMetaValue(c, QStringLiteral("records_checked"), QString::number(version));
            // Every carried table, with the rows each now holds and those set aside now.
            for (const QString &name : column(c, QStringLiteral("select name from main.sqlite_master where "
                                                                "type='table' and name not like 'sqlite_%' "
                                                                "order by rowid"))) {
                if (db::isContentTable(name))
                    continue;
                CarriedTable counted;
                counted.table = name;
                counted.carried = c.scalar(QStringLiteral("select count(*) from main.\"%1\"").arg(name));
                for (const db::RecordCount &r : placed)
                    if (r.table.compare(name, Qt::CaseInsensitive) == 0) {
                        counted.orphaned = r.setAside;
                        counted.what = r.what;
                    }
                result.tables.push_back(counted);
            }
            t.commit();
            c.execute(QStringLiteral("detach database old"));
        }
        const QString stem = QFileInfo(userCopy).absolutePath() + QStringLiteral("/Vx_Data-before-update-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString kept = stem + QStringLiteral(".db3");
        for (int n = 2; QFileInfo::exists(kept); ++n) // two updates within a second
            kept = stem + QStringLiteral("-%1.db3").arg(n);
        // The previous copy is kept aside first; the new one then replaces it in one step, so the
        // bank's name always names a whole bank, whenever the run may stop.
        {
            QFile written(part);
            if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
                throw db::DbError(QStringLiteral("无法写入新题库“%1”").arg(part));
        }
        // A second name for the same file where the file system has them (the rename below then
        // leaves it to the kept name alone), else a copy.
        if (::link(QFile::encodeName(userCopy).constData(), QFile::encodeName(kept).constData()) != 0 &&
            !QFile::copy(userCopy, kept))
            throw db::DbError(QStringLiteral("无法保留原来的题库“%1”").arg(userCopy));
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(userCopy).constData()) != 0) {
            QFile::remove(kept);
            throw db::DbError(QStringLiteral("无法换上新题库“%1”").arg(userCopy));
        }
        result.outcome = BankUpdate::Updated;
        result.kept = kept;
    } catch (const std::exception &e) {
        QFile::remove(part);
        result = BankUpdate{};
        result.outcome = BankUpdate::Failed;
        result.reason = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace quelvo::maintenance
