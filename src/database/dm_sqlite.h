#pragma once
#include "database/connection.h"
#include "database/query.h"

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace quelvo::db {

// The data module: the one connection to the question bank and the named queries that every
// window borrows. Windows never open connections of their own.
class TDm_Sqlite {
public:
    TDm_Sqlite();
    ~TDm_Sqlite(); // DataModuleDestroy

    // Sets the database path (the bank in use, see bankFile()) and the key from the
    // settings, opens the connection and the outline tree, its detail and the subject tree.
    void DataModuleCreate();
    void DataModuleDestroy();
    // Throws, naming the file and the table, when the bank lacks one of the tables the
    // application uses.
    void checkTables();
    // The three queries the trees need, in the order the start-up opens them.
    void openTreeQueries();

    Query *byName(const QString &name);

    Connection UniConnection_Vx;
    Query Qry_Tree_KaoSDG;
    Query Qry_Detail_Tree_Content;
    Query Qry_Tree_KaoSProblem;
    Query Qry_Tree_KsProblem;
    Query Qry_Three_Tree;
    Query Qry_Three_Level;
    Query Qry_Collect;
    Query Qry_Knowledge_Score;
    Query Qry_Error_Feedback;
    Query Qry_SetDate;
    Query Qry_Problem_Config;
    Query Qry_Upper_Level;
    Query Qry_Class;
    Query Qry_Class_Answer;
    Query Qry_Single_Edu;
    Query Qry_Detail_Content;
    Query Qry_Radio_Answer;
    Query Qry_Two_Level;
    Query Qry_Temp;
    Query Qry_Temp_Detail;
    Query Qry_Problem_Search;
    Query UniQuery2;
    Query UniQuery3;

    static const QString kSubjectTreeSql;
};

// Throws, naming the file, the table and the column, when the bank open on `c` lacks one of the
// tables the application uses or one of their columns (the schema script states them).
void checkBankTables(Connection &c);
// The tables of the schema script and their columns, in the script's order.
std::vector<std::pair<QString, QStringList>> bankSchema();

} // namespace quelvo::db
