/*
 * Reads the Date key of an INI-style file's [File1] section, compares such dates as plain strings
 * to decide whether an update is due, and reports network reachability. UpdateDownload fetches one
 * http(s) address at a time into a file and answers through done(bool). Starting a new fetch
 * aborts the running one, whose done then reports false.
 */
#include "core/maintenance/updatecheck.h"

#include "core/base/apppath.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace quelvo::maintenance {

namespace {

// Caps both the description text read and a downloaded body at 1 MiB.
constexpr qint64 kMaxBody = 1 << 20;

std::function<bool()> &networkStateHook() {
    static std::function<bool()> h;
    return h;
}

// Strips one pair of matching quotes after trimming: "abc" becomes abc, while "abc' stays as it
// is.
QString unquoted(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

// A missing file or a [File1] section with no Date gives `fallback`; section and key names match
// case-insensitively.
QString descriptionDate(const QString &file, const QString &fallback) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fallback;
    QString text = QString::fromUtf8(f.read(kMaxBody));
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    bool inSection = false;
    for (const QString &raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // Any other header, or one with no closing bracket, ends the section.
            inSection =
                close > 0 &&
                line.mid(1, close - 1).trimmed().compare(QStringLiteral("File1"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        // eq <= 0 skips lines without '=' and lines that start with it.
        if (!inSection || eq <= 0 || line.startsWith(';'))
            continue;
        if (line.left(eq).trimmed().compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(eq + 1)); // the first occurrence counts
    }
    return fallback;
}

// A plain string comparison, so dates order correctly only in one zero-padded form such as
// yyyy-MM-dd; equal dates are not due.
bool updateDue(const QString &serverDate, const QString &installedDate) {
    return QString::compare(serverDate, installedDate, Qt::CaseSensitive) > 0;
}

QString downloadedDescriptionFile() {
    return resolvePath(QStringLiteral("tmp.ini"));
}

bool updateDueFromFiles(const QDate &today) {
    const QString fallback = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Each side falls back to today, so two missing files give equal dates and no update.
    return updateDue(descriptionDate(downloadedDescriptionFile(), fallback),
                     descriptionDate(resolvePath(QStringLiteral("predate.ini")), fallback));
}

void setNetworkStateHook(std::function<bool()> hook) {
    networkStateHook() = std::move(hook);
}

bool NetCheckMacAttachNet() {
    if (networkStateHook())
        return networkStateHook()();
    // The backend is loaded once; without one, or without reachability support, the network counts
    // as available.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

UpdateDownload::UpdateDownload(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

UpdateDownload::~UpdateDownload() {
    if (reply_) {
        // Disconnecting first keeps a fetch cut short by destruction from calling its done.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UpdateDownload::DownLoadFile(const QString &address, const QString &file, int timeoutMs,
                                  std::function<void(bool)> done) {
    if (reply_)
        reply_->abort(); // the running fetch reports its failure
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        // Even a refused address reports later, from the event loop, never inside this call.
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html, */*");
    // A redirect is an answer other than the file: a failed fetch.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager_->get(request);
    reply_ = reply;

    // Parented to the reply, the timer goes with it; a negative timeout becomes 0 and aborts at
    // once.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(std::max(timeoutMs, 0));
    // Stops an oversized body while it arrives instead of after it is all received.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBody)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, done] {
        reply->deleteLater();
        if (reply_ == reply)
            reply_ = nullptr;
        // A missing status reads as 0, and with manual redirects a 3xx also fails.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) {
            const QByteArray body = reply->readAll();
            // Without direct-write fallback, the target changes only on commit, so a failed write
            // leaves any earlier file intact.
            QSaveFile out(file);
            out.setDirectWriteFallback(false);
            ok = body.size() <= kMaxBody && out.open(QIODevice::WriteOnly) &&
                 out.write(body) == body.size() && out.commit();
        }
        done(ok);
    });
}

} // namespace quelvo::maintenance
