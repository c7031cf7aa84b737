/*
 * Runs SQL over one libpq connection and hands the rows back as values that free themselves. Both
 * ways of running a statement pass libpq's raw result through Finish, which takes ownership and
 * turns a failed status into an exception, so a caller that gets a PgResult has a statement that
 * succeeded. The connection also keeps the names of the statements it has prepared, since these
 * exist on the server for this session alone. Nothing here locks, so one thread at a time may use
 * a connection.
 */
#include "tools/server/PgConnection.h"

#include "platform/core/Failure.h"

#include <libpq-fe.h>

#include <charconv>

namespace guide::server {

namespace {

std::string ErrorOf(pg_conn* conn) {
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The value after "password=" up to the next separator, replaced.
void MaskValueAfter(std::string& text, const std::string& key, const std::string& separators) {
    // The search goes on one character after the last match, so every occurrence is masked, also
    // as the end of a longer key such as "sslpassword=". A value with no separator after it is
    // masked to the end of the text.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t start = at + key.size();
        size_t end = text.find_first_of(separators, start);
        text.replace(start, (end == std::string::npos ? text.size() : end) - start, "***");
    }
}

} // namespace

// Copies share the rows; the last one to go calls PQclear.
PgResult::PgResult(pg_result* result) : result_(result, PQclear) {}

int PgResult::Rows() const {
    return PQntuples(result_.get());
}

bool PgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

// A NULL gives an empty string, the same as an empty text value; ask IsNull first where the
// difference matters.
std::string PgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

// The whole text must be a number that fits: "12" passes, while "12.5", a value out of range and
// the empty text of a NULL throw.
std::int64_t PgResult::Int64(int row, int column) const {
    std::string text = Text(row, column);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw platform::Failure("PostgreSQL returned \"" + text + "\" where a whole number was expected");
    }
    return value;
}

PgConnection::PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. The connection
        // must be closed here because a constructor that throws gets no destructor call.
        std::string why = ErrorOf(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw platform::Failure("Cannot connect to PostgreSQL at " + Redacted(url) + ": " + why);
    }
    PQsetClientEncoding(conn_, "UTF8");
    // The server's notices (such as "relation already exists, skipping") are not ours to print.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

// The result is owned before its status is looked at, so the throw below frees it too. libpq
// returns a null result when it runs out of memory or cannot send; its status reads as a fatal
// error, and the message then comes from the connection.
PgResult PgConnection::Finish(pg_result* result, const std::string& what) {
    PgResult owned(result);
    auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = result ? PQresultErrorMessage(result) : ErrorOf(conn_);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw platform::Failure("PostgreSQL " + what + " failed: " + message);
    }
    return owned;
}

PgResult PgConnection::Exec(const std::string& sql, const Params& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) {
        // These pointers lead into the caller's strings, so params must stay unchanged until the
        // call returns.
        values.push_back(p ? p->c_str() : nullptr);
    }
    // PQexec accepts several statements separated by semicolons, PQexecParams just one. A script
    // therefore has to be run without parameters.
    pg_result* result = params.empty() ? PQexec(conn_, sql.c_str())
                                       : PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()),
                                                      nullptr, values.data(), nullptr, nullptr, 0);
    return Finish(result, "statement");
}

PgResult PgConnection::ExecPrepared(const char* sql, const Params& params) {
    // The key is the address, not the text: a buffer reused for other SQL would run the statement
    // prepared first.
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        std::string name = "s" + std::to_string(prepared_.size());
        Finish(PQprepare(conn_, name.c_str(), sql, static_cast<int>(params.size()), nullptr), "PREPARE");
        // Entered after PREPARE succeeded; a failed one throws above, leaves no entry, and its
        // name is free for the next try. Names count up from s0.
        found = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    return Finish(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()), values.data(),
                                 nullptr, nullptr, 0),
                  "statement");
}

bool PgConnection::IsBroken() const {
    // This is the state libpq noted during its last call; nothing is sent to the server to find
    // out.
    return PQstatus(conn_) != CONNECTION_OK;
}

std::string PgConnection::Redacted(const std::string& url) {
    std::string text = url;
    size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        size_t at = text.find('@', scheme + 3);
        size_t slash = text.find('/', scheme + 3);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            size_t colon = text.find(':', scheme + 3);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, "***");
            }
        }
        MaskValueAfter(text, "password=", "&");
    } else {
        MaskValueAfter(text, "password=", " ");
    }
    return text;
}

} // namespace guide::server
