#include "core/base/settings.h"

#include "core/base/apppath.h"

#include "core/base/filecheck.h"
#include "core/base/processlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <optional>

namespace quelvo {

namespace {
struct Entry {
    const char *key;
    const char *defaultValue;
    bool secret; // never written out, logged or shown
};

// Defaults: the values the application was designed with. Addresses the design leaves to
// configuration carry the project's own placeholders.
const Entry kEntries[] = {
    {"Database/Key", "pavonemKELT@8361^RbQ", true},
    {"ReportServer/Connection",
     "Driver={FreeTDS};Server=localhost;Port=1433;Database=yiyaofk;UID=sa;PWD=mrqdolsavpenk908;"
     "TDS_Version=7.4;ClientCharset=UTF-8",
     true},
    {"ReportServer/TimeoutSeconds", "10", false},
    {"Update/BaseAddress", "https://update.quelvo.cn/", false},
    {"Update/TimeoutSeconds", "10", false},
    {"Links/HomePage", "https://www.quelvo.cn/", false},
    {"Links/SupportChat", "https://www.quelvo.cn/support", false},
    {"Links/OnlineQuestions", "https://www.quelvo.cn/tiku", false},
    {"Programs/WebOpener", "xdg-open", false},
    {"Programs/Calculator", "gnome-calculator", false},
    {"Programs/Updater", "app_upd", false},
    {"Startup/SplashIntervalMs", "5000", false},
    {"Review/DailyLimit", "200", false},
    {"Plan/ReviewMarginDays", "7", false},
    {"Plan/WeakChapterMinimumAnswers", "10", false},
    {"Display/SceneGraphBackend", "auto", false},
};

// The largest settings file read; anything larger is not a settings file.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// The file's values by "section/key" (lower case): each the rest of its line, whatever it holds
// (commas, semicolons, equals signs). QSettings would read a comma as a list separator, and a key
// such as "a,b" would come back empty. A value written in double quotes loses them and its
// backslash escapes; the last occurrence of a key wins, as with QSettings.
QHash<QString, QString> parse(const QByteArray &bytes) {
    QHash<QString, QString> out;
    QString current;
    for (const QString &rawLine : QString::fromUtf8(bytes).split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
            QString unquoted;
            for (int i = 1; i < v.size() - 1; ++i) {
                if (v[i] == '\\' && i + 1 < v.size() - 1)
                    ++i;
                unquoted += v[i];
            }
            v = unquoted;
        }
        out.insert(current + QLatin1Char('/') + line.left(eq).trimmed().toLower(), v);
    }
    return out;
}

// The values of the settings file, read once (and again only when the file changes): a file that
// is not a regular file of sane size is not read, the defaults hold, and the log says so once.
QHash<QString, QString> fileValues() {
    static QMutex mutex;
    static QString path;
    static QDateTime modified;
    static qint64 size = -1;
    static QHash<QString, QString> values;
    static QSet<QString> refused;
    QMutexLocker lock(&mutex);
    const QString now = Settings::fileName();
    const QFileInfo info(now);
    if (now == path && info.lastModified() == modified && info.size() == size)
        return values;
    path = now;
    modified = info.lastModified();
    size = info.size();
    values.clear();
    switch (inputProblem(now, kMaxSettingsBytes)) {
    case InputProblem::None: {
        QFile f(now);
        if (f.open(QIODevice::ReadOnly))
            values = parse(f.read(kMaxSettingsBytes));
        break;
    }
    case InputProblem::Missing:
        break;
    case InputProblem::NotARegularFile:
    case InputProblem::TooLarge:
        if (!refused.contains(now)) {
            refused.insert(now);
            lock.unlock();
            ProcessLog(
                QStringLiteral("设置文件“%1”不是不超过 1 MB 的普通文件，未读取，使用默认设置").arg(now));
            lock.relock();
        }
        break;
    }
    return values;
}

QString text(const char *key) {
    for (const auto &e : kEntries)
        if (qstrcmp(e.key, key) == 0)
            return fileValues().value(QString::fromLatin1(key).toLower(), QString::fromUtf8(e.defaultValue));
    return QString();
}
} // namespace

QString Settings::fileName() {
    return resolvePath(QStringLiteral("Quelvo.ini"));
}

QVariant Settings::value(const QString &key, const QVariant &fallback) {
    QSettings s(fileName(), QSettings::IniFormat);
    return s.value(key, fallback);
}

QString Settings::databaseKey() {
    return text("Database/Key");
}
QString Settings::reportServerConnection() {
    return text("ReportServer/Connection");
}
int Settings::reportServerTimeoutSeconds() {
    return text("ReportServer/TimeoutSeconds").toInt();
}
QString Settings::updateBaseAddress() {
    QString a = text("Update/BaseAddress");
    if (!a.endsWith('/'))
        a += '/';
    return a;
}
int Settings::updateTimeoutSeconds() {
    bool ok = false;
    const int s = text("Update/TimeoutSeconds").toInt(&ok);
    return ok && s > 0 ? std::min(s, 600) : 10;
}
QString Settings::homePageLink() {
    return text("Links/HomePage");
}
QString Settings::supportChatLink() {
    return text("Links/SupportChat");
}
QString Settings::onlineQuestionsLink() {
    return text("Links/OnlineQuestions");
}
QString Settings::webOpener() {
    return text("Programs/WebOpener");
}
QString Settings::calculator() {
    return text("Programs/Calculator");
}
QString Settings::updater() {
    return text("Programs/Updater");
}
QString Settings::sceneGraphBackend() {
    const QString v = text("Display/SceneGraphBackend").trimmed().toLower();
    return v == QStringLiteral("software") || v == QStringLiteral("default") ? v : QStringLiteral("auto");
}

QString chooseSceneGraphBackend(const QString &setting, bool renderNode) {
    if (setting == QStringLiteral("software"))
        return setting;
    if (setting == QStringLiteral("default"))
        return QString();
    return renderNode ? QString() : QStringLiteral("software");
}

int Settings::splashIntervalMs() {
    bool ok = false;
    const int ms = text("Startup/SplashIntervalMs").toInt(&ok);
    // A value far out of range (a typing slip, a damaged file) is clamped to one minute.
    return ok && ms >= 0 ? std::min(ms, 60000) : 5000;
}

int Settings::dailyReviewLimit() {
    bool ok = false;
    const int n = text("Review/DailyLimit").toInt(&ok);
    return ok && n > 0 ? n : 200;
}

int Settings::planReviewMarginDays() {
    bool ok = false;
    const int n = text("Plan/ReviewMarginDays").toInt(&ok);
    return ok && n >= 0 ? n : 7;
}

int Settings::weakChapterMinimumAnswers() {
    bool ok = false;
    const int n = text("Plan/WeakChapterMinimumAnswers").toInt(&ok);
    return ok && n > 0 ? n : 10;
}

bool Settings::writeDefaults(const QString &path) {
    // QSettings escapes values on its own; write through it into a temporary name and
    // replace the target in one step so a half-written settings file never exists.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    {
        QSettings s(tmp, QSettings::IniFormat);
        // Secrets keep their built-in defaults and are not written out in the clear; an
        // installation that needs other values adds the keys itself.
        for (const auto &e : kEntries)
            if (!e.secret)
                s.setValue(QString::fromLatin1(e.key), QString::fromUtf8(e.defaultValue));
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

} // namespace quelvo
