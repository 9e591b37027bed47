#pragma once
// Two computers of one candidate, for the tests of records between computers: installations of
// one small bank, each opened for one step of work at a time, with the tables that must agree.
#include "core/database/connection.h"
#include "core/database/datamodule.h"
#include "core/records/study.h"
#include "core/sync/server.h"
#include "support/testbank.h"

#include <QStringList>
#include <functional>
#include <string>

namespace synctest {

inline const QString kSource = QStringLiteral(R"(
kemu nkx 测试
typetitle 1 A1型题
config 1 1
node 1 -1 0 内科学
node 10 1 0 心血管
node 101 10 1 单选
node 102 10 2 多选
chapter 101
heading 1
q id=11 单选一
+ A 甲
- B 乙
q id=12 单选二
- A 甲
+ B 丙
q id=13 单选三
- A 甲
+ B 丙
chapter 102
heading 1
q id=21 多选一
+ A 甲
+ B 乙
)");

// The day the merges plan the queue on.
inline const QDate kToday(2027, 3, 10);

// A graded single-choice answer of question `id` of chapter `tree`.
inline quelvo::records::GradedAnswer answer(qint64 id, qint64 tree, const QString &letters, bool right) {
    return quelvo::records::GradedAnswer{quelvo::records::QuestionKey{1, id}, tree, 1, letters, right};
}

struct Computer {
    testsupport::Install install;
    Computer() { install.buildBank(kSource); }
    void work(const std::function<void(quelvo::db::DataModule &)> &step) {
        testsupport::DataModule data(install);
        step(data.dm);
    }
    // The tables that must agree between computers, row by row in a stable order.
    QStringList rows() {
        QStringList out;
        work([&](quelvo::db::DataModule &dm) {
            for (const char *sql :
                 {"select GLOBAL_ID, SOURCE, LEVEL_TYPE, LEVEL_ID, TREE_ID, USER_ANSWER, IS_RIGHT, "
                  "ANSWERED_AT from "
                  "study_answer order by GLOBAL_ID",
                  "select * from study_review order by LEVEL_TYPE, LEVEL_ID",
                  "select TREE_ID, LEVEL_TYPE, LEVEL_ID, USER_ANSWER, IS_RIGHT, ANSWERED_AT from "
                  "study_latest order "
                  "by TREE_ID, LEVEL_TYPE, LEVEL_ID",
                  "select FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, NOTES from tbl_collect order by "
                  "FUNCTION_TYPE, "
                  "LEVEL_ID",
                  "select FUNCTION_TYPE, LEVEL_ID, DELETED, NOTES, CHANGED_AT from mark_change order by "
                  "FUNCTION_TYPE, LEVEL_ID",
                  "select FUNCTION_TYPE, TREE_ID from COLLECT_TREE order by FUNCTION_TYPE, TREE_ID",
                  "select KAOSDATE from TBL_SETDATE", "select GLOBAL_ID from review_request order by 1",
                  "select GLOBAL_ID, HANDED_IN, POINTS from exam_attempt order by GLOBAL_ID"}) {
                out << sql;
                out << testsupport::rowsAsText(dm.connection, sql);
            }
        });
        return out;
    }
    std::string state() { return rows().join('\n').toStdString(); }
    // The answers' rows of rows().
    QStringList answerRows() {
        const QStringList all = rows();
        return all.mid(1, all.indexOf(all.filter("from study_review").value(0)) - 1);
    }

    quelvo::sync::SyncOutcome sync(const quelvo::sync::ServerAccount &a) {
        quelvo::sync::SyncOutcome o;
        work([&](quelvo::db::DataModule &dm) { o = quelvo::sync::syncNow(dm, a, kToday); });
        return o;
    }
    // The message of a sync that fails ("" when it did not); `step` runs between its server steps.
    QString failedSync(const quelvo::sync::ServerAccount &a, const std::function<void(int)> &step = {}) {
        QString why;
        work([&](quelvo::db::DataModule &dm) {
            const quelvo::sync::SyncPlan plan = quelvo::sync::prepareSync(dm, a);
            try {
                const quelvo::sync::ServerExchange ex = quelvo::sync::exchange(a, plan, step);
                quelvo::sync::finishSync(dm, a, plan, ex, kToday);
            } catch (const quelvo::sync::SyncError &e) {
                why = e.message();
            }
        });
        return why;
    }
};

} // namespace synctest
