#pragma once

#include "tools/server/HttpMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace guide::server {

// What a request head says: the request without its body, how long the body is and what the
// connection does afterwards, or the status to refuse the request with. Framing is strict, so
// that this server and any proxy in front of it always agree where a request ends.
struct RequestHead {
    HttpRequest Request;
    std::string Version; // "HTTP/1.1" or "HTTP/1.0"
    std::uint64_t BodyLength = 0;
    bool KeepAlive = true;
    bool ExpectsContinue = false;
    int RefuseWith = 0; // 400, 501, ... when the request cannot be served
};

// Parses a complete head: the request line and the header lines, each ending in CRLF
// (the empty line that ends the head may follow or not).
RequestHead ParseRequestHead(std::string_view head);

// The index just after the empty line that ends the head in `text`, or npos. `from` is where
// the search may begin: the text before it was searched already.
std::size_t FindHeadEnd(std::string_view text, std::size_t from);

} // namespace guide::server
