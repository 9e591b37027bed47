#pragma once
#include "core/database/connection.h"

#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace quelvo::db {

// A feature's store: it owns the feature's statements, each prepared once, and lives as long as
// the data module (see DataModule::store). Statements are members of the store, or made on first
// use by `statement` (for texts that differ by the table they read) and kept.
class Store {
public:
    Store() = default;
    explicit Store(Connection &c) : c_(&c) {}
    virtual ~Store() = default;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The statement of `sql` on the store's connection, prepared on its first run and kept.
    Statement &statement(const QString &sql);

private:
    Connection *c_ = nullptr;
    std::map<QString, std::unique_ptr<Statement>> statements_;
};

// The data module: the one connection to the question bank and the stores of the features, which
// hold every statement run on it. Windows never open connections of their own.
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
    // The store of type S on this data module, made on first use (S is constructed from the
    // module).
    template <class S> S &store() {
        std::unique_ptr<Store> &slot = stores_[std::type_index(typeid(S))];
        if (!slot)
            slot = std::make_unique<S>(*this);
        return static_cast<S &>(*slot);
    }

    Connection connection;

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
