/*
 * Answers lookups on a parsed request, builds plain-text responses and puts a phrase to a status
 * code, all without shared state.
 */
#include "tools/server/HttpMessage.h"

#include "platform/core/TextHelpers.h"
#include "platform/net/FormEncoding.h"

namespace guide::server {

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (platform::EqualsIgnoreCase(key, name)) {
            return value;
        }
    }
    // Empty also stands for a header sent without a value, so a caller cannot tell the two apart.
    return {};
}

std::optional<std::string> HttpRequest::QueryParameter(std::string_view name) const {
    // The query is decoded anew on each call, and one that cannot be decoded looks like a missing
    // parameter. Of repeated names the first wins: "a=1&a=2" gives 1 for a.
    auto fields = platform::FormDecode(Query);
    if (!fields) {
        return std::nullopt;
    }
    for (const auto& [key, value] : *fields) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

HttpResponse HttpResponse::Text(int status, std::string body) {
    HttpResponse response;
    response.Status = status;
    response.Body = std::move(body);
    return response;
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // A code not listed, such as 418, still gets a word, so callers never receive null.
    default:
        return "Status";
    }
}

} // namespace guide::server
