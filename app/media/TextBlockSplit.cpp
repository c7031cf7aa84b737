#include "app/media/TextBlockSplit.h"

#include <algorithm>
#include <utility>

namespace guide {

namespace {

struct Span {
    size_t Start, End; // [Start, End) over the whole text
};

// The name of a markup tag at `at` ("<b>", "</size>", "<color=#fff>", ...), with whether it
// closes and where it ends; an empty name when there is none.
struct MarkupTag {
    std::string_view Name;
    bool Closing = false;
    size_t End = 0;
};

MarkupTag MarkupTagAt(std::string_view text, size_t at) {
    const size_t close = text.find('>', at);
    if (close == std::string_view::npos) {
        return {};
    }
    std::string_view inside = text.substr(at + 1, close - at - 1);
    MarkupTag tag;
    tag.End = close + 1;
    if (inside.starts_with('/')) {
        tag.Closing = true;
        inside.remove_prefix(1);
    }
    for (std::string_view name : {"b", "i", "size", "color"}) {
        const bool plain = inside == name;
        const bool valued = !tag.Closing && inside.size() > name.size() && inside.starts_with(name) &&
                            inside[name.size()] == '=';
        if (plain || valued) {
            tag.Name = name;
            return tag;
        }
    }
    return {};
}

// The spans between paired markup tags (properly nested, as the text engine counts them).
std::vector<Span> MarkupSpans(std::string_view text) {
    std::vector<Span> spans;
    std::vector<std::pair<std::string_view, size_t>> open;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const MarkupTag tag = MarkupTagAt(text, at);
        if (tag.Name.empty()) {
            continue;
        }
        if (!tag.Closing) {
            open.emplace_back(tag.Name, at);
        } else if (!open.empty() && open.back().first == tag.Name) {
            spans.push_back({open.back().second, tag.End});
            open.pop_back();
        }
    }
    return spans;
}

bool IsSentenceEnd(std::string_view text, size_t space) {
    if (space == 0) {
        return false;
    }
    char before = text[space - 1];
    if ((before == '"' || before == '\'' || before == ')') && space >= 2) {
        before = text[space - 2];
    }
    return before == '.' || before == '!' || before == '?';
}

class Splitter {
public:
    Splitter(std::string_view text, size_t maxBytes)
        : text_(text), max_(std::max<size_t>(maxBytes, 2)), depth_(text.size() + 1, 0) {
        // depth_[at]: how many spans a cut before the byte at `at` would fall inside.
        std::vector<int> change(text.size() + 2, 0);
        for (const Span& span : MarkupSpans(text)) {
            change[span.Start + 1]++;
            change[span.End]--;
        }
        int depth = 0;
        for (size_t at = 0; at <= text.size(); ++at) {
            depth += change[at];
            depth_[at] = depth;
        }
    }

    std::vector<std::string> Parts() {
        std::vector<std::string> parts;
        size_t start = 0;
        while (text_.size() - start > max_) {
            const auto [cut, next] = Cut(start);
            if (cut == std::string_view::npos) {
                break;
            }
            parts.emplace_back(text_.substr(start, cut - start));
            start = next;
        }
        parts.emplace_back(text_.substr(start));
        return parts;
    }

private:
    bool Free(size_t at) const { return depth_[at] == 0; }

    // The last position in [low, high] (or the first after high when forward) where pred holds
    // and no markup span is cut.
    template <typename Pred> size_t Find(size_t low, size_t high, Pred pred) const {
        for (size_t at = high + 1; at-- > low;) {
            if (pred(at) && Free(at)) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    template <typename Pred> size_t FindAfter(size_t from, Pred pred) const {
        for (size_t at = from; at < text_.size(); ++at) {
            if (pred(at) && Free(at)) {
                return at;
            }
        }
        return std::string_view::npos;
    }

    size_t SkipSpaces(size_t at) const {
        while (at < text_.size() && text_[at] == ' ') {
            ++at;
        }
        return at;
    }

    // Where the part that begins at start ends, and where the next part begins.
    std::pair<size_t, size_t> Cut(size_t start) const {
        const size_t low = start + max_ / 2;
        const size_t high = start + max_;
        const auto lineBreak = [&](size_t at) { return text_[at] == '\n'; };
        const auto space = [&](size_t at) { return text_[at] == ' ' && at > start; };
        const auto sentence = [&](size_t at) { return space(at) && IsSentenceEnd(text_, at); };
        const auto character = [&](size_t at) {
            return at > start && (static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80;
        };
        if (size_t at = Find(low, high, lineBreak); at != std::string_view::npos) {
            return {at, at + 1};
        }
        if (size_t at = Find(low, high, sentence); at != std::string_view::npos) {
            return {at, SkipSpaces(at)};
        }
        if (size_t at = Find(start + 1, high, space); at != std::string_view::npos) {
            return {at, SkipSpaces(at)};
        }
        if (size_t at = Find(start + 1, high, character); at != std::string_view::npos) {
            return {at, at};
        }
        // Only markup spans longer than a part: end after the first span that allows it.
        if (size_t at = FindAfter(high, lineBreak); at != std::string_view::npos) {
            return {at, at + 1};
        }
        if (size_t at = FindAfter(high, space); at != std::string_view::npos) {
            return {at, SkipSpaces(at)};
        }
        return {std::string_view::npos, std::string_view::npos};
    }

    std::string_view text_;
    size_t max_;
    std::vector<int> depth_;
};

} // namespace

std::vector<std::string> SplitTextBlock(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return {std::string(text)};
    }
    return Splitter(text, maxBytes).Parts();
}

} // namespace guide
