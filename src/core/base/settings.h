#pragma once
#include <QString>
#include <QVariant>

namespace quelvo {

// Configuration that the application's design fixes but that is really configuration or a
// secret. It lives in the settings file "Quelvo.ini" of the installation folder; every key
// has a built-in default, so a missing file or key behaves like the shipped configuration.
// Secrets (the database key, the report server's password) are never logged or shown.
class Settings {
public:
    static QString fileName(); // installation folder + "Quelvo.ini" (found without regard to case)

    static QString databaseKey();
    static QString reportServerConnection(); // ODBC connection string of the report server
    static int reportServerTimeoutSeconds();
    static QString updateBaseAddress(); // ends with '/'
    static int updateTimeoutSeconds();  // the update fetch gives up after this long
    static QString homePageLink();
    static QString supportChatLink();
    static QString onlineQuestionsLink();
    static QString webOpener();  // program that opens an address in the web browser
    static QString calculator(); // program started by the exam window's calculator button
    static QString updater();    // separate updater program, relative to the installation folder
    static int splashIntervalMs();
    // The most questions one day's review holds; the rest wait for the next days.
    static int dailyReviewLimit();
    // The days before the exam the plan keeps for review, with no new questions.
    static int planReviewMarginDays();
    // The counted answers a chapter needs before the statistics call it weak or strong.
    static int weakChapterMinimumAnswers();
    // How the pages are drawn: "auto" (the default), "software" or "default".
    static QString sceneGraphBackend();

    // Writes a settings file with the default of every key that is not a secret (used by the
    // build); Database/Key and ReportServer/Connection may be added to override theirs.
    static bool writeDefaults(const QString &path);

    // Raw access for keys not listed above.
    static QVariant value(const QString &key, const QVariant &fallback);
};

// The scene-graph backend for the pages (the value of QT_QUICK_BACKEND; empty: Qt's own choice)
// for `setting` on a machine with (`renderNode`) or without a GPU render node. Where there is no
// GPU, the software backend draws the pages faster and with less memory than emulated GL; the
// setting "software" or "default" overrides the choice.
QString chooseSceneGraphBackend(const QString &setting, bool renderNode);

} // namespace quelvo
