#include "maintenance/databackup.h"

#include "base/apppath.h"
#include "database/dm_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::maintenance {

namespace {

constexpr qint64 kChunk = 1 << 20;

// True when both paths name the same existing file (symbolic and hard links included).
bool sameFile(const QString &a, const QString &b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Appends the whole of `source` to `out`; false on any read or write error.
bool copyInto(const QString &source, QFileDevice &out) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    for (;;) {
        chunk = in.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && in.atEnd() && out.flush();
}

// Replaces `to` by `from` in one step.
bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Keeps the current bank under `keep` without a moment in which the bank's name is free: a hard
// link where the file system has them, else a copy.
bool keepPrevious(const QString &bank, const QString &keep) {
    QFile::remove(keep);
    if (::link(QFile::encodeName(bank).constData(), QFile::encodeName(keep).constData()) == 0)
        return true;
    return QFile::copy(bank, keep);
}

QString bankPath(db::Connection &c) {
    return c.database().isEmpty() ? resolvePath(QStringLiteral("data/Vx_Data.db3")) : c.database();
}

// Why `file` cannot be restored, or an empty text when it is a usable bank: it opens under the
// configured key, holds the bank's tables and passes the integrity check.
QString unusableReason(const QString &file) {
    db::Connection check(QStringLiteral("RestoreCheck"));
    try {
        db::openBank(check, file);
    } catch (const db::DbError &e) {
        return e.kind() == db::DbError::WrongKey
                   ? QStringLiteral("所选文件无法用本软件的密钥打开（不是本软件的备份，或文件已损坏）。")
                   : QStringLiteral("所选文件不是本软件的数据文件。");
    }
    try {
        db::checkBankTables(check);
    } catch (const db::DbError &) {
        return QStringLiteral("所选文件缺少本软件的数据表。");
    }
    try {
        db::Query q(check, QStringLiteral("QuickCheck"));
        q.reopen(QStringLiteral("pragma quick_check"));
        if (q.recordCount() != 1 || q.value(0).toString() != QStringLiteral("ok"))
            return QStringLiteral("所选文件已损坏。");
    } catch (const db::DbError &) {
        return QStringLiteral("所选文件已损坏。");
    }
    return QString();
}

} // namespace

QString backupMark() {
    return QStringLiteral("Quelvo医药软件数据备份");
}

QString backupFileName(const QDate &day) {
    return backupMark() + day.toString(QStringLiteral("yyyyMMdd"));
}

bool carriesBackupMark(const QString &path) {
    return path.contains(backupMark(), Qt::CaseSensitive);
}

BackupOutcome backupDatabase(db::Connection &live, const QString &target) {
    const QString bank = bankPath(live);
    if (sameFile(bank, target))
        return BackupOutcome::LiveTarget;
    // An open transaction may have left pages of uncommitted work in the file.
    if (live.inTransaction())
        return BackupOutcome::Failed;
    bool locked = false;
    try {
        if (live.connected()) {
            // A read transaction holds the shared lock: nobody writes while the file is copied.
            live.execute(QStringLiteral("begin; select count(*) from sqlite_master;"));
            locked = true;
        }
    } catch (const db::DbError &) {
        return BackupOutcome::Failed;
    }
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    const bool copied = out.open(QIODevice::WriteOnly) && copyInto(bank, out) && out.commit();
    if (!copied)
        out.cancelWriting();
    if (locked) {
        try {
            live.rollback();
        } catch (const db::DbError &) {
            // Only a read was done: the connection reports its own trouble on its next use.
        }
    }
    return copied ? BackupOutcome::Done : BackupOutcome::Failed;
}

RestoreResult restoreDatabase(db::TDm_Sqlite &dm, const QString &source) {
    db::Connection &live = dm.UniConnection_Vx;
    const QString bank = bankPath(live);
    if (source.isEmpty() || !QFileInfo(source).isFile() || live.inTransaction())
        return {RestoreResult::Failed, QString()};

    // The copy that will become the bank, beside it, checked before anything is replaced.
    QTemporaryFile copy(bank + QStringLiteral(".restore-XXXXXX"));
    if (!copy.open() || !copyInto(source, copy) || ::fsync(copy.handle()) != 0)
        return {RestoreResult::Failed, QString()};
    copy.close();
    const QString reason = unusableReason(copy.fileName());
    if (!reason.isEmpty())
        return {RestoreResult::NotABank, reason};
    QFile::setPermissions(copy.fileName(), QFileInfo(bank).permissions());

    live.close();
    auto reopen = [&] {
        live.open();
        dm.openTreeQueries();
    };
    const QString previous = bank + QStringLiteral(".before-restore");
    if (!keepPrevious(bank, previous) || !renameOver(copy.fileName(), bank)) {
        QFile::remove(previous);
        try {
            reopen();
        } catch (const db::DbError &) {
        }
        return {RestoreResult::Failed, QString()};
    }
    copy.setAutoRemove(false); // it is the bank now
    try {
        reopen();
    } catch (const db::DbError &) {
        live.close();
        renameOver(previous, bank);
        try {
            reopen();
        } catch (const db::DbError &) {
        }
        return {RestoreResult::Failed, QString()};
    }
    QFile::remove(previous);
    return {RestoreResult::Restored, QString()};
}

} // namespace quelvo::maintenance
