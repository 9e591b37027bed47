/*
 * Owns the application's connection to the bank. `open` keys and opens the file, checks that every
 * table and column of the schema script is present, and then prepares the user tables; any failure
 * after the file opens closes it again. Store hands out statements cached by their SQL text for as
 * long as the store lives.
 */
#include "core/database/datamodule.h"

#include "core/base/apppath.h"
#include "core/base/processlog.h"

#include "core/database/schema_sql.h"
#include "core/database/userrecords.h"
#include "core/database/userschema.h"

#include <QRegularExpression>
#include <QSet>

namespace quelvo::db {

Statement &Store::statement(const QString &sql) {
    if (!c_)
        throw DbError(QStringLiteral("a store without a connection"), DbError::Usage);
    // Each Statement is held by a `unique_ptr`, so its address stays fixed while the map grows.
    // This matters because the connection's statement list holds raw pointers.
    std::unique_ptr<Statement> &s = statements_[sql];
    if (!s)
        s = std::make_unique<Statement>(*c_, sql);
    return *s;
}

DataModule::DataModule() : connection(QStringLiteral("connection")) {}

DataModule::~DataModule() {
    close();
}

void DataModule::open() {
    // No key is passed, so the configured database key applies.
    openBank(connection, bankFile());
    try {
        checkTables();
        prepareUserTables();
    } catch (...) {
        connection.close(); // a bank without its tables is not used at all
        throw;
    }
}

QStringList DataModule::prepareUserTables() {
    Connection &c = connection;
    // A bank that cannot be written gets no changes, and the result is an empty list.
    if (!bankWritable(c))
        return {};
    // Malformed tables are set aside before the migration, so the migration rebuilds them. The
    // returned names are the tables that were set aside.
    const QStringList malformed = setAsideMalformedUserTables(c);
    migrateUserSchema(c);
    for (const QString &table : malformed)
        ProcessLog(QStringLiteral("数据表 %1 的列与本软件不符，已另存为 malformed_%1 并重建").arg(table));
    for (const RecordCount &r : checkRecordsOnOpen(c))
        if (r.setAside > 0)
            ProcessLog(QStringLiteral("%1 中 %2 条记录对应的试题不在题库中，已另存于 orphaned_%3")
                           .arg(r.what)
                           .arg(r.setAside)
                           .arg(r.table));
    return malformed;
}

void DataModule::checkTables() {
    checkBankTables(connection);
}

std::vector<std::pair<QString, QStringList>> bankSchema() {
    // "CREATE TABLE name (col type, col type, …);" as the schema script writes them.
    static const std::vector<std::pair<QString, QStringList>> schema = [] {
        std::vector<std::pair<QString, QStringList>> tables;
        static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+) \\(([^;]*)\\);"));
        for (auto m = create.globalMatch(QString::fromUtf8(kSchemaSql)); m.hasNext();) {
            const QRegularExpressionMatch t = m.next();
            QStringList columns;
            for (const QString &item : t.captured(2).split(QLatin1Char(','))) {
                const QString name = item.trimmed().section(QLatin1Char(' '), 0, 0).trimmed();
                // A type's own comma ("NUMERIC(10, 2)") leaves a piece without a name.
                if (!name.isEmpty() && (name[0].isLetter() || name[0] == QLatin1Char('_')))
                    columns << name;
            }
            tables.emplace_back(t.captured(1), columns);
        }
        return tables;
    }();
    return schema;
}

void checkBankTables(Connection &c) {
    // Table names are compared in lower case on both sides. A missing table throws before any of
    // its columns are checked.
    QSet<QString> present;
    for (const Result::Row r :
         c.read(QStringLiteral("select lower(name) from sqlite_master where type='table'")))
        present.insert(toText(r.value(0)));
    for (const auto &[table, columns] : bankSchema()) {
        if (!present.contains(table.toLower()))
            throw DbError(QStringLiteral("题库文件缺少数据表 %1：%2").arg(table, c.database()),
                          DbError::NotADatabase);
        // Every column the application reads or writes.
        QSet<QString> have;
        for (const Result::Row r : c.read(QStringLiteral("pragma table_info(%1)").arg(table)))
            have.insert(r.asString(QStringLiteral("name")).toLower());
        for (const QString &column : columns)
            if (!have.contains(column.toLower()))
                throw DbError(
                    QStringLiteral("题库文件的数据表 %1 缺少列 %2：%3").arg(table, column, c.database()),
                    DbError::NotADatabase);
    }
}

// Also called from the destructor, so the connection's statements are finalized when the module
// ends.
void DataModule::close() {
    connection.close();
}

} // namespace quelvo::db
