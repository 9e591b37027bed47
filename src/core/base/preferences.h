#pragma once
// The user's own choices (how question pages look), kept across runs in the user's settings
// folder, apart from the installation's configuration.
#include <QList>
#include <QString>

namespace quelvo::prefs {

// The colours of question pages: 标准 (as built), 护眼 (warm, low contrast), 夜间 (dark).
enum class PageTheme { Standard = 0, EyeCare = 1, Night = 2 };
QString themeName(PageTheme t); // "标准", "护眼", "夜间"

// The zoom of every question page, 0.5–3.0 (1 when never set or out of range).
double pageZoom();
void setPageZoom(double zoom);
// One step up or down from `zoom` (10% steps, within the range).
double zoomStep(double zoom, int steps);

PageTheme pageTheme();
void setPageTheme(PageTheme theme);

// The question families the last search looked in (one flag per family, in the search's order);
// every family before the first search.
QList<bool> searchFamilies(int families);
void setSearchFamilies(const QList<bool> &ticked);
// The phrase of the last search: its result pages mark it.
QString lastSearchPhrase();
void setLastSearchPhrase(const QString &phrase);

// Where records are synced: the PostgreSQL server, its database and the candidate's account (the
// password is kept apart, see secretbox.h); whether to sync at start and after study windows
// close. Nothing is configured until a host and user are set.
struct SyncServer {
    QString host;
    int port = 5432;
    QString database = QStringLiteral("quelvo");
    QString user;
    bool automatic = false;
    bool configured() const { return !host.isEmpty() && !user.isEmpty(); }
};
SyncServer syncServer();
void setSyncServer(const SyncServer &server);
// The sync password sealed for the user's private settings, when no keyring keeps it ("" when none).
QString sealedSyncPassword();
void setSealedSyncPassword(const QString &sealed);

// The file the choices are kept in ($QUELVO_PREFERENCES when set: the tests' own file).
QString fileName();

} // namespace quelvo::prefs
