/*
 * Takes the remains of img, hr and h1 tags out of a text block and leaves the rest as it was. The
 * main loop goes from one "<" to the next; OurTagName decides whether a tag is one of these three,
 * and PieceEnd finds how far its attributes reach. Text before a piece moves to the kept string
 * and the piece itself to the removed list. One position marks how much of the input has been
 * dealt with, so whatever follows the last piece is appended at the end.
 */
#include "app/media/TagRemnants.h"

#include "platform/core/TextHelpers.h"

#include <cctype>

namespace guide {

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The cast comes first because std::isalnum is undefined for negative values, which plain char can
// give for UTF-8 bytes. Bytes from 0x80 up count as name characters.
bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || c == ':' || c == '.' || u >= 0x80;
}

// The length of a tag name of ours ("img", "hr", "h1") at `at` that ends where a tag name
// ends, or 0.
size_t OurTagName(std::string_view text, size_t at) {
    for (std::string_view name : {"img", "hr", "h1"}) {
        if (!platform::EqualsIgnoreCase(text.substr(at, name.size()), name)) {
            continue;
        }
        // The character after the name must end it, so "<hr/>" and a text that stops at "<hr"
        // match, while "<hrx>" does not.
        const size_t end = at + name.size();
        if (end == text.size() || IsSpace(text[end]) || text[end] == '>' || text[end] == '/') {
            return name.size();
        }
    }
    return 0;
}

size_t SkipSpaces(std::string_view text, size_t at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    return at;
}

// Where the piece whose tag name ends at `end` ends (one past its last character).
size_t PieceEnd(std::string_view text, size_t end) {
    // Each round takes one name=value pair and moves end past it, so the loop cannot stall.
    while (true) {
        const size_t at = SkipSpaces(text, end);
        if (at < text.size() && text[at] == '>') {
            return at + 1;
        }
        if (at + 1 < text.size() && text[at] == '/' && text[at + 1] == '>') {
            return at + 2;
        }
        size_t name = at;
        while (name < text.size() && IsNameChar(text[name])) {
            ++name;
        }
        const size_t equals = SkipSpaces(text, name);
        if (name == at || equals >= text.size() || text[equals] != '=') {
            // Returning end rather than at keeps the skipped spaces in the text: of "<hr Some
            // words" only "<hr" goes.
            return end; // not an attribute: the tag is not closed and ends here
        }
        const size_t value = SkipSpaces(text, equals + 1);
        if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
            const size_t close = text.find(text[value], value + 1);
            const size_t lineEnd = text.find('\n', value + 1);
            // Without a line break lineEnd is npos, which is larger than any position, so the same
            // comparison serves the last line.
            if (close != npos && close < lineEnd) {
                end = close + 1;
                continue;
            }
            const size_t tagEnd = text.find('>', value + 1);
            return tagEnd != npos && tagEnd < lineEnd ? tagEnd + 1 : value + 1;
        }
        size_t unquoted = value;
        // A "/" belongs to an unquoted value, so in "src=a/>" the value is "a/" and the next round
        // finds the ">".
        while (unquoted < text.size() && !IsSpace(text[unquoted]) && text[unquoted] != '>' &&
               text[unquoted] != '<') {
            ++unquoted;
        }
        end = unquoted;
    }
}

} // namespace

std::string LeaveOutTagRemnants(std::string_view text, std::vector<std::string>& removed) {
    std::string kept;
    size_t copied = 0; // text before this is in kept or removed
    for (size_t at = text.find('<'); at != npos; at = text.find('<', at + 1)) {
        const size_t nameAt = at + 1 + (at + 1 < text.size() && text[at + 1] == '/' ? 1 : 0);
        const size_t nameLength = OurTagName(text, nameAt);
        if (nameLength == 0) {
            continue;
        }
        size_t end = PieceEnd(text, nameAt + nameLength);
        kept.append(text.substr(copied, at - copied));
        // Recorded before end may move past the line break, so the list holds the markup alone.
        removed.emplace_back(text.substr(at, end - at));
        // A line that held nothing but the piece goes with it.
        const size_t lineStart = kept.find_last_not_of(" \t");
        // Looking at kept instead of text lets several pieces on one line count as blank: for
        // "<hr><hr>" the second piece finds nothing before it and takes the line away.
        const bool blankBefore = lineStart == std::string::npos || kept[lineStart] == '\n';
        const size_t after = text.find_first_not_of(" \t", end);
        if (blankBefore && (after == npos || text[after] == '\n')) {
            // For "a\n  <hr>\nb" the two spaces are erased, the first line break stays and the
            // second is skipped, giving "a\nb".
            kept.erase(lineStart == std::string::npos ? 0 : lineStart + 1);
            end = after == npos ? text.size() : after + 1;
        }
        copied = end;
        // The loop searches from at + 1, which is then exactly end.
        at = end - 1;
    }
    kept.append(text.substr(copied));
    return kept;
}

} // namespace guide
