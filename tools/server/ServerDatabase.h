#pragma once

#include "tools/server/AccountStore.h"
#include "tools/server/StatStore.h"

#include <memory>
#include <string>

namespace guide::server {

// The server's database, named by an address: "sqlite:FILE" keeps the statistics in a SQLite file
// (the accounts stay in the users file), "postgresql://..." or "postgres://..." (libpq's form)
// keeps statistics and accounts in PostgreSQL.
struct ServerDatabase {
    std::shared_ptr<StatStore> Stats;
    std::shared_ptr<AccountStore> Accounts; // empty: the accounts are in the users file

    static bool IsPostgres(const std::string& url);
    // Empty when the address is usable, else what is wrong with it.
    static std::string Problem(const std::string& url);
    // Opens the database, making or updating its schema; `connections` is the most it may keep
    // open at once.
    static ServerDatabase Open(const std::string& url, int connections);
};

} // namespace guide::server
