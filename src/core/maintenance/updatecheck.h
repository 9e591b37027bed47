#pragma once
// The update check: the server's description file is fetched into "tmp.ini" of the installation
// folder, and its date is compared with the installed version's date in "predate.ini". Both are
// INI files with the key Date ("yyyy-mm-dd") in section File1. The downloaded file is only ever
// read as such a file.
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quelvo::maintenance {

// The value of Date in section File1 of `file` (section and key matched without regard to case,
// surrounding blanks and quotes dropped), or `fallback` when the file or the value is missing.
QString descriptionDate(const QString &file, const QString &fallback);
// An update is due when the server's date text is greater than the installed one, compared
// character by character: date order as long as both keep the "yyyy-mm-dd" form.
bool updateDue(const QString &serverDate, const QString &installedDate);
// Compares "tmp.ini" (the last fetched description) with "predate.ini" of the installation
// folder; a missing file or value counts as `today`.
bool updateDueFromFiles(const QDate &today = QDate::currentDate());
// The downloaded description: installation folder + "tmp.ini".
QString downloadedDescriptionFile();

// Whether the computer has a network connection, as the system's network information says; where
// the system cannot tell, it counts as connected.
bool NetCheckMacAttachNet();
// Tests: answers instead of the system while set.
void setNetworkStateHook(std::function<bool()> hook);

// Fetches one address at a time, without blocking the event loop.
class UpdateDownload : public QObject {
public:
    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    // A plain GET of `address` (http or https; User-Agent "Mozilla/3.0 (compatible; Indy Library)",
    // Accept "text/html, */*"). When a success status arrives with the whole body within
    // `timeoutMs`, the body replaces `file` in one step and `done(true)` follows; on any failure
    // (no answer, an error or redirect status, a body over 1 MiB, the file not written) nothing
    // is written and `done(false)` follows. `done` is called later from the event loop, never
    // from inside this call. A fetch still running is abandoned first (its `done(false)` comes at
    // once).
    void DownLoadFile(const QString &address, const QString &file, int timeoutMs,
                      std::function<void(bool)> done);
    bool busy() const { return !reply_.isNull(); }

private:
    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> reply_;
};

} // namespace quelvo::maintenance
