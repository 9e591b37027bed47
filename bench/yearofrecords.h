#pragma once
// A year of a candidate's records on a synthetic bank, for the benches: 200,000 answers to its
// single- and multiple-choice questions spread over the last 365 days (a third wrong), and 20,000
// queued questions, the day each falls due chosen by the bench.
#include "core/database/datamodule.h"
#include "core/database/questiontype.h"

#include <QDate>
#include <QRandomGenerator>
#include <functional>

namespace bench {

// `dueDay(i)` is the due day of the i-th queued question; `source(rng)` the source of an answer.
inline void fillYearOfRecords(
    quelvo::db::DataModule &dm, const std::function<QDate(int)> &dueDay,
    const std::function<int(QRandomGenerator &)> &source = [](QRandomGenerator &) { return 1; }) {
    using namespace quelvo;
    db::Connection &c = dm.connection;
    std::vector<std::pair<qint64, std::pair<qint64, qint64>>> questions; // type, (id, chapter)
    for (qint64 type : {1, 2}) {
        db::Statement s(c, QStringLiteral("select LEVEL_ID, TREE_ID from %1").arg(db::levelTable(type)));
        for (bool row = s.query(); row; row = s.next())
            questions.push_back({type, {s.integer(0), s.integer(1)}});
    }
    QRandomGenerator rng(11);
    const QDate today = QDate::currentDate();
    db::Transaction t(c);
    db::Statement answer(c,
                         QStringLiteral("insert into study_answer (SESSION_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, "
                                        "TREE_ID, PROBLEM_NO, USER_ANSWER, IS_RIGHT, ANSWERED_AT, GLOBAL_ID) "
                                        "values (?,?,?,?,?,1,'A',?,?,lower(hex(randomblob(16))))"));
    for (int i = 0; i < 200000; ++i) {
        const auto &[type, q] = questions[size_t(rng.bounded(int(questions.size())))];
        answer.run({i / 20, source(rng), type, q.first, q.second, rng.bounded(3) ? 1 : 0,
                    today.addDays(-rng.bounded(365)).toString("yyyy-MM-dd") + QStringLiteral(" 10:00:00")});
    }
    db::Statement queue(c,
                        QStringLiteral("insert or replace into study_review values (?,?,?,?,5,?,?,2,1,0,0)"));
    for (int i = 0; i < 20000; ++i) {
        const auto &[type, q] = questions[size_t(i) * 3 % questions.size()];
        queue.run({type, q.first, q.second, 1.0 + i % 20, today.addDays(-(i % 30)).toString("yyyy-MM-dd"),
                   dueDay(i).toString("yyyy-MM-dd")});
    }
    t.commit();
}

} // namespace bench
