// The bank update and the start on a user's own copy, on a synthetic bank of 100,000 questions
// with a year of records (200,000 answers, 61,000 latest answers, 20,000 queued questions, 1,000
// exam attempts): the update beside its two file copies (its floor), and the opening of a user's
// copy (the shipped bank checked by its stamp) beside the opening of the installation's bank.
#include "benchutil.h"
#include "core/base/apppath.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/database/userschema.h"
#include "core/maintenance/bankupdate.h"
#include "model.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace quelvo;

namespace {

void fill(const QString &bank) {
    db::DataModule dm;
    db::openBank(dm.connection, bank);
    dm.prepareUserTables();
    db::Connection &c = dm.connection;
    std::vector<std::pair<qint64, qint64>> questions; // (type, id and chapter) of the questions with options
    for (qint64 type : {1, 2, 3, 4}) {
        db::Statement s(c, QStringLiteral("select LEVEL_ID, TREE_ID from %1").arg(db::levelTable(type)));
        for (bool row = s.query(); row; row = s.next())
            questions.push_back({type, s.integer(0) * 1000000 + s.integer(1)});
    }
    QRandomGenerator rng(7);
    db::Transaction t(c);
    db::Statement answer(
        c,
        QStringLiteral(
            "insert into study_answer (SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, TREE_ID, PROBLEM_NO, "
            "USER_ANSWER, IS_RIGHT, ANSWERED_AT, GLOBAL_ID) values (?,1,?,?,?,?,'A',?,'2026-01-01 10:00:00',"
            "lower(hex(randomblob(16))))"));
    db::Statement latest(
        c, QStringLiteral("insert or replace into study_latest values (?,?,?,?,'A',?,'2026-01-01')"));
    db::Statement review(
        c, QStringLiteral("insert or replace into study_review values (?,?,?,2.5,5.0,'2026-01-01',"
                          "'2026-02-01',1,1,0,0)"));
    for (int i = 0; i < 200000; ++i) {
        const auto [type, packed] = questions[rng.bounded(int(questions.size()))];
        answer.run({i / 20, type, packed / 1000000, packed % 1000000, i % 50, i % 3 ? 1 : 0});
    }
    for (int i = 0; i < 61000; ++i) {
        const auto [type, packed] = questions[size_t(i) % questions.size()];
        latest.run({packed % 1000000, type, packed / 1000000, i % 50, i % 3 ? 1 : 0});
        if (i % 3 == 0)
            review.run({type, packed / 1000000, packed % 1000000});
    }
    for (int i = 0; i < 1000; ++i) {
        c.execute(QStringLiteral("insert into exam_attempt (HANDED_IN, TITLE_LEVEL, POINTS, POSSIBLE) values "
                                 "('2026-01-01 10:00:00', 1, 60, 100)"));
        for (int p = 1; p <= 4; ++p)
            c.execute(QStringLiteral("insert into exam_attempt_part values (?,?,1,'单选题',20,15,20,15,75)"),
                      {c.lastInsertRowid(), p});
    }
    t.commit();
    std::printf("records: %lld answers, %lld latest, %lld queued, %lld attempts\n",
                c.scalar("select count(*) from study_answer"), c.scalar("select count(*) from study_latest"),
                c.scalar("select count(*) from study_review"), c.scalar("select count(*) from exam_attempt"));
}

void copyOver(const QString &from, const QString &to) {
    QFile::remove(to);
    QFile::copy(from, to);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString pristine = home.path() + "/user-pristine.db3", user = home.path() + "/Vx_Data.db3";
    const QString shipped = home.path() + "/shipped.db3";
    qbank::Bank bank = qbank::synthesize(100000, 2000);
    bank.contentVersion = 100;
    qbank::writeBank(bank, pristine, Settings::databaseKey());
    fill(pristine);
    bank.contentVersion = 200;
    qbank::writeBank(bank, shipped, Settings::databaseKey());
    std::printf("bank: %.1f MB shipped, %.1f MB with the records\n", double(QFileInfo(shipped).size()) / 1e6,
                double(QFileInfo(pristine).size()) / 1e6);

    const int runs = 5;
    std::vector<double> update, floor;
    qint64 carried = 0;
    for (int i = 0; i < runs; ++i) {
        copyOver(pristine, user);
        for (const QString &f : QDir(home.path()).entryList({"Vx_Data-before-update-*"}))
            QFile::remove(home.path() + "/" + f);
        // The floor: the update's two file copies (the new bank in, the old copy aside).
        floor.push_back(bench::timeOnce([&] {
            copyOver(shipped, home.path() + "/floor-a.db3");
            copyOver(user, home.path() + "/floor-b.db3");
        }));
        maintenance::BankUpdate u;
        update.push_back(bench::timeOnce([&] { u = maintenance::updateUserBank(shipped, user); }));
        if (u.outcome != maintenance::BankUpdate::Updated) {
            std::fprintf(stderr, "update failed: %s\n", qPrintable(u.reason));
            return 1;
        }
        carried = u.carried();
    }
    std::printf("rows carried: %lld\n", carried);
    // What any update into a fresh copy of the shipped bank must do besides its file copies: open
    // the two banks (a key derivation each) and copy the records' rows, one statement a table.
    std::vector<double> opening, rows;
    for (int i = 0; i < runs; ++i) {
        const QString target = home.path() + "/floor-c.db3";
        copyOver(shipped, target);
        db::Connection c(QStringLiteral("floor"));
        opening.push_back(bench::timeOnce([&] {
            db::openBank(c, target);
            c.execute(QStringLiteral("attach database ? as old key ?"), {pristine, Settings::databaseKey()});
        }));
        rows.push_back(bench::timeOnce([&] {
            c.execute(QStringLiteral("pragma main.journal_mode=memory; pragma main.synchronous=off; pragma "
                                     "cache_size=-65536; begin"));
            const db::Result schema = c.read(QStringLiteral(
                "select name, sql from old.sqlite_master where type in ('table','index') and "
                "sql is not null and tbl_name in ('study_answer','study_latest','study_review',"
                "'exam_attempt','exam_attempt_part') order by type desc"));
            QStringList tables;
            for (const db::Result::Row r : schema) {
                c.execute(r.asString(QStringLiteral("sql")));
                if (r.asString(QStringLiteral("sql")).startsWith(QStringLiteral("CREATE TABLE")))
                    tables << r.asString(QStringLiteral("name"));
            }
            for (const QString &t : tables)
                c.execute(QStringLiteral("insert into main.%1 select * from old.%1").arg(t));
            c.execute(QStringLiteral("commit"));
        }));
    }
    bench::print("bank update", bench::summarise(update));
    bench::print("  floor: its two file copies", bench::summarise(floor));
    bench::print("  beside them: both banks opened (a key derivation each)", bench::summarise(opening));
    bench::print("  beside them: the records' rows copied and committed", bench::summarise(rows));

    // Opening at start: the installation's bank, and a user's copy whose shipped bank is checked
    // by the stamp the last update left.
    const auto open = [](const QString &file, const QString &shippedFile) {
        return bench::measure(7, [&] {
            if (!shippedFile.isEmpty() && maintenance::updateMayBeDue(shippedFile, file))
                std::fprintf(stderr, "the stamp did not hold\n");
            setAppPathOverride(QFileInfo(file).absolutePath() + "/");
            db::DataModule dm;
            db::openBank(dm.connection, file);
            db::checkBankTables(dm.connection);
            dm.prepareUserTables();
        });
    };
    bench::print("open the installation's bank", open(shipped, QString()));
    maintenance::rememberShipped(shipped, user); // the installation's bank is not written from here on
    bench::print("open a user's copy (shipped bank checked)", open(user, shipped));
    return 0;
}
