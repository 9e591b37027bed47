/*
 * Tests the path and settings helpers. They cover the installation-folder override, name
 * resolution that ignores case and separator, and the settings file with its defaults, bounds and
 * file checks. They also cover the page zoom and theme preferences and the choice of scene-graph
 * backend. Tests that depend on the installation folder point it at a temporary folder through an
 * AppPathGuard local to the test. The preferences test moves its file with an environment variable
 * and clears that variable at the end.
 */
#include "core/base/apppath.h"
#include "core/base/preferences.h"
#include "core/base/settings.h"
#include "support/guards.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelvo;

TEST(AppPath, OverrideGivesFolderWithTrailingSeparator) {
    QTemporaryDir dir;
    const testsupport::AppPathGuard appPath(dir.path());
    // The folder comes back absolute, with a single trailing '/'.
    EXPECT_EQ(AppPath(), QDir(dir.path()).absolutePath() + '/');
}

TEST(ResolvePath, MatchesNamesWithoutRegardToCaseOrSeparator) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Images"));
    QFile f(dir.path() + QStringLiteral("/Images/Splash.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString expected = dir.path() + QStringLiteral("/Images/Splash.jpg");
    // Backslash or slash, with or without a leading separator, and in any case: each of these
    // resolves to the file's real spelling.
    for (const char *name :
         {"Images\\Splash.jpg", "/images/splash.jpg", "Images/Splash.jpg", "IMAGES\\SPLASH.JPG"})
        EXPECT_EQ(resolvePath(QString::fromLatin1(name), dir.path()), expected) << name;
    // A file that does not exist keeps the name as written, under the folder that does.
    EXPECT_EQ(resolvePath(QStringLiteral("images/New.png"), dir.path()),
              dir.path() + QStringLiteral("/Images/New.png"));
    // A trailing separator is kept, and the backslash becomes '/'.
    EXPECT_EQ(resolvePath(QStringLiteral("log\\"), dir.path()), dir.path() + QStringLiteral("/log/"));
}

TEST(Settings, DefaultsApplyWithoutFileAndFileOverrides) {
    QTemporaryDir dir;
    const testsupport::AppPathGuard appPath(dir.path());
    // With no settings file, the built-in defaults apply, and the splash interval is 5000 ms.
    EXPECT_EQ(Settings::databaseKey(), QStringLiteral("pavonemKELT@8361^RbQ"));
    EXPECT_EQ(Settings::splashIntervalMs(), 5000);
    // writeDefaults creates the file, and reading after it must give the same values.
    ASSERT_TRUE(Settings::writeDefaults(dir.path() + QStringLiteral("/Quelvo.ini")));
    EXPECT_EQ(Settings::databaseKey(), QStringLiteral("pavonemKELT@8361^RbQ"));
    EXPECT_TRUE(Settings::reportServerConnection().contains(QStringLiteral("Database=yiyaofk")));
    const QByteArray written = [&] {
        QFile f(dir.path() + QStringLiteral("/Quelvo.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The written file contains the splash interval. As checked next, it must contain neither the
    // database key nor a report-server password in readable form.
    EXPECT_TRUE(written.contains("SplashIntervalMs=5000"));
    EXPECT_FALSE(written.contains("pavonemKELT")) << "the database key is written in the clear";
    EXPECT_FALSE(written.contains("PWD=")) << "the report server's password is written in the clear";
    // Renaming the file to lower case shows it is still found whatever its case. The appended
    // section then overrides the interval with 250.
    QFile f(dir.path() + QStringLiteral("/quelvo.ini")); // found without regard to case
    ASSERT_TRUE(QFile::rename(dir.path() + QStringLiteral("/Quelvo.ini"), f.fileName()));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n[Startup]\nSplashIntervalMs=250\n");
    f.close();
    EXPECT_EQ(Settings::splashIntervalMs(), 250);
}

TEST(Settings, ValuesAreReadAsWrittenAndTheSplashIntervalIsBounded) {
    QTemporaryDir dir;
    const testsupport::AppPathGuard appPath(dir.path());
    QFile f(dir.path() + QStringLiteral("/Quelvo.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Commas, semicolons and equals signs are part of a key or connection string.
    f.write("[Database]\nKey=ab,cd;e=f\n[ReportServer]\nConnection=\"Server=x,1433;PWD=p\\\"q\"\n"
            "[Startup]\nSplashIntervalMs=999999999\n");
    f.close();
    // Values come back whole: commas, semicolons and '=' are kept. The quoted connection loses its
    // outer quotes and the backslash before the inner quote.
    EXPECT_EQ(Settings::databaseKey(), QStringLiteral("ab,cd;e=f"));
    EXPECT_EQ(Settings::reportServerConnection(), QStringLiteral("Server=x,1433;PWD=p\"q"));
    // 999999999 ms is clamped to the upper bound of 60000.
    EXPECT_EQ(Settings::splashIntervalMs(), 60000);
    // Keys that are not in the file keep their defaults.
    EXPECT_EQ(Settings::webOpener(), QStringLiteral("xdg-open"));
}

// A settings file that is no regular file of sane size (a FIFO would hang the start, a huge file
// slow it) is not read: the defaults hold, and the log says so once.
TEST(Settings, AFifoOrAHugeFileIsNotReadAndTheDefaultsHold) {
    QTemporaryDir dir;
    const testsupport::AppPathGuard appPath(dir.path());
    QDir(dir.path()).mkpath("log");
    const QString ini = dir.path() + QStringLiteral("/Quelvo.ini");
    // A FIFO sits at the settings path. Reading it would block, so the defaults must come back.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    EXPECT_EQ(Settings::databaseKey(), QStringLiteral("pavonemKELT@8361^RbQ"));
    EXPECT_EQ(Settings::splashIntervalMs(), 5000);
    QFile::remove(ini);
    QFile huge(ini);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("[Startup]\nSplashIntervalMs=250\n");
    // The resize makes the file 2 MiB while its first bytes still set 250. Because the file is too
    // large, the interval must stay at the default 5000.
    ASSERT_TRUE(huge.resize(2 * 1024 * 1024)); // sparse
    huge.close();
    EXPECT_EQ(Settings::splashIntervalMs(), 5000);
    QStringList lines;
    // Every line of every log file is collected. Exactly one line may name the settings file, even
    // though both the FIFO and the large file were refused.
    for (const QString &name : QDir(dir.path() + "/log").entryList(QDir::Files)) {
        QFile log(dir.path() + "/log/" + name);
        if (log.open(QIODevice::ReadOnly))
            lines << QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    EXPECT_EQ(lines.filter(QStringLiteral("Quelvo.ini")).size(), 1) << lines.join('|').toStdString();
    // A regular file of sane size is read again once it changes.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
    huge.write("[Startup]\nSplashIntervalMs=250\n");
    huge.close();
    // After truncating back to a small regular file, the next read sees 250.
    EXPECT_EQ(Settings::splashIntervalMs(), 250);
}

TEST(Preferences, TextSizeAndThemeAreKeptAndOutOfRangeValuesFallBack) {
    QTemporaryDir folder; // this test's own file: test programs run side by side
    // QUELVO_PREFERENCES puts the preferences file in this test's own folder until the variable is
    // unset at the end.
    qputenv("QUELVO_PREFERENCES", QFile::encodeName(folder.path() + QStringLiteral("/preferences.ini")));
    EXPECT_DOUBLE_EQ(quelvo::prefs::pageZoom(), 1.0);
    EXPECT_EQ(quelvo::prefs::pageTheme(), quelvo::prefs::PageTheme::Standard);
    quelvo::prefs::setPageZoom(1.3);
    quelvo::prefs::setPageTheme(quelvo::prefs::PageTheme::Night);
    EXPECT_DOUBLE_EQ(quelvo::prefs::pageZoom(), 1.3);
    EXPECT_EQ(quelvo::prefs::pageTheme(), quelvo::prefs::PageTheme::Night);
    // Steps of 10% within 50%–300%.
    EXPECT_DOUBLE_EQ(quelvo::prefs::zoomStep(1.3, 1), 1.4);
    EXPECT_DOUBLE_EQ(quelvo::prefs::zoomStep(0.5, -1), 0.5);
    EXPECT_DOUBLE_EQ(quelvo::prefs::zoomStep(3.0, 1), 3.0);
    // A hand-edited file with nonsense reads as the defaults.
    {
        // The inner block ends the QSettings object, so it writes the file before the next read.
        QSettings s(quelvo::prefs::fileName(), QSettings::IniFormat);
        s.setValue("Pages/Zoom", "huge");
        s.setValue("Pages/Theme", 9);
    }
    // The non-numeric zoom falls back to 1.0, and theme 9 falls back to Standard.
    EXPECT_DOUBLE_EQ(quelvo::prefs::pageZoom(), 1.0);
    EXPECT_EQ(quelvo::prefs::pageTheme(), quelvo::prefs::PageTheme::Standard);
    qunsetenv("QUELVO_PREFERENCES");
}

TEST(SceneGraphBackend, SoftwareWithoutAGpuAndTheSettingOverrides) {
    struct Case {
        const char *setting;
        bool renderNode;
        const char *backend; // "" : Qt's own choice
    };
    // "auto" gives software only when there is no render node. "software" forces software in both
    // cases. "default" always leaves Qt's own choice, the empty string.
    const Case cases[] = {{"auto", false, "software"},    {"auto", true, ""},
                          {"software", true, "software"}, {"software", false, "software"},
                          {"default", false, ""},         {"default", true, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(quelvo::chooseSceneGraphBackend(QString::fromLatin1(c.setting), c.renderNode),
                  QString::fromLatin1(c.backend))
            << c.setting << " " << c.renderNode;
}
