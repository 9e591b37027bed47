/*
 * Checks that ProcessLog writes each message as a line of the logged time, two spaces and the
 * UTF-8 text, ended by CRLF, into log/<date>Log.txt under the app path, one file per calendar day.
 * The clock is swapped in through setLogClock, and a missing log folder makes the call throw
 * rather than create it.
 */
#include "core/base/apppath.h"
#include "core/base/processlog.h"
#include "support/guards.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;

namespace {
QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ProcessLog, AppendsLinesToOneFilePerDay) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    const testsupport::AppPathGuard appPath(dir.path());
    QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));
    // The lambda captures now by reference, so each later reassignment of now moves the logged
    // time without setting the clock again.
    setLogClock([&] { return now; });

    ProcessLog(QStringLiteral("Load Image\\Splash.png failed!"));
    // One hour later on the same date, so the second line must land in the same file as the first.
    now = now.addSecs(3600);
    ProcessLog(QStringLiteral("第二行"));
    const QString day1 = dir.path() + QStringLiteral("/log/2026-12-13Log.txt");
    EXPECT_EQ(read(day1), QByteArray("2026-12-13 09:05:07  Load Image\\Splash.png failed!\r\n"
                                     "2026-12-13 10:05:07  ") +
                              QStringLiteral("第二行").toUtf8() + "\r\n");

    now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1));
    ProcessLog(QStringLiteral("next day"));
    EXPECT_EQ(read(dir.path() + QStringLiteral("/log/2026-12-14Log.txt")),
              QByteArray("2026-12-14 00:00:01  next day\r\n"));
    // The first day's file still holds exactly its two lines, so the next-day message went only to
    // the new file.
    EXPECT_EQ(read(day1).count('\n'), 2);

    // Restores the default clock so later tests see the real time.
    setLogClock({});
}

TEST(ProcessLog, MissingLogFolderIsAnErrorForTheCaller) {
    QTemporaryDir dir;
    const testsupport::AppPathGuard appPath(dir.path());
    EXPECT_THROW(ProcessLog(QStringLiteral("x")), std::runtime_error);
    // The failed call must not create the log folder.
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/log")).exists());
}
