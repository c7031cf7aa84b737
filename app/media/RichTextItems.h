#pragma once

#include "app/media/RichTextTag.h"

#include <string>
#include <string_view>
#include <vector>

namespace guide {

struct ProjectData;

// One piece of a description: a text block, a heading (Value is its title) or a picture (Value is
// its file path; the rule is the packaged RulePicturePath). Written out, a heading is "H1:" +
// title and a picture "IMG:" + path; the kind is kept apart so that a text block that happens to
// begin with those letters stays a text.
struct RichTextItem {
    enum class Kind { Text, Heading, Picture };
    Kind Type = Kind::Text;
    std::string Value;

    static constexpr std::string_view RulePicturePath = "Projects\\hr.jpg";
    bool IsRule() const { return Type == Kind::Picture && Value == RulePicturePath; }
    std::string ToString() const;
    bool operator==(const RichTextItem&) const = default;
};

// What the guide makes of one match of the tag pattern: a rule when it is exactly "<hr>", a heading
// when it holds "<h1", else a picture.
RichTextItem::Kind RichTextTagKind(std::string_view text, const RichTextTag& tag);

// Whether the text names a tag in the exact lower-case form ("<img", "<hr>", "<h1"); texts
// without one are shown whole, without cutting.
bool HasRichTextMarkers(std::string_view text);

// Cuts the text at the tags found in it: the trimmed text between tags (when not empty), then
// the tag's item; after the last tag the trimmed rest, even when that is empty. No tags: the
// whole text as one item. A tag that fails (a picture source outside the project folder, see
// ProjectPicturePath) is logged as "ParseHTML.run error #k: …" with the row id and left in the
// text, where LeaveOutTagRemnants takes it out.
std::vector<RichTextItem> CutRichText(std::string_view text, const std::vector<RichTextTag>& tags,
                                      const ProjectData* project, int rowId);

// " (row id: N)", the note that names the row of a faulty piece in log lines.
std::string RowIdNote(int rowId);

// The text without white space at either end: ASCII and Unicode spaces and line breaks, the
// no-break space included (descriptions pasted from word processors carry them).
std::string_view TrimWhiteSpace(std::string_view text);

} // namespace guide
