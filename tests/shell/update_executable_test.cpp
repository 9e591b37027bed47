// The built executable over a read-only installation whose shipped bank is newer than the copy an
// ordinary user keeps their records in: one question of the shipped sources removed, one added.
// Started as that user (root is needed to become another user), it takes the new bank over,
// every record stays on the question it was made on, and the set-aside ones are named.
#include "core/database/datamodule.h"
#include "core/maintenance/bankupdate.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "model.h"
#include "support/testbank.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quelvo;
using testsupport::waitFor;

namespace {

const QString kRemoved = QStringLiteral("下列各项中，不属于高血压亚临床靶器官损害的是");

int sh(const QStringList &args) {
    return QProcess::execute(args.first(), args.mid(1));
}

// The shipped sources with one question removed and one added, built as a newer bank at `path`.
void buildNewer(const QString &path, qint64 version) {
    QTemporaryDir sources;
    qint64 top = 0;
    const QDir bank(QStringLiteral(QUELVO_SOURCE_DIR "/bank"));
    for (const QString &name : bank.entryList({"*.qb"}, QDir::Files)) {
        QFile in(bank.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());
        for (auto m = QRegularExpression(QStringLiteral("\\bid=(\\d+)")).globalMatch(text); m.hasNext();)
            top = std::max(top, m.next().captured(1).toLongLong());
    }
    for (const QString &name : bank.entryList({"*.qb"}, QDir::Files)) {
        QFile in(bank.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        if (text.contains(kRemoved)) {
            const QRegularExpression block(QStringLiteral("q id=\\d+ ") + kRemoved +
                                           QStringLiteral("\\n(?:[-+x|][^\\n]*\\n)*"));
            ASSERT_TRUE(text.contains(block));
            text.remove(block);
            text.replace(
                QStringLiteral("chapter 1010\nheading 1\n"),
                QStringLiteral(
                    "chapter 1010\nheading 1\nq id=%1 新增：高血压急症首选的处理是\n+ A 静脉用降压药\n- B "
                    "口服降压药\nx 略\n")
                    .arg(top + 1));
        }
        QFile out(sources.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    qbank::Bank b = qbank::parseSource(qbank::sourceFiles(sources.path()));
    b.contentVersion = version;
    qbank::writeBank(b, path, testsupport::kKey);
}

struct Landing {
    QString made, lands;
};

// Each note and latest answer of chapter 1010 with the question text it was made on, and the text
// of the question it names now.
std::vector<Landing> landings(testsupport::DataModule &data) {
    std::vector<Landing> out;
    for (const char *sql :
         {"select c.notes, q.LEVEL_VALUE from tbl_collect c left join ICOM_RADIO_LEVEL_TABLE q on "
          "q.LEVEL_ID=c.LEVEL_ID where c.FUNCTION_TYPE=2 and c.LEVEL_TYPE=1",
          "select l.USER_ANSWER, q.LEVEL_VALUE from study_latest l left join ICOM_RADIO_LEVEL_TABLE "
          "q on q.LEVEL_ID=l.LEVEL_ID and q.TREE_ID=l.TREE_ID where l.LEVEL_TYPE=1"}) {
        for (const db::Result::Row q : data.dm.connection.read(QString::fromUtf8(sql)))
            out.push_back({q.value(0).toString(), q.value(1).toString()});
    }
    return out;
}

} // namespace

TEST(Executable, ANewerShippedBankKeepsEveryRecordOnItsQuestionForAnOrdinaryUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starts the application as another user, which needs root";
    QTemporaryDir root;
    ASSERT_EQ(sh({"chmod", "755", root.path()}), 0);
    const QString app = root.filePath("quelvo");
    ASSERT_EQ(sh({"cp", "-a", QStringLiteral(QUELVO_APP_DIR), app}), 0);
    const QString oldBank = QStringLiteral(QUELVO_APP_DIR "/data/Vx_Data.db3");
    const qint64 oldVersion = maintenance::contentVersion(oldBank, testsupport::kKey);
    QFile::remove(app + "/data/Vx_Data.db3");
    buildNewer(app + "/data/Vx_Data.db3", oldVersion + 1);

    // The user's copy of the installed bank, with a note and an answer on every question of
    // chapter 1010, each made with the text of its question.
    testsupport::Install work;
    QFile::remove(work.bankFile());
    ASSERT_TRUE(QFile::copy(oldBank, work.bankFile()));
    QFile(work.bankFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    int questions = 0;
    {
        testsupport::DataModule data(work);
        records::StudySession visit(records::AnswerSource::Practice);
        for (const db::Result::Row q : data.dm.connection.read(
                 "select LEVEL_ID, LEVEL_CODE, LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where TREE_ID=1010")) {
            ++questions;
            records::writeNoteMark(data.dm, q.asInteger("LEVEL_ID"), 1, 1010, q.asString("LEVEL_VALUE"));
            records::addTreeNodes(data.dm, records::MarkKind::Note, 1010);
            visit.record(data.dm, {{1, q.asInteger("LEVEL_ID")},
                                   1010,
                                   q.asInteger("LEVEL_CODE"),
                                   q.asString("LEVEL_VALUE"),
                                   false});
        }
        ASSERT_GT(questions, 3);
    }
    const QString home = root.filePath("home");
    const QString copy = home + "/.local/share/Quelvo/data/Vx_Data.db3";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(QFile::copy(work.bankFile(), copy));
    ASSERT_TRUE(QDir().mkpath(home + "/run"));
    ASSERT_EQ(sh({"chown", "-R", "65534:65534", home}), 0);
    ASSERT_EQ(sh({"chmod", "-R", "a-w", app}), 0); // the installation: read-only

    QProcess exe;
    exe.setProcessEnvironment(QProcessEnvironment());
    exe.setStandardOutputFile(QProcess::nullDevice());
    exe.setStandardErrorFile(QProcess::nullDevice());
    exe.start("setpriv",
              {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "env", "-i", "HOME=" + home,
               "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen", "QTWEBENGINE_DISABLE_SANDBOX=1",
               "QUELVO_INSTANCE_DIR=" + home + "/run", app + "/Vx_Pc"});
    ASSERT_TRUE(exe.waitForStarted(10000));
    QString said;
    const bool updated = waitFor(
        [&] {
            QDirIterator logs(home + "/.cache/Quelvo/log", {"*Log.txt"}, QDir::Files);
            while (logs.hasNext()) {
                QFile f(logs.next());
                if (f.open(QIODevice::ReadOnly))
                    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n'))
                        if (line.contains(QStringLiteral("题库已更新")))
                            said = line;
            }
            return !said.isEmpty();
        },
        60000);
    exe.kill();
    exe.waitForFinished(5000);
    sh({"chmod", "-R", "u+w", app});
    ASSERT_TRUE(updated) << "no update in the user's log";
    EXPECT_TRUE(said.contains(QStringLiteral("另行保存 4 条"))) << said; // note, answer, latest answer, queue
    EXPECT_TRUE(said.contains(QStringLiteral("答题记录 1 条"))) << said;

    // The user's bank now: every record on the question it was made on; the removed question's
    // records set aside.
    testsupport::Install after;
    QFile::remove(after.bankFile());
    ASSERT_TRUE(QFile::copy(copy, after.bankFile()));
    testsupport::DataModule data(after);
    EXPECT_EQ(maintenance::contentVersion(after.bankFile(), testsupport::kKey), oldVersion + 1);
    EXPECT_EQ(data.count("select count(*) from ICOM_RADIO_LEVEL_TABLE where LEVEL_VALUE like '新增%'"), 1);
    const std::vector<Landing> now = landings(data);
    EXPECT_EQ(int(now.size()), 2 * (questions - 1));
    for (const Landing &l : now)
        EXPECT_EQ(l.lands, l.made);
    EXPECT_EQ(data.count("select count(*) from orphaned_tbl_collect where notes='" + kRemoved + "'"), 1);
    EXPECT_EQ(data.count("select count(*) from orphaned_study_latest where USER_ANSWER='" + kRemoved + "'"),
              1);
    EXPECT_EQ(data.count("select count(*) from COLLECT_TREE where FUNCTION_TYPE=2 and TREE_ID=1010"), 1);
}
