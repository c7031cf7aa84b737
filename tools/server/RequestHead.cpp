/*
 * Finds the end of an HTTP/1.x request head and parses it into the request, the body length and
 * the connection's fate. The parser first cuts the text into lines, then takes the request line
 * apart, then walks the headers, and last decides on framing and keep-alive from what the headers
 * said together. The first violation stops it with a status to refuse with and keep-alive off,
 * since the start of the next request can then no longer be relied on. Anything ambiguous about
 * the body's length is refused rather than interpreted.
 */
#include "tools/server/RequestHead.h"

#include "platform/core/Hex.h"
#include "platform/core/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace guide::server {

namespace {

bool IsTokenChar(char ch) {
    // std::isalnum is undefined for negative values, which a plain char above 7F may have.
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
        return true;
    }
    static constexpr std::string_view others = "!#$%&'*+-.^_`|~";
    return others.find(ch) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

bool IsControl(char ch) {
    // As a signed char, the bytes of UTF-8 text would be negative and count as below 0x20.
    auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
}

// Unlike form text, a "+" in a path stays a plus.
std::optional<std::string> PercentDecodePath(std::string_view raw) {
    // Decodes once: "%2541" becomes "%41" and stays so. A "%" without two hex digits after it
    // gives nothing.
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size()) {
            return std::nullopt;
        }
        int byte = platform::HexByteValue(raw[i + 1], raw[i + 2]);
        if (byte < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(byte);
        // Steps over the two digits; the loop itself steps over the "%".
        i += 2;
    }
    return out;
}

// One Content-Length value: a list of equal decimal numbers ("5" or "5, 5"), nothing else.
std::optional<std::uint64_t> LengthValue(std::string_view text) {
    std::optional<std::uint64_t> found;
    while (true) {
        size_t comma = text.find(',');
        std::string item = platform::Trim(text.substr(0, comma));
        // At most 18 digits, leading zeros included, so the value below stays under 10^18 and
        // cannot overflow 64 bits. An empty item, as in "5,", is refused as well.
        if (item.empty() || item.size() > 18 ||
            !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (char c : item) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        // "5, 5" gives 5, while "5, 6" gives nothing.
        if (found && *found != value) {
            return std::nullopt;
        }
        found = value;
        if (comma == std::string_view::npos) {
            return found;
        }
        text.remove_prefix(comma + 1);
    }
}

// Whole items are compared without regard to case: "keep-alive, Close" holds "close", but "closed"
// does not.
bool HasToken(std::string_view list, std::string_view token) {
    while (true) {
        size_t comma = list.find(',');
        if (platform::EqualsIgnoreCase(platform::Trim(list.substr(0, comma)), token)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        list.remove_prefix(comma + 1);
    }
}

} // namespace

std::size_t FindHeadEnd(std::string_view text, std::size_t from) {
    // The search starts three characters back, because the four-character end may have been cut by
    // the last read: with 100 characters already searched, it starts at 97. The result is the
    // position just after the blank line, or npos.
    size_t at = text.find("\r\n\r\n", from >= 3 ? from - 3 : 0);
    return at == std::string_view::npos ? at : at + 4;
}

RequestHead ParseRequestHead(std::string_view text) {
    RequestHead head;
    // Returns a copy of the head with whatever was parsed so far, so the method or target may be
    // filled in or empty.
    auto refuse = [&head](int status) {
        head.RefuseWith = status;
        head.KeepAlive = false;
        return head;
    };
    // Each line ends in CRLF; a CR or LF anywhere else makes the head malformed.
    std::vector<std::string_view> lines;
    // The lines are views into the caller's text and nothing is copied; cutting the prefix moves
    // only the local view.
    while (!text.empty()) {
        size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return refuse(400);
        }
        if (end == std::string_view::npos) {
            lines.push_back(line);
            break;
        }
        text.remove_prefix(end + 2);
        if (line.empty()) {
            if (lines.empty()) {
                continue; // blank lines before the request line are allowed
            }
            // The blank line must be the last thing in the text, so the caller passes the head
            // without any of the body.
            if (!text.empty()) {
                return refuse(400);
            }
            break;
        }
        lines.push_back(line);
    }
    if (lines.empty()) {
        return refuse(400);
    }

    std::string_view requestLine = lines[0];
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Exactly two spaces are accepted. In "GET /a HTTP/1.1" they are at 3 and 6, which makes the
    // target the two characters from 4.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
        return refuse(400);
    }
    std::string_view method = requestLine.substr(0, sp1);
    std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    head.Version = std::string(requestLine.substr(sp2 + 1));
    head.Request.Method = std::string(method);
    head.Request.Target = std::string(target);
    // The target has to be a path; "*" and full addresses are refused.
    if (!IsToken(method) || target.empty() || target[0] != '/' ||
        std::any_of(target.begin(), target.end(), IsControl) ||
        (head.Version != "HTTP/1.1" && head.Version != "HTTP/1.0")) {
        return refuse(400);
    }
    // Split before decoding, so an encoded question mark stays in the path: "/a%3Fb?c=1" has the
    // path "/a?b" and the query "c=1". The query is kept undecoded.
    size_t question = target.find('?');
    auto path = PercentDecodePath(target.substr(0, question));
    if (!path || path->find('\0') != std::string::npos) {
        return refuse(400);
    }
    head.Request.Path = std::move(*path);
    head.Request.Query = question == std::string_view::npos ? "" : std::string(target.substr(question + 1));

    std::optional<std::uint64_t> length;
    bool transferCoding = false;
    std::string connection;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t colon = line.find(':');
        // No blank before the colon, no folded continuation lines.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            return refuse(400);
        }
        std::string_view name = line.substr(0, colon);
        std::string_view raw = line.substr(colon + 1);
        // Checked before trimming, so that only blanks and tabs are trimmed.
        if (std::any_of(raw.begin(), raw.end(), [](char c) { return c != '\t' && IsControl(c); })) {
            return refuse(400);
        }
        std::string value = platform::Trim(raw);
        if (platform::EqualsIgnoreCase(name, "Content-Length")) {
            auto parsed = LengthValue(value);
            // Repeated headers must agree, as the items within one header must.
            if (!parsed || (length && *length != *parsed)) {
                return refuse(400);
            }
            length = parsed;
        } else if (platform::EqualsIgnoreCase(name, "Transfer-Encoding")) {
            transferCoding = true;
        } else if (platform::EqualsIgnoreCase(name, "Connection")) {
            // Several Connection headers count as one list. The comma after the last value leaves
            // an empty item, which matches neither token asked for below.
            connection += value + ",";
        } else if (platform::EqualsIgnoreCase(name, "Expect")) {
            head.ExpectsContinue = platform::EqualsIgnoreCase(value, "100-continue");
        }
        // Headers keep their order and their repeats; the value is moved, so this has to stay the
        // last use of it.
        head.Request.Headers.emplace_back(std::string(name), std::move(value));
    }
    // Decided after the loop, because the two headers may come in either order.
    if (transferCoding) {
        // Bodies come with a length only; a length beside a coding is a conflict.
        return refuse(length ? 400 : 501);
    }
    head.BodyLength = length.value_or(0);
    // HTTP/1.1 keeps the connection open unless told to close; HTTP/1.0 closes it unless asked to
    // keep it.
    head.KeepAlive =
        head.Version == "HTTP/1.1" ? !HasToken(connection, "close") : HasToken(connection, "keep-alive");
    return head;
}

} // namespace guide::server
