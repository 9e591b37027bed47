// Sync figures against a local PostgreSQL server (a throwaway cluster): the first sync of a year of
// records (200,000 answers, 20,000 queued questions, 300 marks) from the computer that has them,
// then to a second computer that has none; an incremental sync of a day's work (500 answers) each
// way; and 200 candidates syncing a day's work at once, each with their own account: the medians
// and 99th percentiles of their syncs, and the server's CPU time and the rows it then holds.
#include "benchutil.h"
#include "core/base/settings.h"
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"
#include "core/records/marks.h"
#include "core/records/study.h"
#include "core/sync/server.h"
#include "model.h"
#include "support/pgserver.h"
#include "yearofrecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace quelvo;

namespace {

// One question as the benches see it: type is the question type passed to db::levelTable, id comes
// from LEVEL_ID and chapter from TREE_ID.
struct Question {
    qint64 type, id, chapter;
};

// Gathers every row of the level tables of types 1 and 2, all type-1 rows first. The callers index
// into the result by modulo or bounded random picks, so it must not come back empty.
std::vector<Question> questionsOf(db::Connection &c) {
    std::vector<Question> out;
    for (qint64 type : {1, 2}) {
        db::Statement s(c, QStringLiteral("select LEVEL_ID, TREE_ID from %1").arg(db::levelTable(type)));
        for (bool row = s.query(); row; row = s.next())
            out.push_back({type, s.integer(0), s.integer(1)});
    }
    return out;
}

// A year of records, reviews due over the next 60 days, and 300 favourites and notes.
void fillYear(db::DataModule &dm) {
    const QDate today = QDate::currentDate();
    // Queued question i falls due 1 + i % 60 days from today, so due days cycle through the next
    // 60 days. For example, i = 59 is due in 60 days and i = 60 is due tomorrow.
    bench::fillYearOfRecords(dm, [&](int i) { return today.addDays(1 + i % 60); });
    const std::vector<Question> qs = questionsOf(dm.connection);
    // The 300 marks share one transaction, so they are committed together rather than one write
    // each.
    db::Transaction t(dm.connection);
    for (int i = 0; i < 300; ++i) {
        // Takes every 7th question, wrapping by the question count. For example, i = 3 picks
        // qs[21].
        const Question &q = qs[size_t(i) * 7 % qs.size()];
        // Odd i gives a favourite with an empty text, and even i gives a note whose text carries
        // its index, so 150 of each are made.
        records::addMark(dm, i % 2 ? records::MarkKind::Favourite : records::MarkKind::Note, q.id, q.type,
                         q.chapter, i % 2 ? QString() : QStringLiteral("笔记 %1").arg(i));
    }
    t.commit();
}

// A day's work: 500 answers given in practice.
void fillDay(db::DataModule &dm, int seed) {
    const std::vector<Question> qs = questionsOf(dm.connection);
    // Seeding with the caller's seed makes the same seed pick the same 500 answers each run.
    QRandomGenerator rng{quint32(seed)};
    records::StudySession visit(records::AnswerSource::Practice);
    std::vector<records::GradedAnswer> day;
    for (int i = 0; i < 500; ++i) {
        const Question &q = qs[size_t(rng.bounded(int(qs.size())))];
        // The answer counts as right when bounded(3) is 1 or 2, so about two thirds are right.
        day.push_back({{q.type, q.id}, q.chapter, 1, QStringLiteral("A"), rng.bounded(3) != 0});
    }
    visit.recordAll(dm, day);
}

// Opens the file and prepares the user tables before any sync reads them. The module lives as long
// as the Bank.
struct Bank {
    db::DataModule dm;
    explicit Bank(const QString &path) {
        db::openBank(dm.connection, path);
        dm.prepareUserTables();
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Sorts a copy, then takes index p × size clamped to the last element. With 200 values, 0.5
    // takes index 100, 0.99 takes index 198, and 1.0 clamps 200 to 199, the slowest.
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testsupport::ThrowawayPostgres pg;
    // Allowing 260 connections leaves room above the 200 candidates that connect at once below.
    pg.setServerOptions(QStringLiteral("-c max_connections=260 -c shared_buffers=128MB"));
    if (!pg.start()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(pg.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString home = dir.filePath("home.db3"), hospital = dir.filePath("hospital.db3");
    qbank::writeBank(qbank::synthesize(100000, 2000), home, Settings::databaseKey());
    // Both banks start as identical copies, and only home is given records, so the hospital bank
    // shows a computer that has none.
    QFile::copy(home, hospital);
    sync::ServerAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = pg.port();
    account.database = QStringLiteral("postgres");
    account.user = QStringLiteral("postgres");

    std::printf("Sync through a local PostgreSQL server (100,000-question bank)\n");
    // Opens the bank afresh, runs the optional setup, and then times the three phases separately.
    // The plan from prepareSync feeds exchange, and finishSync needs both the plan and the
    // exchange result, so the order is fixed.
    const auto timed = [&](const char *what, const QString &bank,
                           const std::function<void(db::DataModule &)> &before) {
        Bank b(bank);
        if (before)
            before(b.dm);
        sync::SyncOutcome o;
        double prepare = 0, server = 0, finish = 0;
        sync::SyncPlan plan;
        sync::ServerExchange ex;
        prepare = bench::timeOnce([&] { plan = sync::prepareSync(b.dm, account); });
        server = bench::timeOnce([&] { ex = sync::exchange(account, plan); });
        finish = bench::timeOnce([&] { o = sync::finishSync(b.dm, account, plan, ex); });
        std::printf("%-44s %8.0f ms  (read %.0f, server %.0f, merge %.0f): sent %lld, received %lld\n", what,
                    prepare + server + finish, prepare, server, finish, o.sent, o.merge.received);
    };
    // This order matters: the hospital bank can only receive what home has sent before it, and the
    // last call runs after everything has already been exchanged.
    timed("first sync, a year of records, sent", home, [](db::DataModule &dm) { fillYear(dm); });
    timed("first sync, a year of records, received", hospital, {});
    timed("a day's work (500 answers), sent", home, [](db::DataModule &dm) { fillDay(dm, 1); });
    timed("a day's work (500 answers), received", hospital, {});
    timed("nothing new", home, {});

    // 200 candidates at once, each with their own account and a day's work to send.
    constexpr int kCandidates = 200;
    QString roles;
    for (int i = 0; i < kCandidates; ++i)
        roles += QStringLiteral("create role c%1 login; ").arg(i);
    // Creates the 200 login roles c0 to c199 in one psql call, so each thread can connect as its
    // own user.
    pg.psql(roles);
    std::vector<sync::SyncPlan> plans(kCandidates);
    for (int i = 0; i < kCandidates; ++i) {
        plans[size_t(i)].bank = QStringLiteral("bench");
        QRandomGenerator rng{quint32(i)};
        // The plans are built directly, without a local bank. Each answer's id is a random hex
        // value followed by its index, which keeps the ids distinct within a candidate.
        for (int a = 0; a < 500; ++a)
            plans[size_t(i)].out.answers.push_back(
                {QString::number(rng.generate64(), 16) + QString::number(a), i, 1, 1, rng.bounded(100000), 1,
                 1, QStringLiteral("A"), rng.bounded(3) != 0, QStringLiteral("2027-03-01 10:00:00")});
    }
    // Server CPU is read before any thread starts, so the difference covers only the 200
    // exchanges.
    const double cpuBefore = pg.cpuSeconds();
    std::vector<double> ms(kCandidates);
    std::atomic<int> ready{0}, failed{0};
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kCandidates; ++i)
        threads.emplace_back([&, i] {
            sync::ServerAccount a = account;
            a.user = QStringLiteral("c%1").arg(i);
            a.timeoutSeconds = 60;
            // The ready counter acts as a start barrier: each thread counts itself in and spins
            // until all 200 have, so the exchanges begin together, and each timer starts after the
            // barrier.
            ++ready;
            while (ready < kCandidates)
                std::this_thread::yield();
            QElapsedTimer t;
            t.start();
            try {
                sync::exchange(a, plans[size_t(i)]);
            } catch (const sync::SyncError &e) {
                ++failed;
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            }
            // Each thread writes only its own slot, so the vector needs no lock.
            ms[size_t(i)] = double(t.nsecsElapsed()) / 1e6;
        });
    for (std::thread &t : threads)
        t.join();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const double cpu = pg.cpuSeconds() - cpuBefore;
    std::printf("%d candidates syncing a day's work (500 answers) at once, each with their own account:\n",
                kCandidates);
    std::printf("  per sync: median %.0f ms, 99th percentile %.0f ms, slowest %.0f ms; %d failed\n",
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), failed.load());
    std::printf(
        "  all done in %.0f ms; server CPU %.1f s (%.0f ms per sync) on %u cores; %s answers on the server\n",
        wallMs, cpu, cpu * 1000 / kCandidates, std::thread::hardware_concurrency(),
        qPrintable(pg.psql("select count(*) from quelvo.answer").trimmed()));
    return 0;
}
