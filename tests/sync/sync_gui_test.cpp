// The records between computers as a candidate reaches them, from the home card of the
// application started as users start it: the sync window against a real PostgreSQL server (a
// wrong password said, then a sync, then one with the password kept, then one by itself after a
// practice window closes), the password never in the settings in the clear; and a records file
// exported on one installation and imported on another.
#include "core/base/preferences.h"
#include "core/base/secretbox.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "gui/practice/practicewindow.h"
#include "gui/sync/syncwindow.h"
#include "support/apprun.h"
#include "support/pgserver.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <sys/stat.h>

using namespace quelvo;
using namespace testsupport;

namespace {

class RecordsAcrossComputers : public AppTest {
protected:
    void TearDown() override {
        prefs::setSyncServer({});
        prefs::setSealedSyncPassword({});
        AppTest::TearDown();
    }
    void answerOne(const QDateTime &at = QDateTime::currentDateTime()) {
        const qint64 id = run->dm().connection.scalar(
            "select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE order by LEVEL_ID limit 1");
        records::StudySession(records::AnswerSource::Practice)
            .record(run->dm(), records::GradedAnswer{{1, id}, 101, 1, "A", false}, at);
    }
    SyncWindow *openSyncWindow() {
        click(find<QPushButton>(Frm_Main, "btnSync"));
        SyncWindow *w = nullptr;
        waitFor([&] { return (w = shownWindow<SyncWindow>()) != nullptr; });
        return w;
    }
    // Presses 立即同步 and waits for what came of it.
    static QString syncNow(SyncWindow *w) {
        QLabel *result = find<QLabel>(w, "lblSyncResult");
        result->clear();
        click(find<QPushButton>(w, "btnSyncNow"));
        waitFor([&] {
            return !result->text().isEmpty() && result->text() != QStringLiteral("正在同步……") &&
                   find<QPushButton>(w, "btnSyncNow")->isEnabled();
        });
        return result->text();
    }
};

TEST_F(RecordsAcrossComputers, TheSyncWindowSendsTheRecordsAndKeepsThePasswordSealed) {
    ThrowawayPostgres pg;
    if (!pg.start(true))
        GTEST_SKIP() << pg.error().toStdString();
    pg.psql("create role alice login password 'alice-secret'; grant create on database postgres to alice");
    startApp(RunOptions{});
    answerOne();

    SyncWindow *w = openSyncWindow();
    ASSERT_TRUE(w);
    QTest::keyClicks(find<QLineEdit>(w, "leHost"), "127.0.0.1");
    find<QSpinBox>(w, "sbPort")->setValue(pg.port());
    find<QLineEdit>(w, "leDatabase")->clear();
    QTest::keyClicks(find<QLineEdit>(w, "leDatabase"), "postgres");
    QTest::keyClicks(find<QLineEdit>(w, "leUser"), "alice");
    QTest::keyClicks(find<QLineEdit>(w, "lePassword"), "not-her-password");
    EXPECT_TRUE(syncNow(w).contains("用户名或密码不对"));
    QTest::keyClicks(find<QLineEdit>(w, "lePassword"), "alice-secret");
    EXPECT_TRUE(syncNow(w).startsWith("同步完成：发出 1 条记录")) << find<QLabel>(w, "lblSyncResult")->text();
    EXPECT_EQ(pg.psql("select count(*) from quelvo.answer").trimmed(), "1");
    EXPECT_TRUE(find<QLineEdit>(w, "lePassword")->text().isEmpty());
    EXPECT_TRUE(find<QLabel>(Frm_Main, "lblSyncStatus")->text().contains("已同步"));

    // Kept, but not in the clear: sealed in the settings under a key only its owner can read;
    // nothing the application wrote holds it.
    const auto holdsPassword = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("alice-secret");
    };
    EXPECT_FALSE(holdsPassword(prefs::fileName()));
    EXPECT_TRUE(openSecret(prefs::sealedSyncPassword()).value_or("").endsWith("\nalice-secret"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secretKeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (QDirIterator it(run->install.root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (!file.endsWith(".db3")) {
            EXPECT_FALSE(holdsPassword(file)) << file.toStdString();
        }
    }

    // The kept password serves the next sync; automatic sync follows a study window's close.
    find<QCheckBox>(w, "cbAutomatic")->setChecked(true);
    EXPECT_TRUE(syncNow(w).startsWith("同步完成：发出 0 条记录"));
    click(find<QPushButton>(w, "btnClose"));
    answerOne(QDateTime::currentDateTime().addSecs(1));
    click(find<QPushButton>(Frm_Main, "btnRandomPractice"));
    PracticeWindow *practice = nullptr;
    ASSERT_TRUE(waitFor([&] { return (practice = shownWindow<PracticeWindow>()) != nullptr; }));
    practice->close();
    EXPECT_TRUE(
        waitFor([&] { return pg.psql("select count(*) from quelvo.answer").trimmed() == "2"; }, 20000));
}

TEST_F(RecordsAcrossComputers, ARecordsFileCarriesTheRecordsToAnotherInstallation) {
    startApp(RunOptions{});
    answerOne();
    records::addMark(run->dm(), records::MarkKind::Favourite, 11, 1, 101);
    records::addTreeNodes(run->dm(), records::MarkKind::Favourite, 101);
    QTemporaryDir out;
    const QString path = out.filePath("学习记录.qrec");
    hooks->fileAnswers << path;
    click(find<QPushButton>(Frm_Main, "btnExportRecords"));
    ASSERT_TRUE(waitFor([&] { return hooks->dialogs.size() >= 2; }));
    EXPECT_TRUE(hooks->dialogs[0].startsWith("file:save:导出学习记录:")) << hooks->dialogs[0];
    EXPECT_TRUE(hooks->dialogs[1].startsWith("0:已导出 2 条学习记录：" + path)) << hooks->dialogs[1];

    run.reset();
    startApp(RunOptions{});
    EXPECT_EQ(count("select count(*) from study_answer"), 0);
    hooks->fileAnswers << path;
    click(find<QPushButton>(Frm_Main, "btnImportRecords"));
    ASSERT_TRUE(waitFor([&] { return hooks->dialogs.size() >= 2; }));
    EXPECT_EQ(hooks->dialogs[1], "0:已导入学习记录：文件中 2 条，新增 1 条，更新 1 条，其余本机已有。");
    EXPECT_EQ(count("select count(*) from study_answer"), 1);
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1 and LEVEL_ID=11"), 1);
    EXPECT_EQ(count("select count(*) from study_review"), 1);
    EXPECT_TRUE(find<QLabel>(Frm_Main, "lblStudyProgress")->text().startsWith("已做：1题"));
    // A file that is not one says so and takes nothing.
    hooks->dialogs.clear();
    hooks->fileAnswers << run->install.bankFile();
    click(find<QPushButton>(Frm_Main, "btnImportRecords"));
    ASSERT_TRUE(waitFor([&] { return hooks->dialogs.size() >= 2; }));
    EXPECT_EQ(hooks->dialogs[1], "0:导入失败：Vx_Data.db3 不是学习记录文件。");
}

} // namespace
