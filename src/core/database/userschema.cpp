#include "core/database/userschema.h"

#include "core/base/filecheck.h"
#include "core/database/connection.h"
#include "core/database/datamodule.h"
#include "core/database/fingerprint.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace quelvo::db {

namespace {

// Each version's statements, applied in order to a bank at an earlier version. Every statement can
// run again without harm (a table set aside is made anew by running them all): version 1 made the
// study and history tables, which banks of the days when they were made on first use already
// have, hence IF NOT EXISTS; "ADD COLUMN <table> <column>" adds a column the table lacks.
const std::vector<std::vector<const char *>> &migrations() {
    static const std::vector<std::vector<const char *>> steps{
        {
            "CREATE TABLE IF NOT EXISTS study_answer (SESSION_ID INTEGER, SOURCE INTEGER, LEVEL_TYPE "
            "INTEGER, "
            "LEVEL_ID INTEGER, TREE_ID INTEGER, PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, "
            "ANSWERED_AT TEXT)",
            "CREATE INDEX IF NOT EXISTS IX_STUDY_ANSWER ON study_answer (SESSION_ID, LEVEL_TYPE, LEVEL_ID)",
            "CREATE TABLE IF NOT EXISTS study_latest (TREE_ID INTEGER, LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, "
            "PROBLEM_NO INTEGER, USER_ANSWER TEXT, IS_RIGHT INTEGER, ANSWERED_AT TEXT, "
            "PRIMARY KEY (TREE_ID, LEVEL_TYPE, LEVEL_ID))",
            "CREATE TABLE IF NOT EXISTS study_review (LEVEL_TYPE INTEGER, LEVEL_ID INTEGER, TREE_ID INTEGER, "
            "STABILITY REAL, DIFFICULTY REAL, LAST_REVIEW TEXT, DUE TEXT, REPS INTEGER, LAPSES INTEGER, "
            "MASTERED INTEGER, PRIMARY KEY (LEVEL_TYPE, LEVEL_ID))",
            "CREATE INDEX IF NOT EXISTS IX_STUDY_REVIEW_DUE ON study_review (MASTERED, DUE)",
            "CREATE TABLE IF NOT EXISTS exam_attempt (ATTEMPT_ID INTEGER PRIMARY KEY, HANDED_IN TEXT, "
            "TITLE_LEVEL INTEGER, POINTS REAL, POSSIBLE REAL)",
            "CREATE TABLE IF NOT EXISTS exam_attempt_part (ATTEMPT_ID INTEGER, PART_NO INTEGER, "
            "SUBJECT_TYPE_ID INTEGER, SUBJECT_TYPE_TITLE TEXT, PROBLEM_TOTAL INTEGER, RIGHT_TOTAL INTEGER, "
            "SCORE_TOTAL REAL, SCORE REAL, ACCURACY INTEGER)",
            "CREATE INDEX IF NOT EXISTS IX_EXAM_ATTEMPT_PART ON exam_attempt_part (ATTEMPT_ID, PART_NO)",
        },
        // Version 2: a practice visit reads its chapter's queue states by chapter.
        {
            "CREATE INDEX IF NOT EXISTS IX_STUDY_REVIEW_TREE ON study_review (TREE_ID)",
        },
        // Version 3: whether a queued question's last answer was right (mastery needs it), taken
        // from the answer log for the questions already queued; answers found by question.
        {
            "CREATE INDEX IF NOT EXISTS IX_STUDY_ANSWER_QUESTION ON study_answer (LEVEL_TYPE, LEVEL_ID)",
            "ADD COLUMN study_review LAST_RIGHT INTEGER",
            "UPDATE study_review SET LAST_RIGHT=(select a.IS_RIGHT from study_answer a where "
            "a.LEVEL_TYPE=study_review.LEVEL_TYPE and a.LEVEL_ID=study_review.LEVEL_ID order by "
            "a.ANSWERED_AT desc, "
            "a.rowid desc limit 1)",
        },
        // Version 4: an attempt's nominal points (the pass line's base) and the time it took;
        // attempts kept before have neither (NULL).
        {
            "ADD COLUMN exam_attempt NOMINAL REAL",
            "ADD COLUMN exam_attempt SECONDS_USED INTEGER",
        },
        // Version 5: records that travel between computers. Answers and attempts get a global id
        // (random, 128 bits) and a flag for rows not yet sent; 加入复习 is logged, so that the queue
        // can be worked out again from the log; every change of a favourite, note or error-book
        // mark is kept with its time (a removal as a tombstone). Marks made before have the
        // earliest time: any later change on another computer wins over them.
        {
            "ADD COLUMN study_answer GLOBAL_ID TEXT",
            "ADD COLUMN study_answer SYNCED INTEGER",
            "UPDATE study_answer SET GLOBAL_ID=lower(hex(randomblob(16))) WHERE GLOBAL_ID IS NULL",
            "CREATE UNIQUE INDEX IF NOT EXISTS UX_STUDY_ANSWER_GLOBAL ON study_answer (GLOBAL_ID)",
            "CREATE INDEX IF NOT EXISTS IX_STUDY_ANSWER_UNSENT ON study_answer (SYNCED) WHERE SYNCED IS NULL",
            "ADD COLUMN exam_attempt GLOBAL_ID TEXT",
            "ADD COLUMN exam_attempt SYNCED INTEGER",
            "UPDATE exam_attempt SET GLOBAL_ID=lower(hex(randomblob(16))) WHERE GLOBAL_ID IS NULL",
            "CREATE UNIQUE INDEX IF NOT EXISTS UX_EXAM_ATTEMPT_GLOBAL ON exam_attempt (GLOBAL_ID)",
            "CREATE TABLE IF NOT EXISTS review_request (GLOBAL_ID TEXT UNIQUE, LEVEL_TYPE INTEGER, "
            "LEVEL_ID INTEGER, TREE_ID INTEGER, REQUESTED_AT TEXT, SYNCED INTEGER)",
            "CREATE INDEX IF NOT EXISTS IX_REVIEW_REQUEST_QUESTION ON review_request (LEVEL_TYPE, LEVEL_ID)",
            // Queued questions never answered wrong came in through 加入复习.
            "INSERT INTO review_request (GLOBAL_ID, LEVEL_TYPE, LEVEL_ID, TREE_ID, REQUESTED_AT) "
            "SELECT lower(hex(randomblob(16))), r.LEVEL_TYPE, r.LEVEL_ID, r.TREE_ID, "
            "coalesce((select min(a.ANSWERED_AT) from study_answer a where a.LEVEL_TYPE=r.LEVEL_TYPE and "
            "a.LEVEL_ID=r.LEVEL_ID), r.LAST_REVIEW || ' 00:00:00') FROM study_review r WHERE NOT EXISTS "
            "(select 1 from study_answer a where a.LEVEL_TYPE=r.LEVEL_TYPE and a.LEVEL_ID=r.LEVEL_ID and "
            "a.IS_RIGHT=0) AND NOT EXISTS (select 1 from review_request q where q.LEVEL_TYPE=r.LEVEL_TYPE "
            "and q.LEVEL_ID=r.LEVEL_ID)",
            "CREATE TABLE IF NOT EXISTS mark_change (FUNCTION_TYPE INTEGER, LEVEL_ID INTEGER, LEVEL_TYPE "
            "INTEGER, TREE_ID INTEGER, NOTES TEXT, DELETED INTEGER, CHANGED_AT TEXT, SYNCED INTEGER, "
            "PRIMARY KEY (FUNCTION_TYPE, LEVEL_ID))",
            "INSERT OR IGNORE INTO mark_change (FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, NOTES, "
            "DELETED, "
            "CHANGED_AT) SELECT FUNCTION_TYPE, LEVEL_ID, LEVEL_TYPE, TREE_ID, NOTES, 0, '' FROM tbl_collect "
            "WHERE FUNCTION_TYPE IN (1,2,3)",
        },
        // Version 6: the score forecast for each mock paper at its hand-in, beside the score (attempts
        // kept before have none, NULL); an exam date set before changes were stamped.
        {
            "ADD COLUMN exam_attempt PREDICTED REAL",
            "ADD COLUMN exam_attempt PREDICTED_LOW REAL",
            "ADD COLUMN exam_attempt PREDICTED_HIGH REAL",
            // An exam date set before changes were stamped travels too, as the earliest change
            // ("0" sorts before any time): any change made since, anywhere, wins over it.
            "CREATE TABLE IF NOT EXISTS user_meta (NAME TEXT PRIMARY KEY, VALUE TEXT)",
            "INSERT OR IGNORE INTO user_meta (NAME, VALUE) SELECT 'exam_date_changed', '0' FROM TBL_SETDATE "
            "WHERE KAOSDATE IS NOT NULL LIMIT 1",
            "INSERT OR IGNORE INTO user_meta (NAME, VALUE) SELECT 'exam_date_sent', '0' FROM TBL_SETDATE "
            "WHERE KAOSDATE IS NOT NULL LIMIT 1",
        },
    };
    return steps;
}

struct UserTable {
    const char *name;
    QStringList columns;
    QStringList primaryKey; // in key order; empty when the table needs none
    QStringList added = {}; // columns a later version adds: not yet there before the migration
};

// The user tables this build reads and writes, with the columns it uses.
const std::vector<UserTable> &userTables() {
    static const std::vector<UserTable> tables{
        {kMetaTable, {"NAME", "VALUE"}, {"NAME"}},
        {"study_answer",
         {"SESSION_ID", "SOURCE", "LEVEL_TYPE", "LEVEL_ID", "TREE_ID", "PROBLEM_NO", "USER_ANSWER",
          "IS_RIGHT", "ANSWERED_AT", "GLOBAL_ID", "SYNCED"},
         {},
         {"GLOBAL_ID", "SYNCED"}},
        {"study_latest",
         {"TREE_ID", "LEVEL_TYPE", "LEVEL_ID", "PROBLEM_NO", "USER_ANSWER", "IS_RIGHT", "ANSWERED_AT"},
         {"TREE_ID", "LEVEL_TYPE", "LEVEL_ID"}},
        {"study_review",
         {"LEVEL_TYPE", "LEVEL_ID", "TREE_ID", "STABILITY", "DIFFICULTY", "LAST_REVIEW", "DUE", "REPS",
          "LAPSES", "MASTERED", "LAST_RIGHT"},
         {"LEVEL_TYPE", "LEVEL_ID"},
         {"LAST_RIGHT"}},
        {"exam_attempt",
         {"ATTEMPT_ID", "HANDED_IN", "TITLE_LEVEL", "POINTS", "POSSIBLE", "NOMINAL", "SECONDS_USED",
          "GLOBAL_ID", "SYNCED", "PREDICTED", "PREDICTED_LOW", "PREDICTED_HIGH"},
         {"ATTEMPT_ID"},
         {"NOMINAL", "SECONDS_USED", "GLOBAL_ID", "SYNCED", "PREDICTED", "PREDICTED_LOW", "PREDICTED_HIGH"}},
        {"exam_attempt_part",
         {"ATTEMPT_ID", "PART_NO", "SUBJECT_TYPE_ID", "SUBJECT_TYPE_TITLE", "PROBLEM_TOTAL", "RIGHT_TOTAL",
          "SCORE_TOTAL", "SCORE", "ACCURACY"},
         {}},
        {"review_request", {"GLOBAL_ID", "LEVEL_TYPE", "LEVEL_ID", "TREE_ID", "REQUESTED_AT", "SYNCED"}, {}},
        {"mark_change",
         {"FUNCTION_TYPE", "LEVEL_ID", "LEVEL_TYPE", "TREE_ID", "NOTES", "DELETED", "CHANGED_AT", "SYNCED"},
         {"FUNCTION_TYPE", "LEVEL_ID"}},
    };
    return tables;
}

// The user tables of the bank's own schema (made by `qbank build`, written by the application).
const QStringList &bankUserTables() {
    static const QStringList names{QStringLiteral("tbl_collect"), QStringLiteral("COLLECT_TREE"),
                                   QStringLiteral("TBL_KNOWLEDGE_SCORE"),
                                   QStringLiteral("TBL_ERROR_FEEDBACK"), QStringLiteral("TBL_SETDATE")};
    return names;
}

void createMetaTable(Connection &c) {
    c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (NAME TEXT PRIMARY KEY, VALUE TEXT)")
                  .arg(QLatin1String(kMetaTable)));
}

// What is wrong with user table `t` in `schema`, or an empty text (also when it is not made yet).
QString tableProblem(Connection &c, const QString &schema, const UserTable &t, bool beforeMigration) {
    const QString name = QLatin1String(t.name);
    if (!hasTable(c, schema, name))
        return QString();
    QSet<QString> have;
    std::vector<std::pair<qint64, QString>> key;
    for (const Result::Row q : c.read(QStringLiteral("pragma %1.table_info(\"%2\")").arg(schema, name))) {
        const QString column = q.asString(QStringLiteral("name")).toLower();
        have.insert(column);
        if (const qint64 pk = q.asInteger(QStringLiteral("pk")); pk > 0)
            key.emplace_back(pk, column);
    }
    for (const QString &column : t.columns)
        if (!have.contains(column.toLower()) && !(beforeMigration && t.added.contains(column)))
            return QStringLiteral("数据表 %1 缺少列 %2").arg(name, column);
    std::sort(key.begin(), key.end());
    QStringList keyColumns, wanted;
    for (const auto &k : key)
        keyColumns << k.second;
    for (const QString &column : t.primaryKey)
        wanted << column.toLower();
    if (!wanted.isEmpty() && keyColumns != wanted)
        return QStringLiteral("数据表 %1 的主键不是（%2）")
            .arg(name, t.primaryKey.join(QStringLiteral(", ")));
    return QString();
}

// One statement of a migration step (see migrations()).
void runStep(Connection &c, const QString &sql) {
    static const QString add = QStringLiteral("ADD COLUMN ");
    if (!sql.startsWith(add)) {
        c.execute(sql);
        return;
    }
    const QString table = sql.mid(add.size()).section(QLatin1Char(' '), 0, 0);
    const QString column = sql.mid(add.size()).section(QLatin1Char(' '), 1);
    for (const Result::Row q : c.read(QStringLiteral("pragma main.table_info(\"%1\")").arg(table)))
        if (q.asString(QStringLiteral("name"))
                .compare(column.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive) == 0)
            return;
    c.execute(QStringLiteral("alter table \"%1\" add column %2").arg(table, column));
}

} // namespace

bool hasTable(Connection &c, const QString &schema, const QString &name) {
    return c.scalar(QStringLiteral(
                        "select count(*) from %1.sqlite_master where type='table' and lower(name)=lower(?)")
                        .arg(schema),
                    {name}) > 0;
}

int userSchemaVersion(Connection &c) {
    const std::optional<QString> v = metaValue(c, QStringLiteral("user_schema"));
    return v ? v->toInt() : 0;
}

std::optional<QString> metaValue(Connection &c, const QString &name) {
    if (!hasTable(c, QStringLiteral("main"), QLatin1String(kMetaTable)))
        return std::nullopt;
    const Result r =
        c.read(QStringLiteral("select VALUE from %1 where NAME=?").arg(QLatin1String(kMetaTable)), {name});
    if (r.empty())
        return std::nullopt;
    return toText(r.front().value(0));
}

void setMetaValue(Connection &c, const QString &name, const QString &value) {
    createMetaTable(c);
    c.execute(
        QStringLiteral("insert or replace into %1 (NAME, VALUE) values (?,?)").arg(QLatin1String(kMetaTable)),
        {name, value});
}

void migrateUserSchema(Connection &c) {
    const int from = userSchemaVersion(c);
    if (from >= kUserSchemaVersion)
        return;
    Transaction t(c);
    createMetaTable(c);
    for (int v = from; v < kUserSchemaVersion; ++v)
        for (const char *sql : migrations()[size_t(v)])
            runStep(c, QString::fromLatin1(sql));
    setMetaValue(c, QStringLiteral("user_schema"), QString::number(kUserSchemaVersion));
    t.commit();
}

void checkUserTables(Connection &c, const QString &schema, bool beforeMigration) {
    for (const UserTable &t : userTables())
        if (const QString problem = tableProblem(c, schema, t, beforeMigration); !problem.isEmpty())
            throw DbError(problem, DbError::NotADatabase);
}

bool bankWritable(Connection &c) {
    return c.connected() && sqlite3_db_readonly(c.handle(), "main") == 0 &&
           quelvo::bankWritable(c.database());
}

QStringList setAsideMalformedUserTables(Connection &c) {
    QStringList setAside;
    for (const UserTable &t : userTables()) {
        const QString name = QLatin1String(t.name);
        if (name == QLatin1String(kMetaTable) || tableProblem(c, QStringLiteral("main"), t, true).isEmpty())
            continue;
        QString aside = QStringLiteral("malformed_") + name;
        for (int n = 2; hasTable(c, QStringLiteral("main"), aside); ++n)
            aside = QStringLiteral("malformed_%1_%2").arg(name).arg(n);
        Transaction tr(c);
        // The table set aside keeps its rows, not its indexes, whose names the new table takes.
        QStringList indexes;
        for (const Result::Row q :
             c.read(QStringLiteral("select name from sqlite_master where type='index' and "
                                   "sql is not null and lower(tbl_name)=lower(?)"),
                    {name}))
            indexes << q.asString(QStringLiteral("name"));
        for (const QString &index : indexes)
            c.execute(QStringLiteral("drop index \"%1\"").arg(index));
        c.execute(QStringLiteral("alter table \"%1\" rename to \"%2\"").arg(name, aside));
        for (const auto &step : migrations())
            for (const char *sql : step)
                runStep(c, QString::fromLatin1(sql));
        tr.commit();
        setAside << name;
    }
    return setAside;
}

bool isContentTable(const QString &name) {
    if (name.compare(QLatin1String(kFingerprintTable), Qt::CaseInsensitive) == 0)
        return true;
    if (bankUserTables().contains(name, Qt::CaseInsensitive))
        return false;
    for (const auto &[table, columns] : bankSchema())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const std::vector<QuestionRecords> &questionRecordTables() {
    static const std::vector<QuestionRecords> tables{
        {QStringLiteral("tbl_collect"), true, QStringLiteral("收藏、笔记、错题和搜索结果")},
        {QStringLiteral("TBL_ERROR_FEEDBACK"), false, QStringLiteral("纠错记录")},
        {QStringLiteral("study_answer"), true, QStringLiteral("答题记录")},
        {QStringLiteral("study_latest"), true, QStringLiteral("章节练习进度"), true},
        {QStringLiteral("study_review"), true, QStringLiteral("复习队列")},
        {QStringLiteral("review_request"), true, QStringLiteral("加入复习记录")},
    };
    return tables;
}

qint64 tableCodeOf(qint64 levelType) {
    return levelType == 7 ? 3 : levelType;
}

} // namespace quelvo::db
