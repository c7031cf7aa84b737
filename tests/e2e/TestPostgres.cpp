/*
 * Creates a database under a random name for one test and drops it with the object, both over a
 * short connection to the "postgres" database.
 */
#include "tests/e2e/TestPostgres.h"

#include "tools/server/PgConnection.h"

#include <filesystem>
#include <random>

namespace testing_support {

bool TestPostgres::ClusterRunning() {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(GUIDE_TEST_POSTGRES_DIR) / ".s.PGSQL.5432", ec);
}

std::string TestPostgres::Address(const std::string& database) {
    // A host that is a directory makes libpq connect through the Unix socket there.
    return "postgresql:///" + database + "?host=" + std::string(GUIDE_TEST_POSTGRES_DIR) + "&user=postgres";
}

TestPostgres::TestPostgres() {
    std::random_device random;
    name_ = "guide_test_" + std::to_string(random()) + "_" + std::to_string(random());
    guide::server::PgConnection(Address("postgres")).Exec("CREATE DATABASE " + name_);
    url_ = Address(name_);
}

TestPostgres::~TestPostgres() {
    try {
        // FORCE ends sessions still open on the database, which would make the drop fail.
        guide::server::PgConnection(Address("postgres"))
            .Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster goes at the end of the run in any case.
    }
}

} // namespace testing_support
