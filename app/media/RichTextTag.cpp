#include "app/media/RichTextTag.h"

#include <re2/re2.h>

namespace guide {

namespace {

const RE2& TagExpression() {
    static const RE2 expression = [] {
        RE2::Options options;
        options.set_case_sensitive(false);
        options.set_log_errors(false);
        return RE2(RichTextTagPattern, options);
    }();
    return expression;
}

std::string Group(const re2::StringPiece& piece) {
    return piece.data() ? std::string(piece.data(), piece.size()) : std::string();
}

} // namespace

std::vector<RichTextTag> FindRichTextTags(std::string_view text) {
    const RE2& expression = TagExpression();
    std::vector<RichTextTag> tags;
    re2::StringPiece groups[4];
    const re2::StringPiece input(text.data(), text.size());
    // Every match begins with "<", so the search can start at the next one: the same matches,
    // found without running the automaton over the plain text in between.
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        if (!expression.Match(input, at, text.size(), RE2::UNANCHORED, groups, 4)) {
            break;
        }
        RichTextTag tag;
        tag.Position = static_cast<size_t>(groups[0].data() - text.data());
        tag.Length = groups[0].size();
        tag.Source = Group(groups[2]);
        tag.Title = Group(groups[3]);
        at = tag.Position + tag.Length; // every alternative is at least four characters long
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace guide
