/*
 * Cuts a description into text, heading and picture items along the tags found in it, and holds
 * the UTF-8 white-space trimming this needs. CutRichText walks the tags from left to right with a
 * position p that marks the end of the last tag it has turned into an item. ItemOf makes each item
 * and throws for a picture source ProjectPicturePath refuses; the loop logs that and goes on with
 * the next tag.
 */
#include "app/media/RichTextItems.h"

#include "app/media/ProjectPicturePath.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"

#include <exception>

namespace guide {

namespace {

// 0xFFFD, which Decode gives for malformed bytes, is not in this list, so broken text is never
// trimmed away.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point of a well-formed UTF-8 sequence of `length` bytes at `at`, or 0xFFFD.
char32_t Decode(std::string_view text, size_t at, size_t length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) {
        return byte(0) < 0x80 ? byte(0) : 0xFFFD;
    }
    const unsigned char lead = byte(0);
    // A stray continuation byte (0x80 to 0xBF) gives 0 here, which matches no length.
    const int expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected != int(length)) {
        return 0xFFFD;
    }
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. The no-break space C2 A0 gives 2, then (2 << 6) | 0x20 = 0xA0.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return c;
}

// Length of the white-space character that ends at `end` (0 when there is none).
size_t WhiteSpaceBefore(std::string_view text, size_t end) {
    size_t start = end;
    // Steps back over continuation bytes to the lead byte, four bytes at most, the longest UTF-8
    // sequence.
    while (start > 0 && end - start < 4) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            return IsWhiteSpace(Decode(text, start, end - start)) ? end - start : 0;
        }
    }
    return 0;
}

// Length of the white-space character that starts at `at` (0 when there is none).
size_t WhiteSpaceAt(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The caller must pass at below the text's size. A stray continuation byte gets length 1,
    // which Decode then rejects.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is not white space.
    if (at + length > text.size()) {
        return 0;
    }
    return IsWhiteSpace(Decode(text, at, length)) ? length : 0;
}

RichTextItem ItemOf(std::string_view text, const RichTextTag& tag, const ProjectData* project) {
    using Kind = RichTextItem::Kind;
    const std::string_view match = text.substr(tag.Position, tag.Length);
    // Letter case counts here, unlike in the tag pattern: "<HR>" is a match too, but goes on to
    // the last line with an empty source, for which ProjectPicturePath throws.
    if (match == "<hr>") {
        return {Kind::Picture, std::string(RichTextItem::RulePicturePath)};
    }
    if (RichTextTagKind(text, tag) == Kind::Heading) {
        return {Kind::Heading, tag.Title};
    }
    return {Kind::Picture, ProjectPicturePath(tag.Source, project)};
}

RichTextItem TextItem(std::string_view text) {
    return {RichTextItem::Kind::Text, std::string(text)};
}

} // namespace

std::string RichTextItem::ToString() const {
    switch (Type) {
    case Kind::Heading:
        return "H1:" + Value;
    case Kind::Picture:
        return "IMG:" + Value;
    case Kind::Text:
        break;
    }
    return Value;
}

std::string RowIdNote(int rowId) {
    return " (row id: " + std::to_string(rowId) + ")";
}

// The result is a view into the argument and lives only as long as its text.
std::string_view TrimWhiteSpace(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t length = WhiteSpaceAt(text, start);
        if (length == 0) {
            break;
        }
        start += length;
    }
    size_t end = text.size();
    // Stopping at start keeps the two ends from crossing, so a text of nothing but white space
    // gives an empty view.
    while (end > start) {
        const size_t length = WhiteSpaceBefore(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(start, end - start);
}

RichTextItem::Kind RichTextTagKind(std::string_view text, const RichTextTag& tag) {
    const std::string_view match = text.substr(tag.Position, tag.Length);
    if (match.find("<h1") != std::string_view::npos && match != "<hr>") {
        return RichTextItem::Kind::Heading;
    }
    return RichTextItem::Kind::Picture;
}

bool HasRichTextMarkers(std::string_view text) {
    return text.find("<img") != std::string_view::npos || text.find("<hr>") != std::string_view::npos ||
           text.find("<h1") != std::string_view::npos;
}

std::vector<RichTextItem> CutRichText(std::string_view text, const std::vector<RichTextTag>& tags,
                                      const ProjectData* project, int rowId) {
    std::vector<RichTextItem> content;
    if (tags.empty()) {
        content.push_back(TextItem(text));
        return content;
    }
    size_t p = 0;
    for (size_t k = 0; k < tags.size(); ++k) {
        // The try is inside the loop, so one failing tag does not cost the items of the others.
        try {
            const std::string_view match = text.substr(tags[k].Position, tags[k].Length);
            // Searched from p on, so when the same tag occurs twice, the second search finds the
            // second one.
            const size_t at = text.find(match, p);
            if (at == std::string_view::npos) {
                throw std::out_of_range("the tag is not in the text after position " + std::to_string(p));
            }
            // Made before anything is added: if this throws, content and p are unchanged and the
            // tag's characters stay in the text that the next piece takes up.
            RichTextItem item = ItemOf(text, tags[k], project);
            const std::string_view before = TrimWhiteSpace(text.substr(p, at - p));
            if (!before.empty()) {
                content.push_back(TextItem(before));
            }
            content.push_back(std::move(item));
            // In "a <hr> b" the tag is at 2 and four long: "a" and the rule are added, p becomes
            // 6, and the rest gives "b".
            p = at + match.size();
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureText("ParseHTML.run error #" + std::to_string(k) + ": ", e) +
                RowIdNote(rowId));
        }
    }
    // A text that ends right at its last tag gets no closing item, while white space after that
    // tag gives an empty one.
    if (p < text.size()) {
        content.push_back(TextItem(TrimWhiteSpace(text.substr(p))));
    }
    return content;
}

} // namespace guide
