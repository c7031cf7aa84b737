#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace guide::server {

// The rows a PostgreSQL statement returned, all values in text form.
class PgResult {
public:
    explicit PgResult(pg_result* result);
    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int64(int row, int column) const;

private:
    std::shared_ptr<pg_result> result_;
};

// One connection to a PostgreSQL server through libpq. Statements take their parameters apart
// from the SQL text (as text; an empty optional is NULL), so no value ever becomes part of a
// statement. Failures raise platform::Failure with the server's message.
class PgConnection {
public:
    using Params = std::vector<std::optional<std::string>>;

    // A libpq connection string or "postgresql://" address.
    explicit PgConnection(const std::string& url);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult Exec(const std::string& sql, const Params& params = {});
    // The same, for a statement run often (a string constant, known by its address): prepared on
    // this connection at its first use.
    PgResult ExecPrepared(const char* sql, const Params& params);

    // After a lost connection nothing more can be done on it.
    bool IsBroken() const;

    // The address with any password in it replaced by "***", for messages.
    static std::string Redacted(const std::string& url);

private:
    PgResult Finish(pg_result* result, const std::string& what);

    pg_conn* conn_ = nullptr;
    std::map<const char*, std::string> prepared_; // statement text -> its name here
};

} // namespace guide::server
