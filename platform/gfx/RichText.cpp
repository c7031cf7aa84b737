/*
 * Turns marked-up text into styled runs in two passes. The first scans for well-formed tags and
 * pairs closes with opens, keeping the paired ones in text order; the second walks that list,
 * copying the text between tags and holding the current style on a stack. Unpaired tags are absent
 * from the list, so their characters are copied as ordinary text.
 */
#include "platform/gfx/RichText.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

enum class TagKind { Bold, Italic, Size, Colour };

// One tag found in the source. Size and Colour have meaning just for opening tags of those kinds,
// and Matched is set once the partner is found.
struct Tag {
    TagKind Kind;
    bool Close = false;
    size_t Begin = 0, End = 0; // byte range in the source
    float Size = 0;
    Color Colour;
    bool Matched = false;
};

// Needs at to be no greater than the text length, as the subtraction is unsigned.
bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// The value of "<size=" up to ">": digits with an optional fraction, above 0.
bool ParseSize(std::string_view value, float& size) {
    if (value.empty() || value.size() > 12) {
        return false;
    }
    size_t dots = 0;
    // Letting through digits and dots alone keeps out signs, exponents and words such as "inf",
    // which from_chars could otherwise accept.
    for (char c : value) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (dots > 1 || value.front() == '.' || value.back() == '.') {
        return false;
    }
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // A value of 0 passes the digit check and is turned down here.
    return ec == std::errc() && end == value.data() + value.size() && std::isfinite(size) && size > 0;
}

// Reads a well-formed tag starting at `at` (which holds '<').
bool ReadTag(std::string_view text, size_t at, Tag& tag) {
    struct Fixed {
        std::string_view Text;
        TagKind Kind;
        bool Close;
    };
    static constexpr Fixed fixed[] = {
        {"<b>", TagKind::Bold, false},    {"</b>", TagKind::Bold, true},
        {"<i>", TagKind::Italic, false},  {"</i>", TagKind::Italic, true},
        {"</size>", TagKind::Size, true}, {"</color>", TagKind::Colour, true},
    };
    for (const auto& f : fixed) {
        if (StartsWith(text, at, f.Text)) {
            tag = {f.Kind, f.Close, at, at + f.Text.size()};
            return true;
        }
    }
    // Returns the text between prefix and '>', or an empty view when there is no such tag. An
    // empty value as in "<size=>" looks the same, so it stays literal. The whole tag is
    // overwritten here, so its Size or Colour must be filled in afterwards.
    auto valued = [&](std::string_view prefix, TagKind kind) -> std::string_view {
        if (!StartsWith(text, at, prefix)) {
            return {};
        }
        size_t start = at + prefix.size();
        // Values are short; a far '>' means this is no tag.
        size_t length = text.substr(start, 17).find('>');
        if (length == std::string_view::npos) {
            return {};
        }
        tag = {kind, false, at, start + length + 1};
        return text.substr(start, length);
    };
    if (auto value = valued("<size=", TagKind::Size); !value.empty()) {
        return ParseSize(value, tag.Size);
    }
    if (auto value = valued("<color=", TagKind::Colour); !value.empty()) {
        // The value of "<color=" up to ">" is an HTML colour, "#rrggbb" or "#rrggbbaa".
        auto colour = Color::ParseHtml(value);
        if (colour) {
            tag.Colour = *colour;
        }
        return colour.has_value();
    }
    return false;
}

// Pairs tags with a stack of opens. In "<b><i>x</b>" the close pops <i>, which stays unmatched,
// then pairs with <b>; a later "</i>" finds no open of its kind and is literal too.
std::vector<Tag> MatchedTags(std::string_view text) {
    std::vector<Tag> tags;
    std::vector<size_t> open; // indices into tags
    size_t openOfKind[4] = {0, 0, 0, 0};
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        Tag tag{};
        if (!ReadTag(text, at, tag)) {
            // Moves past this '<' alone, so a real tag right behind it is still found, as in
            // "<<b>".
            ++at;
            continue;
        }
        at = tag.End;
        if (!tag.Close) {
            ++openOfKind[int(tag.Kind)];
            open.push_back(tags.size());
            tags.push_back(tag);
            continue;
        }
        // A close pairs with the nearest open of its kind; opens above that one were never
        // closed inside it, so they stay literal. Counting opens per kind skips hopeless
        // searches, so every open is looked at a bounded number of times.
        if (openOfKind[int(tag.Kind)] == 0) {
            continue;
        }
        while (!open.empty()) {
            Tag& candidate = tags[open.back()];
            open.pop_back();
            --openOfKind[int(candidate.Kind)];
            if (candidate.Kind == tag.Kind) {
                candidate.Matched = true;
                tag.Matched = true;
                break;
            }
        }
        if (tag.Matched) {
            tags.push_back(tag);
        }
    }
    // Drops opens that never found a partner; the rest keep their text order.
    std::erase_if(tags, [](const Tag& t) { return !t.Matched; });
    return tags;
}

// Joins text to the last run when the styles are equal, so a tag that changes nothing, such as <b>
// inside <b>, does not split a run.
void Append(std::vector<TextRun>& runs, std::string_view text, const TextRunStyle& style) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().Style == style) {
        runs.back().Text.append(text);
    } else {
        runs.push_back({std::string(text), style});
    }
}

} // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, const TextRunStyle& base) {
    std::vector<TextRun> runs;
    std::vector<TextRunStyle> styles{base};
    size_t position = 0;
    for (const Tag& tag : MatchedTags(text)) {
        Append(runs, text.substr(position, tag.Begin - position), styles.back());
        position = tag.End;
        if (tag.Close) {
            // Needs no look at the kind: matched tags nest properly, so the top style belongs to
            // this close and the base style is never popped.
            styles.pop_back();
            continue;
        }
        TextRunStyle style = styles.back();
        switch (tag.Kind) {
        case TagKind::Bold:
            style.Bold = true;
            break;
        case TagKind::Italic:
            style.Italic = true;
            break;
        case TagKind::Size:
            style.Size = tag.Size;
            break;
        case TagKind::Colour:
            style.Colour = tag.Colour;
            break;
        }
        styles.push_back(style);
    }
    // The text after the last tag, or the whole text when no tag counted.
    Append(runs, text.substr(position), styles.back());
    return runs;
}

std::vector<TextRun> RichText::Plain(std::string_view text, const TextRunStyle& base) {
    std::vector<TextRun> runs;
    Append(runs, text, base);
    return runs;
}

std::string RichText::StripTags(std::string_view text) {
    std::string shown;
    for (const auto& run : Parse(text, {})) {
        shown += run.Text;
    }
    return shown;
}

} // namespace platform
