// The backup and restore windows on copies of a small bank.
#include "core/database/datamodule.h"
#include "core/maintenance/countdown.h"
#include "core/maintenance/databackup.h"
#include "core/maintenance/examdate.h"
#include "core/records/marks.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/pictures.h"
#include "gui/kit/windowkit.h"
#include "gui/maintenance/backupdialog.h"
#include "gui/maintenance/restoredialog.h"
#include "gui/shell/mainwindow.h"
#include "support/apprun.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace quelvo;
using testsupport::click;
using testsupport::fileBytes;
using testsupport::find;
using testsupport::waitFor;

namespace {

const QString kMark = QStringLiteral("Quelvo医药软件数据备份");

// The application started on the small bank, with the main window's backup and restore windows.
class BackupRestore : public testsupport::AppTest {
protected:
    QTemporaryDir outside; // where the user keeps backups
    BackupDialog *backup = nullptr;
    RestoreDialog *restore = nullptr;

    void SetUp() override {
        startApp(testsupport::RunOptions());
        if (HasFatalFailure())
            return;
        backup = Frm_Main->backupWindow();
        restore = Frm_Main->restoreWindow();
        ASSERT_TRUE(backup && restore);
    }

    const testsupport::Install &install() const { return run->install; }
    db::Connection &live() { return run->dm().connection; }
    QStringList dataFolder() {
        return QDir(install().root() + QStringLiteral("data")).entryList(QDir::Files);
    }
    // Shows `window` modally from `open`, runs `act` inside, and closes it if `act` left it open.
    void inside(QDialog *window, const std::function<void()> &open, const std::function<void()> &act) {
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            ran = window->isVisible();
            act();
            if (window->isVisible())
                window->reject();
        });
        open();
        EXPECT_TRUE(ran);
    }
    void write(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

} // namespace

TEST_F(BackupRestore, BackupProposesTodaysNameAndReplacesAnExistingFile) {
    const QString target = outside.filePath(QStringLiteral("mine"));
    write(target, "an older file of that name");
    inside(
        backup, [&] { click(find<PictureButton>(Frm_Main, "Image1")); },
        [&] {
            EXPECT_EQ(backup->windowTitle(), QStringLiteral("数据备份"));
            EXPECT_EQ(backup->size(), QSize(400, 200));
            EXPECT_TRUE(find<QLineEdit>(backup, "Edit1")->isReadOnly());
            hooks->fileAnswers << target;
            click(find<QToolButton>(backup, "SpeedButton1"));
            EXPECT_EQ(find<QLineEdit>(backup, "Edit1")->text(), target);
            click(find<QToolButton>(backup, "SpeedButton2"));
            EXPECT_FALSE(backup->isVisible());
        });
    const QString today = kMark + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(hooks->dialogs,
              (QStringList{"file:save:数据备份:" + QDir::homePath() + "/" + today + ":All files (*.db3) (*)",
                           "0:备份成功！"}));
    EXPECT_EQ(fileBytes(target), fileBytes(install().bankFile()));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"mine"}); // no temporary left

    // Shown again: the path is still there, and the next proposal is today's name in its folder.
    hooks->dialogs.clear();
    inside(
        backup, [&] { click(find<PictureButton>(Frm_Main, "Image1")); },
        [&] {
            EXPECT_EQ(find<QLineEdit>(backup, "Edit1")->text(), target);
            click(find<QToolButton>(backup, "SpeedButton1")); // cancelled
            EXPECT_EQ(find<QLineEdit>(backup, "Edit1")->text(), target);
        });
    EXPECT_EQ(hooks->dialogs,
              QStringList{"file:save:数据备份:" + outside.path() + "/" + today + ":All files (*.db3) (*)"});
}

TEST_F(BackupRestore, BackupRefusesAnEmptyBoxTheLiveBankAndKeepsTheWindowOpenWhenTheCopyFails) {
    const QByteArray bank = fileBytes(install().bankFile());
    backup->show();
    click(find<QToolButton>(backup, "SpeedButton2"));
    EXPECT_EQ(hooks->dialogs, QStringList{"0:请选择备份路径！"});

    const QString folderTarget = outside.filePath(QStringLiteral("a folder"));
    QDir().mkpath(folderTarget);
    const QString link = outside.filePath(QStringLiteral("link to the bank"));
    ASSERT_TRUE(QFile::link(install().bankFile(), link));
    // Special files of the test's own: a pipe, and a device node where this user may make one
    // (a copy of the null device). A backup never replaces them.
    const QString pipe = outside.filePath(QStringLiteral("a pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = outside.filePath(QStringLiteral("a device"));
    const bool madeDevice =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QString special =
        QStringLiteral("0:所选备份路径不是普通文件（或是数据库的日志文件名），请另选备份路径！");
    struct Case {
        QString target;
        QString message;
        bool openTransaction = false;
    } cases[] = {
        {install().bankFile(), "0:不能备份到正在使用的数据文件上，请另选备份路径！"},
        {install().root() + "log/../data/./Vx_Data.db3",
         "0:不能备份到正在使用的数据文件上，请另选备份路径！"},
        {link, "0:不能备份到正在使用的数据文件上，请另选备份路径！"},
        {outside.filePath("no/such/folder/backup"), "0:备份失败，请重试！"},
        {folderTarget, special},
        {pipe, special},
        {madeDevice ? device : pipe, special},
        // SQLite deletes or replays a journal beside a bank when it opens that bank.
        {install().bankFile() + "-journal", "0:不能备份到正在使用的数据文件上，请另选备份路径！"},
        {install().root() + "data/VX_DATA.db3-wal", "0:不能备份到正在使用的数据文件上，请另选备份路径！"},
        {outside.filePath("other.db3-shm"), special},
        // A transaction left open may have put uncommitted pages into the file.
        {outside.filePath("during a transaction"), "0:备份失败，请重试！", true},
    };
    for (const Case &c : cases) {
        hooks->dialogs.clear();
        hooks->fileAnswers << c.target;
        click(find<QToolButton>(backup, "SpeedButton1"));
        if (c.openTransaction)
            live().startTransaction();
        click(find<QToolButton>(backup, "SpeedButton2"));
        if (c.openTransaction)
            live().rollback();
        EXPECT_EQ(hooks->dialogs.value(1), c.message) << c.target;
        EXPECT_TRUE(backup->isVisible()) << c.target;
    }
    EXPECT_EQ(fileBytes(install().bankFile()), bank);
    struct stat st {};
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    if (madeDevice) {
        EXPECT_TRUE(::lstat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode));
    } else {
        std::printf("no device node could be made here; the pipe stands in for it\n");
    }
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::NoSymLinks), QStringList());
    EXPECT_EQ(dataFolder(), QStringList{"Vx_Data.db3"});
    EXPECT_EQ(count("select count(*) from kemu"), 1);
}

TEST_F(BackupRestore, RestoreBrowseTakesAnyFileItsContentDecides) {
    // Whatever its name: whether it is a backup is decided when it is restored.
    const QString first = outside.filePath(kMark + "/old.db3");
    const QString renamed = outside.filePath(QStringLiteral("mybackup"));
    hooks->fileAnswers << first << renamed;
    EXPECT_EQ(find<QLineEdit>(restore, "Edit1")->isReadOnly(), false);
    for (int i = 0; i < 2; ++i)
        click(find<QToolButton>(restore, "SpeedButton1"));
    EXPECT_EQ(hooks->dialogs,
              (QStringList{"file:open:数据还原:" + QDir::homePath() + ":All files (*.db3) (*)",
                           "file:open:数据还原:" + first + ":All files (*.db3) (*)"}));
    EXPECT_EQ(restore->source(), renamed);
    EXPECT_EQ(find<QLineEdit>(restore, "Edit1")->text(), renamed);

    // An empty box is refused before anything else; a typed path without a chosen file fails.
    hooks->dialogs.clear();
    find<QLineEdit>(restore, "Edit1")->setText(QStringLiteral("  "));
    click(find<QToolButton>(restore, "SpeedButton2"));
    RestoreDialog fresh(run->dm());
    find<QLineEdit>(&fresh, "Edit1")->setText(outside.filePath(kMark));
    click(find<QToolButton>(&fresh, "SpeedButton2"));
    EXPECT_TRUE(waitFor([&] { return !fresh.busy(); }));
    EXPECT_EQ(hooks->dialogs, (QStringList{"0:请选择恢复路径！", "0:恢复失败，请重试!"}));
    EXPECT_TRUE(live().connected());
}

TEST_F(BackupRestore, RestoreRefusesFilesThatAreNotUsableBanksAndKeepsTheLiveOneOpen) {
    const QByteArray bank = fileBytes(install().bankFile());
    const QString folder = outside.filePath(kMark) + '/';
    // A bank under another key.
    testsupport::Install other;
    other.buildBank(testsupport::tinySource(), QStringLiteral("another key"));
    // A bank cut short at a page boundary, one with a page overwritten in the middle (it opens and
    // has its tables: only reading every page finds it), and one without a table the application
    // uses.
    const int pages = int(bank.size() / 4096);
    ASSERT_GE(pages, 4);
    QByteArray damaged = bank;
    damaged.replace(int(bank.size() / 2), 16, QByteArray(16, 'X'));
    testsupport::Install lacking;
    lacking.buildBank(testsupport::tinySource());
    {
        db::Connection c(QStringLiteral("setup"));
        db::openBank(c, lacking.bankFile(), testsupport::kKey);
        c.execute(QStringLiteral("drop table TBL_SETDATE"));
    }
    testsupport::Install otherColumns;
    otherColumns.buildBank(testsupport::tinySource());
    {
        db::Connection c(QStringLiteral("setup"));
        db::openBank(c, otherColumns.bankFile(), testsupport::kKey);
        c.execute(QStringLiteral("drop table tbl_collect; create table tbl_collect (LEVEL_ID, x)"));
    }
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text", "not a bank at all\n"},
        {"zeros", QByteArray(8192, '\0')},
        {"plain sqlite", QByteArray("SQLite format 3\0", 16) + QByteArray(4096 - 16, '\0')},
        {"another key", fileBytes(other.bankFile())},
        {"truncated to half", bank.left((pages / 2) * 4096)},
        {"truncated to one page", bank.left(4096)},
        {"a damaged page", damaged},
        {"a table missing", fileBytes(lacking.bankFile())},
        {"a table of other columns", fileBytes(otherColumns.bankFile())},
    };
    for (const Case &c : cases) {
        const QString file = folder + QString::fromUtf8(c.name);
        write(file, c.bytes);
        hooks->dialogs.clear();
        hooks->fileAnswers << file;
        restore->show();
        click(find<QToolButton>(restore, "SpeedButton1"));
        click(find<QToolButton>(restore, "SpeedButton2"));
        ASSERT_TRUE(waitFor([&] { return !restore->busy(); })) << c.name;
        ASSERT_EQ(hooks->dialogs.size(), 2) << c.name;
        EXPECT_TRUE(hooks->dialogs[1].startsWith("0:请恢复您备份的文件！\r")) << c.name << hooks->dialogs[1];
        EXPECT_TRUE(restore->isVisible()) << c.name;
        EXPECT_EQ(fileBytes(install().bankFile()), bank) << c.name;
        EXPECT_TRUE(live().connected()) << c.name;
        EXPECT_EQ(count("select count(*) from ICOM_OUTLINE_TABLE"), 3) << c.name;
        EXPECT_EQ(dataFolder(), QStringList{"Vx_Data.db3"}) << c.name;
    }
}

TEST_F(BackupRestore, RestoredMarksShowInTheTreesAtOnce) {
    // A favourite, backed up from the home panel, then removed from the live bank.
    qint64 id = 0;
    {
        id = live().scalar(
            QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where TREE_ID=101 limit 1"));
    }
    live().execute(QStringLiteral("insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) "
                                  "values (?, 1, 101, 1)"),
                   {id});
    records::addTreeNodes(run->dm(), records::MarkKind::Favourite, 101);
    // And an exam date, which the home panel's countdown shows once the backup is back.
    const QDateTime exam = saveExamDate(run->dm(), QDate::currentDate().addDays(10));
    const QString saved = outside.filePath(maintenance::backupFileName(QDate::currentDate()));
    inside(
        backup, [&] { click(find<PictureButton>(Frm_Main, "Image1")); },
        [&] {
            hooks->fileAnswers << saved;
            click(find<QToolButton>(backup, "SpeedButton1"));
            click(find<QToolButton>(backup, "SpeedButton2"));
        });
    ASSERT_TRUE(hooks->dialogs.contains("0:备份成功！"));
    live().execute(
        QStringLiteral("delete from tbl_collect; delete from COLLECT_TREE; delete from TBL_SETDATE;"));
    EXPECT_EQ(find<QLabel>(Frm_Main, "lbl_showDate")->text(), QStringLiteral("0"));
    click(find<PictureButton>(Frm_Main, "Img_MySC"));
    QTreeWidget *favourites = Frm_Main->findChild<QTreeWidget *>(QStringLiteral("dxDBTreeView3"));
    EXPECT_EQ(favourites->topLevelItemCount(), 0);
    click(find<PictureButton>(Frm_Main, "Img_HomePage"));

    // This process holds the installation's lock on the bank, as a started application does.
    QTemporaryDir lockFolder;
    qputenv("QUELVO_INSTANCE_DIR", QFile::encodeName(lockFolder.path()));
    ASSERT_TRUE(isOnlyInstance());
    qunsetenv("QUELVO_INSTANCE_DIR");

    // Restored from the home panel; the path typed into the box is not what is restored.
    hooks->dialogs.clear();
    inside(
        restore, [&] { click(find<PictureButton>(Frm_Main, "Image12")); },
        [&] {
            EXPECT_EQ(restore->windowTitle(), QStringLiteral("数据还原"));
            hooks->fileAnswers << saved;
            click(find<QToolButton>(restore, "SpeedButton1"));
            find<QLineEdit>(restore, "Edit1")->setText(outside.filePath(kMark + "-typed-but-missing"));
            click(find<QToolButton>(restore, "SpeedButton2"));
            EXPECT_TRUE(waitFor([&] { return !restore->isVisible(); }));
        });
    // The replaced bank is kept beside the new one, and the message says where.
    const QStringList folder = dataFolder();
    ASSERT_EQ(folder.size(), 2) << folder.join(' ');
    const QString kept = folder[0] == QStringLiteral("Vx_Data.db3") ? folder[1] : folder[0];
    EXPECT_TRUE(kept.startsWith(QStringLiteral("Vx_Data-before-restore-"))) << kept;
    EXPECT_EQ(hooks->dialogs.last(), QStringLiteral("0:成功恢复数据！\r原来的数据已保存为：") +
                                         QDir::toNativeSeparators(install().root() + "data/" + kept));
    EXPECT_EQ(fileBytes(install().bankFile()), fileBytes(saved));
    EXPECT_EQ(find<QLabel>(Frm_Main, "lbl_showDate")->text(),
              countdownText(examCountdown(exam, QDateTime::currentDateTime())));
    EXPECT_NE(find<QLabel>(Frm_Main, "lbl_showDate")->text(), QStringLiteral("0"));
    // The lock moved to the new file: another instance on this installation is still refused.
    const int other = ::open(QFile::encodeName(install().bankFile()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    click(find<PictureButton>(Frm_Main, "Img_MySC"));
    ASSERT_TRUE(favourites->isEnabled());
    bool chapter = false;
    for (QTreeWidgetItemIterator it(favourites); *it; ++it)
        chapter = chapter || (*it)->data(0, Qt::UserRole).toLongLong() == 101;
    EXPECT_TRUE(chapter);
    EXPECT_EQ(count("select count(*) from tbl_collect where FUNCTION_TYPE=1"), 1);
}
