#pragma once

#include <string>

namespace testing_support {

// A database of its own on the throwaway PostgreSQL cluster that CTest starts for these tests
// (tests/CMakeLists.txt), dropped with the object. Outside CTest, start one by hand:
// scripts/test-postgres.sh start GUIDE_TEST_POSTGRES_DIR.
class TestPostgres {
public:
    static bool ClusterRunning();
    static std::string Address(const std::string& database);

    TestPostgres();
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    const std::string& Url() const { return url_; }

private:
    std::string name_;
    std::string url_;
};

} // namespace testing_support
