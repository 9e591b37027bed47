/*
 * Finds the installation folder and the files under it, and picks where the bank and the daily log
 * live. AppPath takes the process override first, then the home environment variable, then the
 * executable's folder; resolvePath walks from that folder and matches each component without
 * regard to case. With no override or variable set and the shipped bank's folder unwritable, the
 * bank is a copy in the user's data folder, which prepareUserBank must make before bankFile names
 * an existing file.
 */
#include "core/base/apppath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace quelvo {

namespace {
// Function-local static, created on first use; setAppPathOverride writes it, while AppPath and
// usesUserBank read it.
QString &overrideFolder() {
    static QString folder;
    return folder;
}

// Turns '\' into '/' and appends '/' when it is missing, so "C:\x" gives "C:/x/".
QString withSlash(QString folder) {
    folder.replace('\\', '/');
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
} // namespace

void setAppPathOverride(const QString &folder) {
    overrideFolder() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString AppPath() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QByteArray env = qgetenv(kHomeEnv);
    if (!env.isEmpty())
        return withSlash(QDir(QString::fromLocal8Bit(env)).absolutePath());
    // Without an application object the folder comes from /proc/self/exe, with its last component
    // cut off.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return withSlash(dir);
}

QString resolvePath(const QString &relative, const QString &base) {
    QString current = base.isEmpty() ? AppPath() : withSlash(base);
    QString rel = relative;
    rel.replace('\\', '/');
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    bool exists = true;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString chosen = part;
        // After one missing component nothing below it can exist, so the rest are kept as written;
        // "." and ".." are never looked up.
        if (exists && part != "." && part != "..") {
            QDir dir(current);
            // An exact name skips the folder listing; only a miss scans the entries and takes the
            // first case-insensitive match.
            if (!QFileInfo::exists(current + part)) {
                const QStringList entries =
                    dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                auto it = std::find_if(entries.begin(), entries.end(), [&](const QString &e) {
                    return e.compare(part, Qt::CaseInsensitive) == 0;
                });
                if (it != entries.end())
                    chosen = *it;
                else
                    exists = false;
            }
        }
        current += chosen;
        // '/' goes between components, and at the end only when the input ended with one.
        if (i + 1 < parts.size() || rel.endsWith('/'))
            current += '/';
    }
    return current;
}

namespace {
bool writableFolder(const QString &folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
QString userDataFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
} // namespace

QString shippedBankFile() {
    return resolvePath(QStringLiteral("data/Vx_Data.db3"));
}

// The override or the variable marks a test copy, whose bank is always used in place.
bool usesUserBank() {
    if (!overrideFolder().isEmpty() || !qgetenv(kHomeEnv).isEmpty())
        return false;
    return !writableFolder(QFileInfo(shippedBankFile()).absolutePath());
}

QString bankFile() {
    return usesUserBank() ? userDataFolder() + QStringLiteral("data/Vx_Data.db3") : shippedBankFile();
}

bool prepareUserBank(QString *error) {
    if (!usesUserBank())
        return true;
    const QString target = bankFile();
    if (QFileInfo(target).isFile())
        return true;
    const QString folder = QFileInfo(target).absolutePath();
    const QString part = target + QStringLiteral(".copying");
    // Clears a partial copy left by an earlier failed run, since QFile::copy will not overwrite an
    // existing file.
    QFile::remove(part);
    if (!QDir().mkpath(folder) || !QFile::copy(shippedBankFile(), part) ||
        !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) || !QFile::rename(part, target)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("无法在“%1”中建立您的题库副本。").arg(folder);
        return false;
    }
    return true;
}

QString logFolder() {
    const QString installed = resolvePath(QStringLiteral("log"));
    // While the shipped bank is in use, the installation's log folder is returned even when it
    // cannot be written.
    if (!usesUserBank() || writableFolder(installed))
        return withSlash(installed);
    // The user's cache folder (~/.cache/Quelvo): Qt 6.4 has no state location of its own.
    const QString state =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)) + QStringLiteral("log/");
    QDir().mkpath(state);
    return state;
}

} // namespace quelvo
