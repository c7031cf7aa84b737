#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace guide::server {

struct HttpRequest {
    std::string Method;
    std::string Target; // as sent: path and query
    std::string Path;   // percent-decoded path without the query
    std::string Query;  // raw query text after "?"
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    // The first header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
    // A query parameter, percent-decoded.
    std::optional<std::string> QueryParameter(std::string_view name) const;
};

// Ways an answer can be delivered broken, for clients' failure tests.
enum class Delivery {
    Normal,
    Delay,       // wait DelayMs, then answer
    Trickle,     // send the body TrickleBytes at a time, DelayMs apart
    NoAnswer,    // never answer; hold the connection until the client gives up
    DropMidBody, // send the head and half the body, then close
    BadLength,   // announce more bytes than follow, then close
    Garbage,     // send bytes that are not HTTP, then close
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
    std::filesystem::path File; // streamed instead of Body when set
    Delivery How = Delivery::Normal;
    std::chrono::milliseconds DelayMs{0};
    std::uint64_t TrickleBytes = 0;

    static HttpResponse Text(int status, std::string body);
};

const char* ReasonPhrase(int status);

} // namespace guide::server
