/*
 * Compares two readings of a description: ReadTag, tried at each opening bracket, gives the tags
 * as meant, and FindRichTextTags gives the tags as the guide takes them. CheckDescriptionCut joins
 * the two by the position of the opening bracket. Each meant tag then passes a ladder of tests,
 * from not cut at all, through wrong kind and wrong value, to wrong length, and is reported at
 * most once, at the first test it fails. Nothing is kept between calls, and problems come out in
 * the order of the text.
 */
#include "tools/content/DescriptionCut.h"

#include "app/media/RichTextItems.h"
#include "app/media/RichTextTag.h"
#include "platform/core/TextHelpers.h"

#include <cctype>
#include <map>
#include <optional>

namespace guide {

namespace {

enum class Kind { Picture, Rule, Heading };

// A tag as the editor wrote it.
struct IntendedTag {
    // Position is the byte offset of the opening bracket and Length runs through the closing one,
    // so a plain hr tag at offset 5 has Position 5 and Length 4.
    size_t Position = 0;
    size_t Length = 0;
    Kind Type = Kind::Picture;
    std::string Value; // the picture's src or the heading's title
    // A quoted value went on right after its closing quote (title='St. Mary's altar'): the
    // editor's apostrophe ended it.
    bool EndedAtApostrophe = false;
};

const char* KindName(Kind kind) {
    return kind == Kind::Picture ? "picture" : kind == Kind::Rule ? "rule" : "heading";
}

// The tag that starts at `at` (a "<" followed by img, hr or h1 in any case), read with quoted
// attribute values ending at their own quote; nothing when the text there is no such tag.
std::optional<IntendedTag> ReadTag(const std::string& text, size_t at) {
    // The name ends at the first byte that is no letter or digit: "hr/" still reads as hr, while
    // "img2" is another name and is refused. A closing tag yields an empty name, as its slash
    // comes first. The casts to unsigned char matter because the bytes of accented letters may be
    // negative as char, which the cctype functions do not accept.
    std::string name;
    size_t i = at + 1;
    while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        ++i;
    }
    IntendedTag tag;
    tag.Position = at;
    if (name == "img") {
        tag.Type = Kind::Picture;
    } else if (name == "hr") {
        tag.Type = Kind::Rule;
    } else if (name == "h1") {
        tag.Type = Kind::Heading;
    } else {
        return std::nullopt;
    }
    std::map<std::string, std::string> attributes;
    // A closing bracket ends the tag here just outside quotes, as a quoted value is jumped over in
    // one step below.
    while (i < text.size() && text[i] != '>') {
        if (text[i] == '\n') {
            return std::nullopt; // the guide's pattern never spans lines; the scan warns about it
        }
        // Spaces, slashes, digits and leftover quote marks between attributes are passed over
        // until a letter starts the next key.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string key;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-')) {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            ++i;
        }
        if (i < text.size() && text[i] == '=') {
            ++i;
            std::string value;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const char quote = text[i];
                // The value ends at the next quote of the same kind, so the other kind may stand
                // inside it. For title='St. Mary's altar' the value is "St. Mary" and reading goes
                // on at the s; "s" and "altar" then pass as keys without a value, and the tag
                // still ends at its own closing bracket.
                const size_t close = text.find(quote, i + 1);
                if (close == std::string::npos) {
                    return std::nullopt;
                }
                value = text.substr(i + 1, close - i - 1);
                i = close + 1;
                // A space or the closing bracket is what normally follows a closing quote; a
                // letter or digit directly after it marks the quote as an apostrophe within a
                // word. This is noted for title and src, the values compared later.
                if (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) &&
                    (key == "title" || key == "src")) {
                    tag.EndedAtApostrophe = true;
                }
            } else {
                while (i < text.size() && text[i] != '>' &&
                       !std::isspace(static_cast<unsigned char>(text[i]))) {
                    value += text[i++];
                }
            }
            // The first of two attributes with the same key wins, as emplace leaves an existing
            // entry alone. Keys without an equals sign are not stored.
            attributes.emplace(key, value);
        }
    }
    // The text ended before a closing bracket, so there is no whole tag to compare.
    if (i >= text.size()) {
        return std::nullopt;
    }
    tag.Length = i + 1 - at;
    // A missing src or title becomes an empty value, since the map's index operator creates one. A
    // rule keeps Value empty.
    if (tag.Type == Kind::Picture) {
        tag.Value = attributes["src"];
    } else if (tag.Type == Kind::Heading) {
        tag.Value = attributes["title"];
    }
    return tag;
}

// Wraps text in quotes for a message and shortens it to its first 80 bytes: 80 bytes are shown
// whole, 81 lose the last one and gain three dots.
std::string Quoted(std::string_view text) {
    constexpr size_t Longest = 80;
    std::string shown(text.substr(0, Longest));
    return "\"" + shown + (text.size() > Longest ? "...\"" : "\"");
}

bool HasQuote(const std::string& value) {
    return value.find_first_of("\"'") != std::string::npos;
}

} // namespace

std::vector<DescriptionCutProblem> CheckDescriptionCut(const std::string& text) {
    std::vector<DescriptionCutProblem> problems;
    std::vector<IntendedTag> intended;
    // The search goes on one byte after each bracket, not after the whole tag, so a tag written
    // inside another's attribute value is collected too.
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (auto tag = ReadTag(text, at)) {
            intended.push_back(*tag);
        }
    }
    if (intended.empty()) {
        return problems;
    }
    const std::string_view all(text);
    // Without markers the guide's reading is skipped and the map stays empty; the first test in
    // the loop below then reports each meant tag.
    const bool cut = HasRichTextMarkers(all);
    // Keyed by position so that a meant tag finds the guide's match starting at the same bracket,
    // whatever length either reading gave it.
    std::map<size_t, RichTextTag> guide;
    if (cut) {
        for (const RichTextTag& tag : FindRichTextTags(all)) {
            guide.emplace(tag.Position, tag);
        }
    }
    const std::string lowerCase = "write the tag name in lower case (<img, <hr>, <h1)";
    for (const IntendedTag& tag : intended) {
        const std::string_view written = all.substr(tag.Position, tag.Length);
        auto found = guide.find(tag.Position);
        if (!cut) {
            problems.push_back({"the guide shows the " + std::string(KindName(tag.Type)) + " tag " +
                                    Quoted(written) +
                                    " as text: the description holds no tag in lower case, so it is not cut",
                                lowerCase});
            continue;
        }
        if (found == guide.end()) {
            // Part of a tag that began earlier (reported there), or shown as text.
            bool inside = false;
            // True when a match starts before this tag and ends after its first byte. A match at
            // 10 with length 30 covers 10 to 39, so a tag at 20 is inside it and one at 40 is not.
            for (const auto& [position, match] : guide) {
                inside = inside || (position < tag.Position && position + match.Length > tag.Position);
            }
            if (!inside) {
                std::string hint = tag.Type == Kind::Rule ? "write the rule exactly as <hr>"
                                   : tag.Type == Kind::Picture
                                       ? "give the picture a quoted src: <img src='media/x.jpg'>"
                                       : "give the heading a quoted title: <h1 title='Heading'>";
                problems.push_back({"the guide shows the " + std::string(KindName(tag.Type)) + " tag " +
                                        Quoted(written) + " as text",
                                    hint});
            }
            continue;
        }
        const RichTextTag& match = found->second;
        const std::string_view taken = all.substr(match.Position, match.Length);
        // A rule is known by its exact text; RichTextTagKind is asked just about the remaining
        // matches, to tell headings from pictures.
        const bool rule = taken == "<hr>";
        const Kind guideKind = rule                                                         ? Kind::Rule
                               : RichTextTagKind(all, match) == RichTextItem::Kind::Heading ? Kind::Heading
                                                                                            : Kind::Picture;
        // The kinds are compared before the values, because a title set against a source would
        // give a misleading message.
        if (guideKind != tag.Type) {
            std::string shown = guideKind == Kind::Picture && match.Source.empty()
                                    ? "a picture without a source, which is left out"
                                    : std::string("a ") + KindName(guideKind);
            problems.push_back({"the guide takes the " + std::string(KindName(tag.Type)) + " tag " +
                                    Quoted(written) + " for " + shown,
                                lowerCase});
            continue;
        }
        // A rule has no value to compare, so the test below passes it over, whatever Source holds.
        const std::string guideValue = guideKind == Kind::Heading ? match.Title : match.Source;
        if (guideValue != tag.Value && guideKind != Kind::Rule) {
            const char* what = guideKind == Kind::Heading ? "title" : "source";
            problems.push_back(
                {"the guide cuts the " + std::string(KindName(tag.Type)) + "'s " + what + " to " +
                     Quoted(guideValue) + " (written: " + Quoted(tag.Value) + ")",
                 HasQuote(tag.Value)
                     ? "a quote mark inside it ends it for the guide: write the apostrophe as ’"
                     : std::string("put the ") + what +
                           " in quotes of one kind, with nothing "
                           "before it that looks like " +
                           what + "="});
            continue;
        }
        // Reached when the values agree, which they also do if both readings stopped at the same
        // apostrophe: with title='St. Mary's altar' each may hold "St. Mary", and just this flag
        // shows that the rest was cut off.
        if (tag.EndedAtApostrophe) {
            const char* what = guideKind == Kind::Heading ? "title" : "source";
            problems.push_back({"the guide cuts the " + std::string(KindName(tag.Type)) + "'s " + what + " " +
                                    Quoted(written) + " short at the apostrophe, to " + Quoted(guideValue),
                                "a quote mark inside it ends it for the guide: write the apostrophe as ’"});
            continue;
        }
        // Kind and value agree here, but the guide's match ends at another byte than the tag's own
        // closing bracket.
        if (match.Length != tag.Length) {
            problems.push_back(
                {"the guide takes " + Quoted(taken) + " as the " + std::string(KindName(tag.Type)) +
                     " tag, so the text after " + Quoted(written) + " is lost",
                 "a quote mark inside an attribute ends it for the guide: write the apostrophe as ’"});
        }
    }
    return problems;
}

} // namespace guide
