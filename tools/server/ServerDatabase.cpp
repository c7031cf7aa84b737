/*
 * Turns a database address into opened stores: the address is checked first, then its scheme picks
 * PostgreSQL, where one object serves as both stores, or SQLite, which fills only the statistics
 * store.
 */
#include "tools/server/ServerDatabase.h"

#include "platform/core/Failure.h"
#include "tools/server/PostgresStore.h"

namespace guide::server {

namespace {

constexpr std::string_view SqlitePrefix = "sqlite:";

} // namespace

bool ServerDatabase::IsPostgres(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::string ServerDatabase::Problem(const std::string& url) {
    if (IsPostgres(url)) {
        return {};
    }
    // The size test refuses a bare "sqlite:", which names no file.
    if (url.rfind(SqlitePrefix, 0) == 0 && url.size() > SqlitePrefix.size()) {
        return {};
    }
    return "the database address must be sqlite:FILE, postgresql://... or postgres://...";
}

ServerDatabase ServerDatabase::Open(const std::string& url, int connections) {
    if (auto problem = Problem(url); !problem.empty()) {
        throw platform::Failure(problem);
    }
    ServerDatabase database;
    if (IsPostgres(url)) {
        // Both pointers share this object, so it lives until the last of them is released.
        auto store = std::make_shared<PostgresStore>(url, connections);
        database.Stats = store;
        database.Accounts = store;
    } else {
        database.Stats = OpenSqliteStatStore(url.substr(SqlitePrefix.size()));
    }
    return database;
}

} // namespace guide::server
