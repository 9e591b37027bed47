/*
 * Checks the pure helpers of the update check and of backups, without a network or a window.
 * updateDue decides from two date texts whether an update is due. descriptionDate reads the Date
 * key of section File1 from a description file and returns the given fallback for anything it
 * cannot find. backupFileName builds the day's backup name.
 */
#include "core/maintenance/databackup.h"
#include "core/maintenance/updatecheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::maintenance;

TEST(UpdateDates, TheServersDateMustBeGreaterAsText) {
    struct Case {
        const char *server, *installed;
        bool due;
    } cases[] = {
        {"2024-05-02", "2024-05-01", true},
        {"2024-05-01", "2024-05-01", false},
        {"2024-04-30", "2024-05-01", false},
        {"2025-01-01", "2024-12-31", true},
        // Compared as texts: a month without its leading zero sorts after every two-digit month
        // from 01 to 09 of the same year.
        {"2024-1-05", "2024-09-30", true},
        {"", "2024-05-01", false},
    };
    // The pairs go straight to updateDue; an empty server text is never due, whatever the
    // installed text reads.
    for (const Case &c : cases)
        EXPECT_EQ(updateDue(QString::fromLatin1(c.server), QString::fromLatin1(c.installed)), c.due)
            << c.server << " / " << c.installed;
}

TEST(UpdateDates, DateIsReadFromSectionFile1WithTodayForWhatIsMissing) {
    QTemporaryDir dir;
    const QString fallback = QStringLiteral("2030-01-01");
    struct Case {
        const char *name;
        const char *content; // nullptr: no file
        const char *date;
    } cases[] = {
        {"plain", "[File1]\nDate=2024-05-02\n", "2024-05-02"},
        {"crlf, bom, blanks, other letter case", "\xEF\xBB\xBF[file1]\r\n date = 2024-05-03 \r\n",
         "2024-05-03"},
        {"quoted", "[File1]\nDate=\"2024-05-04\"\n", "2024-05-04"},
        {"other section first", "[File2]\nDate=1999-01-01\n[File1]\nVersion=3\nDate=2024-05-05\n",
         "2024-05-05"},
        {"no section File1", "[File2]\nDate=2024-05-06\n", "2030-01-01"},
        {"no key Date", "[File1]\nVersion=2024-05-07\n", "2030-01-01"},
        {"not an ini file", "<html><body>Not found</body></html>", "2030-01-01"},
        {"missing file", nullptr, "2030-01-01"},
    };
    for (const Case &c : cases) {
        // Each case writes its own file, named after the case, in the temporary folder; the
        // missing-file case names a path it never writes.
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // The 2030 fallback differs from every served date, so it shows plainly when the reader
        // found nothing.
        EXPECT_EQ(descriptionDate(path, fallback), QString::fromLatin1(c.date)) << c.name;
    }
}

// The date is appended as eight zero-padded digits of year, month and day: 7 March 2025 gives
// 20250307.
TEST(BackupNames, TodaysName) {
    EXPECT_EQ(backupFileName(QDate(2025, 3, 7)), QStringLiteral("Quelvo医药软件数据备份20250307"));
}
