#include "core/maintenance/databackup.h"

#include "core/base/apppath.h"
#include "core/base/filecheck.h"
#include "core/database/datamodule.h"
#include "core/database/userschema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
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

// Appends the whole of `source` to `out`; false on any read or write error, or when `progress`
// asks to stop (then `*cancelled` is set).
bool copyInto(const QString &source, QFileDevice &out, const RestoreProgress &progress = {},
              bool *cancelled = nullptr) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 total = in.size();
    qint64 copied = 0;
    QByteArray chunk;
    for (;;) {
        if (progress && !progress(copied, total)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        chunk = in.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return false;
        copied += chunk.size();
    }
    return in.error() == QFileDevice::NoError && in.atEnd() && out.flush();
}

// The suffix of a restore's temporary copy beside the bank.
const QString kRestoreCopy = QStringLiteral(".restore-");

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
    return c.database().isEmpty() ? bankFile() : c.database();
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
    } catch (const db::DbError &e) {
        // The message names the table (and column) and, after its last colon, the copy's path.
        const QString what = e.message().section(QStringLiteral("："), 0, -2);
        return QStringLiteral("所选文件的数据表与本软件不符（%1）。")
            .arg(what.isEmpty() ? e.message() : what);
    }
    // The user tables too: what this build cannot use is refused, an earlier version's are brought
    // up to date on the copy (their records kept).
    try {
        db::checkUserTables(check, QStringLiteral("main"), true);
        db::migrateUserSchema(check);
        db::checkUserTables(check);
    } catch (const db::DbError &e) {
        return QStringLiteral("所选文件的数据表与本软件不符（%1）。").arg(e.message());
    }
    try {
        const db::Result r = check.read(QStringLiteral("pragma quick_check"));
        if (r.size() != 1 || r.front().value(0).toString() != QStringLiteral("ok"))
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

BackupOutcome backupDatabase(db::Connection &live, const QString &target) {
    const QString bank = bankPath(live);
    if (sameFile(bank, target))
        return BackupOutcome::LiveTarget;
    switch (targetProblem(target)) {
    case TargetProblem::None:
        break;
    case TargetProblem::Companion:
        // SQLite deletes or replays such a file when it next opens the bank beside it.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            if (sameFile(QFileInfo(bank).absolutePath(), QFileInfo(target).absolutePath()) &&
                QFileInfo(target).fileName().compare(QFileInfo(bank).fileName() + QLatin1String(suffix),
                                                     Qt::CaseInsensitive) == 0)
                return BackupOutcome::LiveTarget;
        return BackupOutcome::BadTarget;
    case TargetProblem::NotARegularFile:
        return BackupOutcome::BadTarget;
    }
    // An open transaction may have left pages of uncommitted work in the file.
    if (live.inTransaction())
        return BackupOutcome::Failed;
    bool locked = false;
    try {
        if (live.connected()) {
            // A read transaction holds the shared lock: nobody writes while the file is copied.
            live.execute(QStringLiteral("begin"));
            locked = true; // rolled back below whatever happens next
            live.execute(QStringLiteral("select count(*) from sqlite_master"));
        }
    } catch (const db::DbError &) {
        return BackupOutcome::Failed;
    }
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    // A backup holds the user's records: for the user alone.
    const bool copied = out.open(QIODevice::WriteOnly) &&
                        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                        copyInto(bank, out) && out.commit();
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

qint64 restoreSizeLimit(qint64 liveBankBytes) {
    constexpr qint64 kMb = 1024 * 1024;
    return std::min<qint64>(2048 * kMb, std::max<qint64>(100 * kMb, liveBankBytes * 10));
}

PreparedRestore prepareRestore(const QString &bankFile, const QString &source,
                               const RestoreProgress &progress) {
    const QFileInfo info(source);
    if (source.isEmpty() || !info.isFile())
        return {{RestoreResult::Failed, QString(), QString()}, QString()};
    if (info.size() > restoreSizeLimit(QFileInfo(bankFile).size()))
        return {
            {RestoreResult::NotABank,
             QStringLiteral("所选文件太大（%1 MB），不是本软件的数据文件。").arg(info.size() / (1024 * 1024)),
             QString()},
            QString()};
    // The copy that will become the bank, beside it, checked before anything is replaced.
    QTemporaryFile copy(bankFile + kRestoreCopy + QStringLiteral("XXXXXX"));
    bool cancelled = false;
    if (!copy.open() || !copyInto(source, copy, progress, &cancelled) || ::fsync(copy.handle()) != 0)
        return {{cancelled ? RestoreResult::Cancelled : RestoreResult::Failed, QString(), QString()},
                QString()};
    copy.close();
    const QString reason = unusableReason(copy.fileName());
    if (!reason.isEmpty())
        return {{RestoreResult::NotABank, reason, QString()}, QString()};
    // The checks of a large file take a while: a cancel meanwhile still counts.
    if (progress && !progress(info.size(), info.size()))
        return {{RestoreResult::Cancelled, QString(), QString()}, QString()};
    QFile::setPermissions(copy.fileName(), QFileInfo(bankFile).permissions());
    copy.setAutoRemove(false); // finishRestore takes it over (or removes it)
    return {{RestoreResult::Restored, QString(), QString()}, copy.fileName()};
}

RestoreResult finishRestore(db::DataModule &dm, const PreparedRestore &prepared) {
    if (prepared.result.outcome != RestoreResult::Restored)
        return prepared.result;
    db::Connection &live = dm.connection;
    const QString bank = bankPath(live);
    struct Remove {
        QString path;
        ~Remove() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } leftover{prepared.copy};
    if (live.inTransaction())
        return {RestoreResult::Failed, QString(), QString()};

    live.close();
    auto reopen = [&] {
        live.open();
        dm.prepareUserTables();
    };
    // The replaced bank stays beside the new one, under the date and time of the restore.
    const QFileInfo b(bank);
    const QString stem = b.absolutePath() + QLatin1Char('/') + b.completeBaseName() +
                         QStringLiteral("-before-restore-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = stem + QLatin1Char('.') + b.suffix();
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = stem + QStringLiteral("~%1.").arg(n) + b.suffix();
    if (!keepPrevious(bank, kept) || !renameOver(prepared.copy, bank)) {
        QFile::remove(kept);
        try {
            reopen();
        } catch (const db::DbError &) {
        }
        return {RestoreResult::Failed, QString(), QString()};
    }
    leftover.path.clear(); // it is the bank now
    try {
        reopen();
    } catch (const db::DbError &) {
        live.close();
        renameOver(kept, bank);
        try {
            reopen();
        } catch (const db::DbError &) {
        }
        return {RestoreResult::Failed, QString(), QString()};
    }
    return {RestoreResult::Restored, QString(), kept};
}

RestoreResult restoreDatabase(db::DataModule &dm, const QString &source) {
    return finishRestore(dm, prepareRestore(bankPath(dm.connection), source));
}

void removeRestoreLeftovers(const QString &bankFile) {
    const QFileInfo b(bankFile);
    QDir folder = b.absoluteDir();
    const QStringList names = folder.entryList(
        {b.fileName() + kRestoreCopy + QStringLiteral("*"), b.fileName() + QStringLiteral(".before-restore")},
        QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        folder.remove(name);
}

} // namespace quelvo::maintenance
