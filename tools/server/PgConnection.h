#pragma once

#include <cstdint>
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

    // COPY ... FROM STDIN: started by the statement, fed with rows in COPY's text form, ended by
    // CopyEnd (which raises when the server refused the rows) or abandoned by CopyAbort.
    void CopyBegin(const std::string& sql);
    void CopyData(std::string_view rows);
    void CopyEnd();
    void CopyAbort();

    // After a lost connection nothing more can be done on it.
    bool IsBroken() const;

    // The address with any password in it replaced by "***", for messages.
    static std::string Redacted(const std::string& url);
    // A text value written for COPY's text form: backslash, tab, newline and CR escaped.
    static void AppendCopyText(std::string& out, std::string_view value);

private:
    PgResult Finish(pg_result* result, const std::string& what);

    pg_conn* conn_ = nullptr;
};

} // namespace guide::server
