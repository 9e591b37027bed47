/*
 * Keeps the user's page, search and sync choices in an INI file. Each call opens a fresh
 * QSettings, so a setter's value is written when that object goes away. Readers check what they
 * read and fall back to defaults when a value is missing or unusable.
 */
#include "core/base/preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace quelvo::prefs {

namespace {
constexpr double kMinZoom = 0.5, kMaxZoom = 3.0;
// The file name is worked out on every call, so a changed preferences variable applies at once.
QSettings store() {
    return QSettings(fileName(), QSettings::IniFormat);
}
} // namespace

QString fileName() {
    const QString chosen = qEnvironmentVariable("QUELVO_PREFERENCES");
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

QString themeName(PageTheme t) {
    switch (t) {
    case PageTheme::EyeCare:
        return QStringLiteral("护眼");
    case PageTheme::Night:
        return QStringLiteral("夜间");
    case PageTheme::Standard:
        break;
    }
    // Standard and any number outside the enum both name 标准.
    return QStringLiteral("标准");
}

double pageZoom() {
    bool ok = false;
    const double z = store().value(QStringLiteral("Pages/Zoom"), 1.0).toDouble(&ok);
    // Unreadable or out-of-range values read as 1.0, so a stored 5 gives 1.0.
    return ok && z >= kMinZoom && z <= kMaxZoom ? z : 1.0;
}

void setPageZoom(double zoom) {
    QSettings s = store();
    // Stored clamped: 4.0 is written as 3.0.
    s.setValue(QStringLiteral("Pages/Zoom"), std::clamp(zoom, kMinZoom, kMaxZoom));
}

double zoomStep(double zoom, int steps) {
    // Works in tenths: 1.25 up one step is round(12.5 + 1) / 10 = 1.4, and 3.0 up one step stays
    // 3.0.
    const double stepped = std::round(zoom * 10.0 + steps) / 10.0;
    return std::clamp(stepped, kMinZoom, kMaxZoom);
}

PageTheme pageTheme() {
    const int t = store().value(QStringLiteral("Pages/Theme"), 0).toInt();
    // Any other stored number gives Standard.
    return t == 1 ? PageTheme::EyeCare : t == 2 ? PageTheme::Night : PageTheme::Standard;
}

QList<bool> searchFamilies(int families) {
    const QStringList kept = store()
                                 .value(QStringLiteral("Search/Families"))
                                 .toString()
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<bool> ticked;
    for (int f = 0; f < families; ++f)
        ticked << (kept.isEmpty() || kept.contains(QString::number(f)));
    return ticked;
}

void setSearchFamilies(const QList<bool> &ticked) {
    QStringList kept;
    for (int f = 0; f < ticked.size(); ++f)
        if (ticked[f])
            kept << QString::number(f);
    QSettings s = store();
    // "none" keeps an empty choice apart from never having searched.
    s.setValue(QStringLiteral("Search/Families"),
               kept.isEmpty() ? QStringLiteral("none") : kept.join(QLatin1Char(',')));
}

QString lastSearchPhrase() {
    return store().value(QStringLiteral("Search/Phrase")).toString();
}

void setLastSearchPhrase(const QString &phrase) {
    QSettings s = store();
    s.setValue(QStringLiteral("Search/Phrase"), phrase);
}

void setPageTheme(PageTheme theme) {
    QSettings s = store();
    s.setValue(QStringLiteral("Pages/Theme"), int(theme));
}

SyncServer syncServer() {
    const QSettings s = store();
    SyncServer v;
    v.host = s.value(QStringLiteral("Sync/Host")).toString();
    // The defaults match the struct's own: port 5432 and its database name.
    v.port = s.value(QStringLiteral("Sync/Port"), 5432).toInt();
    v.database = s.value(QStringLiteral("Sync/Database"), v.database).toString();
    v.user = s.value(QStringLiteral("Sync/User")).toString();
    v.automatic = s.value(QStringLiteral("Sync/Automatic"), false).toBool();
    return v;
}

void setSyncServer(const SyncServer &v) {
    QSettings s = store();
    s.setValue(QStringLiteral("Sync/Host"), v.host);
    s.setValue(QStringLiteral("Sync/Port"), v.port);
    s.setValue(QStringLiteral("Sync/Database"), v.database);
    s.setValue(QStringLiteral("Sync/User"), v.user);
    s.setValue(QStringLiteral("Sync/Automatic"), v.automatic);
}

QString sealedSyncPassword() {
    return store().value(QStringLiteral("Sync/SealedPassword")).toString();
}

void setSealedSyncPassword(const QString &sealed) {
    QSettings s = store();
    // An empty seal removes the key, so sealedSyncPassword then reads as empty.
    if (sealed.isEmpty())
        s.remove(QStringLiteral("Sync/SealedPassword"));
    else
        s.setValue(QStringLiteral("Sync/SealedPassword"), sealed);
}

} // namespace quelvo::prefs
