/*
 * Walks through the tags of a description, collecting picture sources and noting the tags that the
 * details page would not show as meant. ScanRichText first settles whether the text is cut into
 * blocks, since that decides how a tag in capitals is judged. It then sorts each tag into picture,
 * rule or heading, style, or unknown, with the two helpers checking attributes and styles.
 */
#include "tools/content/RichTextScan.h"

#include "platform/core/TextHelpers.h"

#include <algorithm>
#include <cctype>

namespace guide {

namespace {

// The quoted value after name= in a tag, or nothing.
bool QuotedAttribute(const std::string& tag, const std::string& name, std::string& value) {
    // The name is searched in a lowered copy, so the caller must pass it in lower case, while the
    // value is cut from the original tag and keeps its case. Positions are shared between the two
    // strings, which relies on lowering not changing the length.
    std::string lower = platform::Lower(tag);
    size_t at = lower.find(name + "=");
    if (at == std::string::npos || at + name.size() + 1 >= tag.size()) {
        return false;
    }
    size_t open = at + name.size() + 1;
    char quote = tag[open];
    if (quote != '"' && quote != '\'') {
        return false;
    }
    size_t close = tag.find_first_of("\"'", open + 1);
    // An empty value such as src='' counts as no attribute.
    if (close == std::string::npos || close == open + 1) {
        return false;
    }
    value = tag.substr(open + 1, close - open - 1);
    return true;
}

bool IsStyleTag(const std::string& lower) {
    if (lower == "<b>" || lower == "</b>" || lower == "<i>" || lower == "</i>" || lower == "</size>" ||
        lower == "</color>") {
        return true;
    }
    // More than 7 characters means at least one digit position: "<size=>" has exactly 7 and fails.
    // For "<size=24>", 9 characters long, substr(6, 2) gives "24".
    if (lower.starts_with("<size=") && lower.size() > 7) {
        std::string number = lower.substr(6, lower.size() - 7);
        return std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    if (lower.starts_with("<color=#")) {
        // Takes what stands between "#" and ">": "<color=#ff8800>" has 15 characters, so 6 are
        // taken from position 8. Eight digits are accepted too.
        std::string hex = lower.substr(8, lower.size() - 9);
        return (hex.size() == 6 || hex.size() == 8) &&
               std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); });
    }
    return false;
}

} // namespace

RichTextScan ScanRichText(const std::string& text) {
    RichTextScan scan;
    // The page cuts at pictures, rules and headings only when the text holds one of these
    // markers, written in lower case; otherwise the whole text is one text block.
    bool tokenised = text.find("<img") != std::string::npos || text.find("<hr>") != std::string::npos ||
                     text.find("<h1") != std::string::npos;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos) {
        size_t end = text.find('>', pos);
        size_t nextOpen = text.find('<', pos + 1);
        // A "<" that is not closed before the next "<" is plain text. In "a < b <b>" the first
        // one, at 2, meets another at 6 before the ">" at 8, so the scan steps on by one character
        // and finds "<b>".
        if (end == std::string::npos || (nextOpen != std::string::npos && nextOpen < end)) {
            ++pos;
            continue;
        }
        std::string tag = text.substr(pos, end - pos + 1);
        std::string lower = platform::Lower(tag);
        pos = end + 1;
        // Only the tag's name must be lower case; attribute values are the editor's text.
        bool exact = tag.compare(0, 4, lower, 0, 4) == 0;
        if (lower.starts_with("<img")) {
            std::string source;
            if (!QuotedAttribute(tag, "src", source)) {
                scan.Problems.push_back("picture tag without a quoted src: " + tag);
            } else if (!exact && !tokenised) {
                scan.Problems.push_back("picture tag in capitals is shown as text: " + tag);
            } else {
                scan.ImageSources.push_back(source);
            }
        } else if (lower == "<hr>" || lower.starts_with("<h1")) {
            std::string title;
            if (!exact) {
                scan.Problems.push_back(tokenised ? "tag in capitals is taken as a broken picture: " + tag
                                                  : "tag in capitals is shown as text: " + tag);
            } else if (lower.starts_with("<h1") && !QuotedAttribute(tag, "title", title)) {
                scan.Problems.push_back("heading without a quoted title: " + tag);
            }
        } else if (!IsStyleTag(lower)) {
            // Style tags are compared in lower case, so "<B>" is accepted like "<b>" and raises no
            // problem.
            scan.Problems.push_back("tag outside the rich-text subset is shown as text: " + tag);
        }
    }
    return scan;
}

} // namespace guide
