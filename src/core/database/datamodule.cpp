#include "core/database/datamodule.h"

#include "core/base/apppath.h"
#include "core/base/processlog.h"

#include "core/database/schema_sql.h"
#include "core/database/userrecords.h"
#include "core/database/userschema.h"

#include <QRegularExpression>
#include <QSet>

namespace quelvo::db {

const QString DataModule::kSubjectTreeSql =
    QStringLiteral("select * from (select * from ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1\n"
                   "union\n"
                   "select * from ICOM_QUESTION_TREE_TABLE where ico_tree_id in (select tree_id from "
                   "ICOM_QUESTION_TREE_TABLE where ico_tree_id =-1)) order by ORDERNUMBER");

DataModule::DataModule()
    : connection(QStringLiteral("connection")),
      Qry_Tree_KaoSDG(connection, QStringLiteral("Qry_Tree_KaoSDG"),
                      QStringLiteral("select * from ICOM_OUTLINE_TABLE")),
      Qry_Detail_Tree_Content(
          connection, QStringLiteral("Qry_Detail_Tree_Content"),
          QStringLiteral("select * from ICOM_OUTLINE_VALUE_TABLE where OUTLINE_ID=:OUTLINE_ID")),
      Qry_Tree_KaoSProblem(connection, QStringLiteral("Qry_Tree_KaoSProblem"), kSubjectTreeSql),
      Qry_Tree_KsProblem(connection, QStringLiteral("Qry_Tree_KsProblem"),
                         QStringLiteral("select * from COLLECT_TREE")),
      Qry_Three_Tree(connection, QStringLiteral("Qry_Three_Tree"),
                     QStringLiteral("select * from tbl_temp_threetree order by ORDERNUMBER")),
      Qry_Three_Level(connection, QStringLiteral("Qry_Three_Level")),
      Qry_Collect(connection, QStringLiteral("Qry_Collect"), QStringLiteral("select * from tbl_collect;")),
      Qry_Knowledge_Score(connection, QStringLiteral("Qry_Knowledge_Score"),
                          QStringLiteral("select * from TBL_KNOWLEDGE_SCORE")),
      Qry_Error_Feedback(connection, QStringLiteral("Qry_Error_Feedback"),
                         QStringLiteral("select * from TBL_ERROR_FEEDBACK")),
      Qry_SetDate(connection, QStringLiteral("Qry_SetDate"), QStringLiteral("select * from TBL_SETDATE")),
      Qry_Problem_Config(connection, QStringLiteral("Qry_Problem_Config"),
                         QStringLiteral("select * from problem_type_config order by CONFIG_ID")),
      Qry_Upper_Level(connection, QStringLiteral("Qry_Upper_Level"),
                      QStringLiteral("select * from problem_type_config order by CONFIG_ID")),
      Qry_Class(connection, QStringLiteral("Qry_Class"), QStringLiteral("select * from ICOM_Person_Machine")),
      Qry_Class_Answer(connection, QStringLiteral("Qry_Class_Answer"),
                       QStringLiteral("select * from ICOM_Person_Machine_Answer")),
      Qry_Single_Edu(connection, QStringLiteral("Qry_Single_Edu"),
                     QStringLiteral("select * from ICOM_RADIO_LEVEL_TABLE")),
      Qry_Detail_Content(connection, QStringLiteral("Qry_Detail_Content")),
      Qry_Radio_Answer(connection, QStringLiteral("Qry_Radio_Answer"),
                       QStringLiteral("select * from ICOM_RADIO_QUESTION_TABLE")),
      Qry_Two_Level(connection, QStringLiteral("Qry_Two_Level")),
      Qry_Temp(connection, QStringLiteral("Qry_Temp")),
      Qry_Temp_Detail(connection, QStringLiteral("Qry_Temp_Detail")),
      Qry_Problem_Search(connection, QStringLiteral("Qry_Problem_Search")),
      UniQuery2(connection, QStringLiteral("UniQuery2")), UniQuery3(connection, QStringLiteral("UniQuery3")) {
    Qry_Detail_Tree_Content.setMaster(&Qry_Tree_KaoSDG, QStringLiteral("OUTLINE_ID"),
                                      QStringLiteral("OUTLINE_ID"));
}

DataModule::~DataModule() {
    close();
}

void DataModule::open() {
    openBank(connection, bankFile());
    try {
        checkTables();
        prepareUserTables();
    } catch (...) {
        connection.close(); // a bank without its tables is not used at all
        throw;
    }
    openTreeQueries();
}

QStringList DataModule::prepareUserTables() {
    Connection &c = connection;
    if (!bankWritable(c))
        return {};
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
    Query q(c, QStringLiteral("Tables"));
    q.reopen(QStringLiteral("select lower(name) from sqlite_master where type='table'"));
    QSet<QString> present;
    for (; !q.eof(); q.next())
        present.insert(q.asString(q.fieldName(0)));
    for (const auto &[table, columns] : bankSchema()) {
        if (!present.contains(table.toLower()))
            throw DbError(QStringLiteral("题库文件缺少数据表 %1：%2").arg(table, c.database()),
                          DbError::NotADatabase);
        // Every column the application reads or writes.
        q.reopen(QStringLiteral("pragma table_info(%1)").arg(table));
        QSet<QString> have;
        for (; !q.eof(); q.next())
            have.insert(q.asString(QStringLiteral("name")).toLower());
        for (const QString &column : columns)
            if (!have.contains(column.toLower()))
                throw DbError(
                    QStringLiteral("题库文件的数据表 %1 缺少列 %2：%3").arg(table, column, c.database()),
                    DbError::NotADatabase);
    }
}

void DataModule::openTreeQueries() {
    Qry_Tree_KaoSDG.open();
    Qry_Detail_Tree_Content.open();
    Qry_Tree_KaoSProblem.open();
}

void DataModule::close() {
    connection.close();
}

Query *DataModule::byName(const QString &name) {
    for (Query *q : {&Qry_Tree_KaoSDG,
                     &Qry_Detail_Tree_Content,
                     &Qry_Tree_KaoSProblem,
                     &Qry_Tree_KsProblem,
                     &Qry_Three_Tree,
                     &Qry_Three_Level,
                     &Qry_Collect,
                     &Qry_Knowledge_Score,
                     &Qry_Error_Feedback,
                     &Qry_SetDate,
                     &Qry_Problem_Config,
                     &Qry_Upper_Level,
                     &Qry_Class,
                     &Qry_Class_Answer,
                     &Qry_Single_Edu,
                     &Qry_Detail_Content,
                     &Qry_Radio_Answer,
                     &Qry_Two_Level,
                     &Qry_Temp,
                     &Qry_Temp_Detail,
                     &Qry_Problem_Search,
                     &UniQuery2,
                     &UniQuery3})
        if (q->name().compare(name, Qt::CaseInsensitive) == 0)
            return q;
    return nullptr;
}

} // namespace quelvo::db
