#pragma once
// The user tables the application adds to a bank (study records, exam history) are made once, by
// a versioned migration when the bank is opened; a small metadata table keeps the version. The
// functions here also say which tables of a bank are the user's, and which columns name a
// question, for the bank update, the restore check and the consistency pass.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quelvo::db {

class Connection;

// The version of the user tables this build makes.
inline constexpr int kUserSchemaVersion = 6;
// The metadata table: NAME, VALUE.
inline constexpr const char *kMetaTable = "user_meta";

// True when the bank attached as `schema` has table `name` (letter case aside).
bool hasTable(Connection &c, const QString &schema, const QString &name);

// The version recorded in the bank (0 when it has no metadata table yet).
int userSchemaVersion(Connection &c);
// A value of the metadata table, if set.
std::optional<QString> metaValue(Connection &c, const QString &name);
void setMetaValue(Connection &c, const QString &name, const QString &value);

// Brings the user tables of the bank open on `c` to this build's version in one transaction; a
// bank at this version (or a newer one) is left alone. A table made by an earlier version is kept
// with its rows.
void migrateUserSchema(Connection &c);

// True when the bank open on `c` can be written (the file, and its folder for the journal).
bool bankWritable(Connection &c);

// Renames aside ("malformed_<table>", rows kept) each user table whose columns this build cannot
// use (before its migration), and makes it anew; returns the names set aside. Runs before
// migrateUserSchema.
QStringList setAsideMalformedUserTables(Connection &c);

// Throws DbError naming the table (and the column) when one of the user tables the application
// reads and writes lacks a column it uses. Tables not yet made are not checked; before the
// migration, columns a later version adds are not asked for.
void checkUserTables(Connection &c, const QString &schema = QStringLiteral("main"),
                     bool beforeMigration = false);

// Tables of a bank: the content (and scratch) tables `qbank build` makes, and the user's.
bool isContentTable(const QString &name);
// Rows set aside by a bank update or the consistency pass keep this prefix before their table's
// name.
inline const QString kSetAsidePrefix = QStringLiteral("orphaned_");

// A user table whose rows name a question: the question's id is LEVEL_ID, and the table it lives
// in follows from the row's type column (see tableCodeSql).
struct QuestionRecords {
    QString table;
    bool hasChapter = false; // TREE_ID: the chapter, changed with the question's
    QString what;            // what the rows are, in words for the user
    bool numbered = false;   // PROBLEM_NO: the question's number on its chapter's page
};
const std::vector<QuestionRecords> &questionRecordTables();
// The level-table code (1, 2, 3, 4, 6, 8) of a row's LEVEL_TYPE: the exam writes its part codes,
// and a case part (7) lives in the case table (3).
qint64 tableCodeOf(qint64 levelType);

} // namespace quelvo::db
