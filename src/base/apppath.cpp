/*
 * Finds the application's folder and resolves paths beneath it. AppPath uses, in turn, the
 * override, the kHomeEnv variable, the application directory, then the /proc/self/exe directory,
 * always ending in '/'. resolvePath matches missing components case-insensitively.
 */
#include "base/apppath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quelvo {

namespace {
QString &overrideFolder() {
    // The override shared by the two functions below, where empty means none is set.
    static QString folder;
    return folder;
}

// Turns backslashes into forward slashes and ensures one trailing slash, so "C:\a" becomes
// "C:/a/".
QString withSlash(QString folder) {
    folder.replace('\\', '/');
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
} // namespace

void setAppPathOverride(const QString &folder) {
    // An empty folder clears the override, and a relative one is made absolute against the current
    // directory at the time of this call.
    overrideFolder() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString AppPath() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QByteArray env = qgetenv(kHomeEnv);
    if (!env.isEmpty())
        return withSlash(QDir(QString::fromLocal8Bit(env)).absolutePath());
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
        // Once a component is not found, the remaining ones are appended as given. "." and ".."
        // are never matched, so "Data/vx.db3" finds "data/Vx.db3".
        if (exists && part != "." && part != "..") {
            QDir dir(current);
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
        if (i + 1 < parts.size() || rel.endsWith('/'))
            current += '/';
    }
    return current;
}

} // namespace quelvo
