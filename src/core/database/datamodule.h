#pragma once
#include "core/database/connection.h"
#include "core/database/query.h"

#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace quelvo::db {

// A feature's store of records: it owns the feature's statements, prepared once, and lives as
// long as the data module (see DataModule::store).
class Store {
public:
    virtual ~Store() = default;
};

// The data module: the one connection to the question bank and the named queries that every
// window borrows. Windows never open connections of their own.
class DataModule {
public:
    DataModule();
    ~DataModule(); // close

    // Sets the database path (the bank in use, see bankFile()) and the key from the
    // settings, opens the connection, brings the user tables to this build's version (see
    // database/userschema) and opens the outline tree, its detail and the subject tree.
    void open();
    // After the connection has opened a bank: the user tables made or brought up to date. A user
    // table whose columns this build cannot use is renamed aside ("malformed_…", rows kept) and
    // made anew; the names set aside are returned. A bank that cannot be written is left as it
    // is.
    QStringList prepareUserTables();
    void close();
    // Throws, naming the file and the table, when the bank lacks one of the tables the
    // application uses.
    void checkTables();
    // The three queries the trees need, in the order the start-up opens them.
    void openTreeQueries();

    Query *byName(const QString &name);

    // The store of type S on this data module, made on first use (S is constructed from the
    // module).
    template <class S> S &store() {
        std::unique_ptr<Store> &slot = stores_[std::type_index(typeid(S))];
        if (!slot)
            slot = std::make_unique<S>(*this);
        return static_cast<S &>(*slot);
    }

    Connection connection;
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

private:
    // Last member: the stores and their statements go before the connection.
    std::map<std::type_index, std::unique_ptr<Store>> stores_;
};

// Throws, naming the file, the table and the column, when the bank open on `c` lacks one of the
// tables the application uses or one of their columns (the schema script states them).
void checkBankTables(Connection &c);
// The tables of the schema script and their columns, in the script's order.
std::vector<std::pair<QString, QStringList>> bankSchema();

} // namespace quelvo::db
